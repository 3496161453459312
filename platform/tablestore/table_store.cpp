#include "platform/tablestore/table_store.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/runtime/program.h"
#include "platform/runtime/unique_handle.h"

// File layout, little-endian:
//   header: magic (8 bytes), version, field count, record size (uint32 each), then per field
//           its name (32 bytes, zero-padded), type and maximum text length (int32 each);
//   records: fixed size, a flag byte (0 live, 1 deleted) and then the fields in order.
// Every change is written to the file before the operation returns.

namespace {

const char kMagic[8] = {'Z', 'V', 'T', 'A', 'B', 'L', 'E', '\x1A'};
constexpr uint32_t kVersion = 1;
constexpr size_t kFixedHeaderSize = 8 + 3 * 4;
constexpr size_t kFieldNameSize = 32;
constexpr size_t kFieldEntrySize = kFieldNameSize + 2 * 4;
constexpr uint32_t kMaxFields = 255;
constexpr int32_t kMaxTextLength = 65535;
constexpr uint8_t kLive = 0;
constexpr uint8_t kDeleted = 1;

struct Field {
  std::string name;
  FieldType type;
  int32_t maxTextLength;
  uint32_t offset;  // within the record
  uint32_t size;
};

bool IsKnownType(int32_t type) {
  return type >= static_cast<int32_t>(FieldType::Byte) &&
         type <= static_cast<int32_t>(FieldType::Text);
}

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

// Lays the fields out in a record; false when a definition cannot be stored.
bool LayOutFields(const std::vector<FieldInf>& definitions, std::vector<Field>* fields,
                  uint32_t* recordSize) {
  if (definitions.empty() || definitions.size() > kMaxFields) return false;
  uint32_t offset = 1;  // after the flag byte
  fields->clear();
  for (const FieldInf& d : definitions) {
    if (d.name.empty() || d.name.size() >= kFieldNameSize ||
        d.name.find('\0') != std::string::npos || !IsKnownType(static_cast<int32_t>(d.type))) {
      return false;
    }
    if (d.type == FieldType::Text && (d.maxTextLength < 1 || d.maxTextLength > kMaxTextLength)) {
      return false;
    }
    for (const Field& f : *fields) {
      if (f.name == d.name) return false;
    }
    const uint32_t size = FieldSize(d.type, d.maxTextLength);
    fields->push_back({d.name, d.type, d.maxTextLength, offset, size});
    offset += size;
  }
  *recordSize = offset;
  return true;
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

// Truncation toward zero; NaN and values out of range give the processor's "integer
// indefinite", the lowest value, as the conversion instructions do.
int32_t TruncateToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int64_t TruncateToInt64(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(v);
}

// A seek and a plain write: under Wine a write at an OVERLAPPED offset is a round trip to the
// server, and a sweep writes twice for every cell it clicks.
bool WriteAt(HANDLE file, uint64_t position, const uint8_t* data, size_t size) {
  if (size == 0) return true;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(position);
  DWORD written = 0;
  return g_tableFileApi.SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         g_tableFileApi.WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) &&
         written == size;
}

bool SetFileLength(HANDLE file, uint64_t length) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(length);
  return g_tableFileApi.SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
         g_tableFileApi.SetEndOfFile(file);
}

bool ReadWhole(HANDLE file, std::vector<uint8_t>* bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) return false;
  bytes->resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes->size()) {
    DWORD read = 0;
    if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &read,
                  nullptr) ||
        read == 0) {
      return false;
    }
    done += read;
  }
  return true;
}

}  // namespace

TableFileApi g_tableFileApi = {::SetFilePointerEx, ::WriteFile, ::SetEndOfFile};

struct TableStore::Table {
  UniqueHandle file;
  std::vector<Field> fields;
  uint32_t headerSize = 0;
  uint32_t recordSize = 0;
  std::vector<uint8_t> records;  // the file's records, kept in step with it
  int32_t count = 0;
  int32_t current = 0;  // 0: none

  const Field* Find(const std::string& name) const {
    for (const Field& f : fields) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }
  uint8_t* Record(int32_t n) { return records.data() + static_cast<size_t>(n - 1) * recordSize; }
  uint64_t RecordPosition(int32_t n) const {
    return headerSize + static_cast<uint64_t>(n - 1) * recordSize;
  }
};

namespace {

using Table = TableStore::Table;

// Reads and checks a whole table file; false when it is not one, so nothing is made up.
bool LoadTable(Table* table) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(table->file.get(), &bytes)) return false;
  if (bytes.size() < kFixedHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0 ||
      GetU32(&bytes[8]) != kVersion) {
    return false;
  }
  const uint32_t fieldCount = GetU32(&bytes[12]);
  const uint32_t recordSize = GetU32(&bytes[16]);
  if (fieldCount == 0 || fieldCount > kMaxFields) return false;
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
    d.maxTextLength = static_cast<int32_t>(GetU32(entry + kFieldNameSize + 4));
    definitions.push_back(d);
  }
  uint32_t computedSize = 0;
  if (!LayOutFields(definitions, &table->fields, &computedSize) || computedSize != recordSize) {
    return false;
  }
  const size_t body = bytes.size() - headerSize;
  if (body % recordSize != 0 || body / recordSize > 0x7FFFFFFF) return false;
  for (size_t at = headerSize; at < bytes.size(); at += recordSize) {
    if (bytes[at] != kLive && bytes[at] != kDeleted) return false;
  }
  table->headerSize = static_cast<uint32_t>(headerSize);
  table->recordSize = recordSize;
  table->records.assign(bytes.begin() + headerSize, bytes.end());
  table->count = static_cast<int32_t>(body / recordSize);
  table->current = table->count > 0 ? 1 : 0;
  return true;
}

void EncodeValue(const Field& field, double value, uint8_t* out) {
  switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Integer:
      PutLittleEndian(out, field.size, static_cast<uint32_t>(TruncateToInt32(value)));
      break;
    case FieldType::LongInteger:
      PutLittleEndian(out, 8, static_cast<uint64_t>(TruncateToInt64(value)));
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
      const void* end = std::memchr(in, 0, field.size);
      v.text.assign(reinterpret_cast<const char*>(in),
                    end ? static_cast<const uint8_t*>(end) - in : field.size);
      break;
    }
    default: break;
  }
  return v;
}

}  // namespace

std::string TableFileName(const std::string& name) {
  const char* extension = PathFindExtensionA(name.c_str());
  return (extension == nullptr || *extension == '\0') ? name + ".EDB" : name;
}

TableStore::TableStore() = default;
TableStore::~TableStore() = default;

bool TableStore::CreateTable(const std::string& name, const std::vector<FieldInf>& fields) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  std::vector<Field> laidOut;
  uint32_t recordSize = 0;
  if (!LayOutFields(fields, &laidOut, &recordSize)) return false;
  std::vector<uint8_t> header(kMagic, kMagic + 8);
  PutU32(&header, kVersion);
  PutU32(&header, static_cast<uint32_t>(laidOut.size()));
  PutU32(&header, recordSize);
  for (const Field& f : laidOut) {
    uint8_t entryName[kFieldNameSize] = {};
    std::memcpy(entryName, f.name.data(), f.name.size());
    header.insert(header.end(), entryName, entryName + kFieldNameSize);
    PutU32(&header, static_cast<uint32_t>(f.type));
    PutU32(&header, static_cast<uint32_t>(f.maxTextLength));
  }
  // Asking for the file unshared fails while any store has it open, before it is emptied.
  UniqueHandle file(CreateFileA(TableFileName(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  return WriteAt(file.get(), 0, header.data(), header.size());
}

bool TableStore::OpenTable(const std::string& name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Shared for reading only: a second open for writing fails (here or in another process),
  // and nobody can delete or recreate the file while it is open.
  auto table = std::make_unique<Table>();
  table->file.reset(CreateFileA(TableFileName(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
  if (!table->file.valid() || !LoadTable(table.get())) return false;
  current_ = table.get();
  open_.push_back(std::move(table));
  return true;
}

bool TableStore::AddBlankRecord() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr || t->count == std::numeric_limits<int32_t>::max()) return false;
  std::vector<uint8_t> blank(t->recordSize, 0);
  const uint64_t end = t->RecordPosition(t->count + 1);
  if (!WriteAt(t->file.get(), end, blank.data(), blank.size())) {
    SetFileLength(t->file.get(), end);  // a write cut short may have lengthened it
    return false;
  }
  t->records.insert(t->records.end(), blank.begin(), blank.end());
  t->current = ++t->count;
  return true;
}

bool TableStore::WriteField(const std::string& field, double value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr || t->current == 0) return false;
  const Field* f = t->Find(field);
  if (f == nullptr) return false;
  std::vector<uint8_t> encoded(f->size);
  EncodeValue(*f, value, encoded.data());
  uint8_t* stored = t->Record(t->current) + f->offset;
  const uint64_t position = t->RecordPosition(t->current) + f->offset;
  if (!WriteAt(t->file.get(), position, encoded.data(), encoded.size())) {
    WriteAt(t->file.get(), position, stored, f->size);  // a write cut short wrote a part
    return false;
  }
  std::memcpy(stored, encoded.data(), encoded.size());
  return true;
}

FieldValue TableStore::ReadField(const std::string& field) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  FieldValue none;
  none.type = FieldType::None;
  Table* t = current_;
  if (t == nullptr || t->current == 0) return none;
  const Field* f = t->Find(field);
  if (f == nullptr) return none;
  return DecodeValue(*f, t->Record(t->current) + f->offset);
}

int32_t TableStore::GetRecordCount() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return current_ != nullptr ? current_->count : 0;
}

bool TableStore::GoToRecord(int32_t n) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (current_ == nullptr || n < 1 || n > current_->count) return false;
  current_->current = n;
  return true;
}

bool TableStore::DeleteRecord() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr || t->current == 0) return false;
  // One byte is written whole or not at all.
  if (!WriteAt(t->file.get(), t->RecordPosition(t->current), &kDeleted, 1)) return false;
  *t->Record(t->current) = kDeleted;
  return true;
}

bool TableStore::PurgeDeletedRecords() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr) return false;
  int32_t first = 1;
  while (first <= t->count && *t->Record(first) != kDeleted) ++first;
  if (first > t->count) {
    t->current = t->count > 0 ? 1 : 0;
    return true;
  }
  // Records before the first deleted one stay where they are; only the rest is rewritten.
  std::vector<uint8_t> tail;
  for (int32_t n = first + 1; n <= t->count; ++n) {
    if (*t->Record(n) != kDeleted) {
      tail.insert(tail.end(), t->Record(n), t->Record(n) + t->recordSize);
    }
  }
  const uint64_t start = t->RecordPosition(first);
  if (!WriteAt(t->file.get(), start, tail.data(), tail.size()) ||
      !SetFileLength(t->file.get(), start + tail.size())) {
    // Neither step has shortened the file, so writing the old records back restores it.
    const uint8_t* old = t->Record(first);
    WriteAt(t->file.get(), start, old, t->records.data() + t->records.size() - old);
    return false;
  }
  t->records.resize(static_cast<size_t>(first - 1) * t->recordSize);
  t->records.insert(t->records.end(), tail.begin(), tail.end());
  t->count = static_cast<int32_t>(t->records.size() / t->recordSize);
  t->current = t->count > 0 ? 1 : 0;
  return true;
}

void TableStore::WithLock(const std::function<void()>& sequence) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  sequence();
}

void TableStore::CloseAll() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  current_ = nullptr;
  open_.clear();
}

TableStore& ProcessTableStore() {
  // Never destroyed: hotkey threads may still use it while the process ends.
  static TableStore* store = new TableStore;
  return *store;
}

bool CreateTable(const std::string& name, const std::vector<FieldInf>& fields) {
  return ProcessTableStore().CreateTable(name, fields);
}
bool OpenTable(const std::string& name) { return ProcessTableStore().OpenTable(name); }
bool AddBlankRecord() { return ProcessTableStore().AddBlankRecord(); }
bool WriteField(const std::string& field, double value) {
  return ProcessTableStore().WriteField(field, value);
}
FieldValue ReadField(const std::string& field) { return ProcessTableStore().ReadField(field); }
int32_t GetRecordCount() { return ProcessTableStore().GetRecordCount(); }
bool GoToRecord(int32_t n) { return ProcessTableStore().GoToRecord(n); }
bool DeleteRecord() { return ProcessTableStore().DeleteRecord(); }
bool PurgeDeletedRecords() { return ProcessTableStore().PurgeDeletedRecords(); }
void WithTableLock(const std::function<void()>& sequence) {
  ProcessTableStore().WithLock(sequence);
}

int32_t FieldValueToInt32(const FieldValue& value) {
  switch (value.type) {
    case FieldType::Byte: return static_cast<uint8_t>(value.integer);
    case FieldType::Short: return static_cast<int16_t>(value.integer);
    case FieldType::Integer: return static_cast<int32_t>(value.integer);
    case FieldType::LongInteger:
      return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.integer)));
    case FieldType::Float:
    case FieldType::Double: return TruncateToInt32(value.real);
    default: FatalRuntimeError(2, "未得到所需要的数值型数据");
  }
}
