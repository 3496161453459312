// The table-file store: tables in "name.EDB" files, one current table for the whole process
// and one current record in it. Every operation takes the store's lock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class FieldType : int32_t { Byte = 1, Short, Integer, LongInteger, Float, Double, Text };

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

// Creates "name.EDB" afresh with the fields and no records, left closed; changes nothing
// while that file is open.
bool CreateTable(const std::string& name, const std::vector<FieldInf>& fields);

// Opens the table and makes it current; a table already open is not opened again.
bool OpenTable(const std::string& name);

// Appends a record with every field 0 and makes it current.
bool AddBlankRecord();

// Stores the value, converted to the field's type, in the current record.
bool WriteField(const std::string& field, double value);

// The value of the field in the current record.
FieldValue ReadField(const std::string& field);

// A field value as a 32-bit integer by its type; a non-numeric type is fatal error 2.
int32_t FieldValueToInt32(const FieldValue& value);

// Records of the current table, deleted ones not yet purged included; 0 with no current table.
int32_t GetRecordCount();

// Makes record n (from 1) current.
bool GoToRecord(int32_t n);

// Marks the current record deleted.
bool DeleteRecord();

// Removes the deleted records; the rest keep their order and are numbered from 1 again.
bool PurgeDeletedRecords();

// Runs a short sequence of store operations with the store's lock held, so no other thread's
// operation falls between them. Never talk to a window inside it.
void WithTableLock(const std::function<void()>& sequence);
