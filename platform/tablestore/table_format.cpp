/*
 * Converts between field definitions, the layout of a table's records and the bytes of a table
 * file. LayOutFields checks the definitions and places each field after the record's flag byte.
 * EncodeHeader writes that layout out. DecodeTable reads a header back, rebuilds the layout
 * through LayOutFields and checks that the rest is whole records with valid flags. EncodeValue
 * writes a number into one field's bytes in the field's type, and DecodeValue reads those bytes
 * back as a typed value.
 */
#include "platform/tablestore/table_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/runtime/number.h"

namespace {

const char kMagic[8] = {'Z', 'V', 'T', 'A', 'B', 'L', 'E', '\x1A'};
constexpr uint32_t kVersion = 1;
// Magic and three uint32 values: 8 + 12 = 20 bytes.
constexpr size_t kFixedHeaderSize = 8 + 3 * 4;
constexpr size_t kFieldNameSize = 32;
// Per field: the 32-byte name, then type and maximum text length, 40 bytes.
constexpr size_t kFieldEntrySize = kFieldNameSize + 2 * 4;
constexpr uint32_t kMaxFields = 255;
constexpr int32_t kMaxTextLength = 65535;

bool IsKnownType(int32_t type) {
  return type >= static_cast<int32_t>(FieldType::Byte) &&
         type <= static_cast<int32_t>(FieldType::Text);
}

// A text field takes its whole maximum length whatever it holds; unknown types take 0.
uint32_t FieldSize(FieldType type, int32_t maxTextLength) {
  switch (type) {
    case FieldType::Byte: return 1;
    case FieldType::Short: return 2;
    case FieldType::Integer: return 4;
    case FieldType::LongInteger: return 8;
    case FieldType::Float: return 4;
    case FieldType::Double: return 8;
    case FieldType::Text: return static_cast<uint32_t>(maxTextLength);
    default: return 0;
  }
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t GetLittleEndian(const uint8_t* p, uint32_t size) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < size; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

void PutLittleEndian(uint8_t* p, uint32_t size, uint64_t v) {
  for (uint32_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const Field* TableLayout::Find(const std::string& name) const {
  for (const Field& f : fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

bool LayOutFields(const std::vector<FieldInf>& definitions, TableLayout* layout) {
  if (definitions.empty() || definitions.size() > kMaxFields) return false;
  // Offsets count from the record's start, so Integer then Text of 20 lie at 1 and 5, making a
  // record of 25.
  uint32_t offset = 1;  // after the flag byte
  std::vector<Field> fields;
  for (const FieldInf& d : definitions) {
    // The name must leave room in its 32 bytes for the zero DecodeTable looks for, and may hold no
    // zero of its own.
    if (d.name.empty() || d.name.size() >= kFieldNameSize ||
        d.name.find('\0') != std::string::npos || !IsKnownType(static_cast<int32_t>(d.type))) {
      return false;
    }
    if (d.type == FieldType::Text && (d.maxTextLength < 1 || d.maxTextLength > kMaxTextLength)) {
      return false;
    }
    for (const Field& f : fields) {
      if (f.name == d.name) return false;
    }
    const uint32_t size = FieldSize(d.type, d.maxTextLength);
    fields.push_back({d.name, d.type, d.maxTextLength, offset, size});
    offset += size;
  }
  layout->fields = std::move(fields);
  // Two fields give 20 + 2 * 40 = 100 bytes.
  layout->headerSize =
      static_cast<uint32_t>(kFixedHeaderSize + definitions.size() * kFieldEntrySize);
  layout->recordSize = offset;
  return true;
}

std::vector<uint8_t> EncodeHeader(const TableLayout& layout) {
  std::vector<uint8_t> header(kMagic, kMagic + 8);
  PutU32(&header, kVersion);
  PutU32(&header, static_cast<uint32_t>(layout.fields.size()));
  PutU32(&header, layout.recordSize);
  for (const Field& f : layout.fields) {
    uint8_t entryName[kFieldNameSize] = {};
    // For a layout from LayOutFields the name is under 32 bytes, so at least one zero follows it
    // in the zeroed entry.
    std::memcpy(entryName, f.name.data(), f.name.size());
    header.insert(header.end(), entryName, entryName + kFieldNameSize);
    PutU32(&header, static_cast<uint32_t>(f.type));
    PutU32(&header, static_cast<uint32_t>(f.maxTextLength));
  }
  return header;
}

bool DecodeTable(const std::vector<uint8_t>& bytes, TableLayout* layout, int32_t* recordCount) {
  if (bytes.size() < kFixedHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0 ||
      GetU32(&bytes[8]) != kVersion) {
    return false;
  }
  const uint32_t fieldCount = GetU32(&bytes[12]);
  const uint32_t recordSize = GetU32(&bytes[16]);
  if (fieldCount == 0 || fieldCount > kMaxFields) return false;
  // With at most 255 fields the header is at most 20 + 255 * 40 = 10220 bytes.
  const size_t headerSize = kFixedHeaderSize + fieldCount * kFieldEntrySize;
  if (bytes.size() < headerSize) return false;
  std::vector<FieldInf> definitions;
  for (uint32_t i = 0; i < fieldCount; ++i) {
    const uint8_t* entry = &bytes[kFixedHeaderSize + i * kFieldEntrySize];
    const void* end = std::memchr(entry, 0, kFieldNameSize);
    if (end == nullptr) return false;
    FieldInf d;
    d.name.assign(reinterpret_cast<const char*>(entry), static_cast<const uint8_t*>(end) - entry);
    const int32_t type = static_cast<int32_t>(GetU32(entry + kFieldNameSize));
    if (!IsKnownType(type)) return false;
    d.type = static_cast<FieldType>(type);
    // Kept as read for every type; LayOutFields bounds it only for text fields.
    d.maxTextLength = static_cast<int32_t>(GetU32(entry + kFieldNameSize + 4));
    definitions.push_back(d);
  }
  TableLayout decoded;
  // The fields pass the same checks as at creation, and the stored record size must equal the
  // computed one.
  if (!LayOutFields(definitions, &decoded) || decoded.recordSize != recordSize) return false;
  const size_t body = bytes.size() - headerSize;
  // The body must be whole records whose count fits int32; recordSize is at least 2 here, a flag
  // byte and a field of at least one byte.
  if (body % recordSize != 0 || body / recordSize > 0x7FFFFFFF) return false;
  // Every record must start with a live or deleted flag.
  for (size_t at = headerSize; at < bytes.size(); at += recordSize) {
    if (bytes[at] != kLiveRecord && bytes[at] != kDeletedRecord) return false;
  }
  *layout = std::move(decoded);
  *recordCount = static_cast<int32_t>(body / recordSize);
  return true;
}

void EncodeValue(const Field& field, double value, uint8_t* out) {
  switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Integer:
      // Only the field's 1, 2 or 4 low bytes of the int32 are written, so a converted 300 stored
      // as Byte reads back 44.
      PutLittleEndian(out, field.size, static_cast<uint32_t>(TruncateToInt32OrLowest(value)));
      break;
    case FieldType::LongInteger:
      PutLittleEndian(out, 8, static_cast<uint64_t>(TruncateToInt64OrLowest(value)));
      break;
    case FieldType::Float: {
      // From half a step above the largest float on, rounding gives infinity; below it the
      // conversion rounds to a finite float. Tested first, so no conversion overflows.
      constexpr double kRoundsToInfinity = 0x1.ffffffp127;
      const float f = std::fabs(value) >= kRoundsToInfinity
                          ? std::copysign(std::numeric_limits<float>::infinity(),
                                          static_cast<float>(std::copysign(1.0, value)))
                          : static_cast<float>(value);
      std::memcpy(out, &f, 4);
      break;
    }
    case FieldType::Double:
      std::memcpy(out, &value, 8);
      break;
    case FieldType::Text: {
      char text[64];
      // %.15g gives at most 15 significant digits, 2.5 becoming "2.5"; the field is zero-filled
      // and the text cut to its size, with no zero kept when it fills the field.
      std::snprintf(text, sizeof text, "%.15g", value);
      std::memset(out, 0, field.size);
      std::memcpy(out, text, std::min<size_t>(std::strlen(text), field.size));
      break;
    }
    default:
      break;
  }
}

FieldValue DecodeValue(const Field& field, const uint8_t* in) {
  FieldValue v;
  v.type = field.type;
  switch (field.type) {
    // Byte reads unsigned, 0xFF as 255; Short and Integer are sign-extended.
    case FieldType::Byte: v.integer = in[0]; break;
    case FieldType::Short: v.integer = static_cast<int16_t>(GetLittleEndian(in, 2)); break;
    case FieldType::Integer: v.integer = static_cast<int32_t>(GetLittleEndian(in, 4)); break;
    case FieldType::LongInteger: v.integer = static_cast<int64_t>(GetLittleEndian(in, 8)); break;
    case FieldType::Float: {
      float f;
      std::memcpy(&f, in, 4);
      v.real = f;
      break;
    }
    case FieldType::Double: std::memcpy(&v.real, in, 8); break;
    case FieldType::Text: {
      // Text ends at the first zero, or fills the field when there is none, matching how
      // EncodeValue pads it.
      const void* end = std::memchr(in, 0, field.size);
      v.text.assign(reinterpret_cast<const char*>(in),
                    end ? static_cast<const uint8_t*>(end) - in : field.size);
      break;
    }
    default: break;
  }
  return v;
}
