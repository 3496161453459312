// The bytes of a table file, apart from any file: the header that describes the fields, and
// the records. Little-endian throughout:
//   header: magic (8 bytes), version, field count, record size (uint32 each), then per field
//           its name (32 bytes, zero-padded), type and maximum text length (int32 each);
//   records: fixed size, a flag byte (0 live, 1 deleted) and then the fields in order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// None is the type of a value that could not be read (no current record, no such field).
enum class FieldType : int32_t {
  None = 0, Byte = 1, Short, Integer, LongInteger, Float, Double, Text
};

// A field definition; maxTextLength counts only for text fields.
struct FieldInf {
  std::string name;
  FieldType type = FieldType::Integer;
  int32_t maxTextLength = 20;
};

// A value read from a field, with its type.
struct FieldValue {
  FieldType type = FieldType::Integer;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

constexpr uint8_t kLiveRecord = 0;
constexpr uint8_t kDeletedRecord = 1;

// A field's place in a record.
struct Field {
  std::string name;
  FieldType type;
  int32_t maxTextLength;
  uint32_t offset;  // within the record, after the flag byte
  uint32_t size;
};

// How a table's fields lie in its header and records.
struct TableLayout {
  std::vector<Field> fields;
  uint32_t headerSize = 0;
  uint32_t recordSize = 0;

  const Field* Find(const std::string& name) const;
};

// Lays the fields out; false when a definition cannot be stored (no field, more than 255, an
// empty, over-long or repeated name, an unknown type, a text length outside 1 to 65535).
bool LayOutFields(const std::vector<FieldInf>& definitions, TableLayout* layout);

// The header that describes the layout.
std::vector<uint8_t> EncodeHeader(const TableLayout& layout);

// Reads the layout from a whole file's bytes and counts its records; false when the bytes are
// not a whole table (the records start at layout->headerSize).
bool DecodeTable(const std::vector<uint8_t>& bytes, TableLayout* layout, int32_t* recordCount);

// The value converted to the field's type, in the field's bytes at out.
void EncodeValue(const Field& field, double value, uint8_t* out);

// The value of the field's bytes at in.
FieldValue DecodeValue(const Field& field, const uint8_t* in);
