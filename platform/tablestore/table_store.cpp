#include "platform/tablestore/table_store.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <limits>

#include "platform/runtime/number.h"
#include "platform/runtime/program.h"
#include "platform/runtime/unique_handle.h"

// Every change reaches the file before the operation returns, or is undone in file and memory
// alike. When the undo fails too, file and memory may differ: the table is marked broken and
// refuses every further change until it is opened again, since writes by record number would
// land in a file that no longer matches.

TableFileApi g_tableFileApi = {::CreateFileA, ::SetFilePointerEx, ::WriteFile, ::SetEndOfFile};

struct TableStore::Table {
  UniqueHandle file;
  TableLayout layout;
  std::vector<uint8_t> records;  // the file's records, kept in step with it
  int32_t count = 0;
  int32_t current = 0;  // 0: none
  bool broken = false;  // a failed change could not be undone: file and memory may differ

  uint8_t* Record(int32_t n) {
    return records.data() + static_cast<size_t>(n - 1) * layout.recordSize;
  }
  uint64_t RecordPosition(int32_t n) const {
    return layout.headerSize + static_cast<uint64_t>(n - 1) * layout.recordSize;
  }
};

namespace {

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
  // Wine sets a length by writing a byte past it first, which fails on a full disk even when
  // the length is already right, as it is after a write the disk refused outright.
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart == end.QuadPart) return true;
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

using Table = TableStore::Table;

// Reads and checks a whole table file; false when it is not one, so nothing is made up.
bool LoadTable(Table* table) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(table->file.get(), &bytes) ||
      !DecodeTable(bytes, &table->layout, &table->count)) {
    return false;
  }
  table->records.assign(bytes.begin() + table->layout.headerSize, bytes.end());
  table->current = table->count > 0 ? 1 : 0;
  return true;
}

}  // namespace

std::string TableFileName(const std::string& name) {
  const char* extension = PathFindExtensionA(name.c_str());
  return (extension == nullptr || *extension == '\0') ? name + ".EDB" : name;
}

TableStore::TableStore() = default;
TableStore::~TableStore() = default;

namespace {

// "name.EDB" made afresh with the header of the fields and no records, held unshared; invalid
// when it cannot be made whole, with GetLastError telling why. Asking for the file unshared
// fails while anyone has it open, before it is emptied.
UniqueHandle CreateTableFile(const std::string& name, const TableLayout& layout) {
  const std::string path = TableFileName(name);
  UniqueHandle file(g_tableFileApi.CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
  if (!file.valid()) return file;
  const std::vector<uint8_t> header = EncodeHeader(layout);
  if (!WriteAt(file.get(), 0, header.data(), header.size())) {
    const DWORD error = GetLastError();
    file.reset();
    DeleteFileA(path.c_str());  // a cut header is no table
    SetLastError(error);
  }
  return file;
}

}  // namespace

bool TableStore::CreateTable(const std::string& name, const std::vector<FieldInf>& fields) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  TableLayout layout;
  if (!LayOutFields(fields, &layout)) return false;
  return CreateTableFile(name, layout).valid();
}

bool TableStore::CreateAndOpenTable(const std::string& name, const std::vector<FieldInf>& fields) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  auto table = std::make_unique<Table>();
  if (!LayOutFields(fields, &table->layout)) return false;
  table->file = CreateTableFile(name, table->layout);
  if (!table->file.valid()) return false;
  current_ = table.get();
  open_.push_back(std::move(table));
  return true;
}

bool TableStore::OpenTable(const std::string& name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Not shared: the open fails while anyone else holds the file, and while it is open nobody
  // else (here or in another process) can open, delete or recreate it.
  auto table = std::make_unique<Table>();
  table->file.reset(g_tableFileApi.CreateFileA(TableFileName(name).c_str(),
                                               GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!table->file.valid() || !LoadTable(table.get())) return false;
  current_ = table.get();
  open_.push_back(std::move(table));
  return true;
}

bool TableStore::AddBlankRecord() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr || t->broken || t->count == std::numeric_limits<int32_t>::max()) {
    return false;
  }
  std::vector<uint8_t> blank(t->layout.recordSize, 0);
  const uint64_t end = t->RecordPosition(t->count + 1);
  if (!WriteAt(t->file.get(), end, blank.data(), blank.size())) {
    // A write cut short may have lengthened it.
    t->broken = !SetFileLength(t->file.get(), end);
    return false;
  }
  t->records.insert(t->records.end(), blank.begin(), blank.end());
  t->current = ++t->count;
  return true;
}

bool TableStore::WriteField(const std::string& field, double value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr || t->broken || t->current == 0) return false;
  const Field* f = t->layout.Find(field);
  if (f == nullptr) return false;
  std::vector<uint8_t> encoded(f->size);
  EncodeValue(*f, value, encoded.data());
  uint8_t* stored = t->Record(t->current) + f->offset;
  const uint64_t position = t->RecordPosition(t->current) + f->offset;
  if (!WriteAt(t->file.get(), position, encoded.data(), encoded.size())) {
    // A write cut short wrote a part.
    t->broken = !WriteAt(t->file.get(), position, stored, f->size);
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
  const Field* f = t->layout.Find(field);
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
  if (t == nullptr || t->broken || t->current == 0) return false;
  // One byte is written whole or not at all.
  if (!WriteAt(t->file.get(), t->RecordPosition(t->current), &kDeletedRecord, 1)) return false;
  *t->Record(t->current) = kDeletedRecord;
  return true;
}

bool TableStore::PurgeDeletedRecords() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Table* t = current_;
  if (t == nullptr || t->broken) return false;
  int32_t first = 1;
  while (first <= t->count && *t->Record(first) != kDeletedRecord) ++first;
  if (first > t->count) {
    t->current = t->count > 0 ? 1 : 0;
    return true;
  }
  // Records before the first deleted one stay where they are; only the rest is rewritten.
  std::vector<uint8_t> tail;
  for (int32_t n = first + 1; n <= t->count; ++n) {
    if (*t->Record(n) != kDeletedRecord) {
      tail.insert(tail.end(), t->Record(n), t->Record(n) + t->layout.recordSize);
    }
  }
  const uint64_t start = t->RecordPosition(first);
  if (!WriteAt(t->file.get(), start, tail.data(), tail.size()) ||
      !SetFileLength(t->file.get(), start + tail.size())) {
    // Neither step has shortened the file, so writing the old records back restores it.
    const uint8_t* old = t->Record(first);
    t->broken = !WriteAt(t->file.get(), start, old, t->records.data() + t->records.size() - old);
    return false;
  }
  t->records.resize(static_cast<size_t>(first - 1) * t->layout.recordSize);
  t->records.insert(t->records.end(), tail.begin(), tail.end());
  t->count = static_cast<int32_t>(t->records.size() / t->layout.recordSize);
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
bool CreateAndOpenTable(const std::string& name, const std::vector<FieldInf>& fields) {
  return ProcessTableStore().CreateAndOpenTable(name, fields);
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
void CloseAllTables() { ProcessTableStore().CloseAll(); }

int32_t FieldValueToInt32(const FieldValue& value) {
  switch (value.type) {
    case FieldType::Byte: return static_cast<uint8_t>(value.integer);
    case FieldType::Short: return static_cast<int16_t>(value.integer);
    case FieldType::Integer: return static_cast<int32_t>(value.integer);
    case FieldType::LongInteger:
      return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.integer)));
    case FieldType::Float:
    case FieldType::Double: return TruncateToInt32OrLowest(value.real);
    default: FatalRuntimeError(2, "未得到所需要的数值型数据");
  }
}
