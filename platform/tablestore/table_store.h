// The table-file store: tables in "name.EDB" files, one current table for the whole process
// and one current record in it. Every operation takes the store's lock. A change to an open
// table (append, write, delete, purge) that fails is undone, so its file and memory stay as
// they were. Should the undo fail as well, the two may differ: the table then refuses every
// further change (reads still give what memory holds) until it is closed and opened again.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/tablestore/table_format.h"

// One store: its open tables, the current table and its current record, and the lock.
// The program uses the process-wide one through the functions below; tests may make more.
class TableStore {
 public:
  TableStore();
  ~TableStore();
  TableStore(const TableStore&) = delete;
  TableStore& operator=(const TableStore&) = delete;

  bool CreateTable(const std::string& name, const std::vector<FieldInf>& fields);
  bool CreateAndOpenTable(const std::string& name, const std::vector<FieldInf>& fields);
  bool OpenTable(const std::string& name);
  bool AddBlankRecord();
  bool WriteField(const std::string& field, double value);
  FieldValue ReadField(const std::string& field);
  int32_t GetRecordCount();
  bool GoToRecord(int32_t n);
  bool DeleteRecord();
  bool PurgeDeletedRecords();
  void WithLock(const std::function<void()>& sequence);
  // Closes every open table; afterwards there is no current table.
  void CloseAll();

  struct Table;

 private:
  std::recursive_mutex lock_;
  std::vector<std::unique_ptr<Table>> open_;
  Table* current_ = nullptr;
};

// The calls by which the store opens and changes table files; tests put recording or failing
// ones here.
struct TableFileApi {
  HANDLE(WINAPI* CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* SetFilePointerEx)(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD);
  BOOL(WINAPI* WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* SetEndOfFile)(HANDLE);
};
extern TableFileApi g_tableFileApi;

// The store behind the functions below.
TableStore& ProcessTableStore();

// The file of a table: the name with ".EDB" appended when it has no extension.
std::string TableFileName(const std::string& name);

// Creates "name.EDB" afresh with the fields and no records, left closed; changes nothing
// while that file is open.
bool CreateTable(const std::string& name, const std::vector<FieldInf>& fields);

// As CreateTable, but the new table stays open and current, held from the very open that made
// it, so no other program can take the file in between. On failure GetLastError tells why.
bool CreateAndOpenTable(const std::string& name, const std::vector<FieldInf>& fields);

// Opens the table and makes it current, its file held for this store alone; a file that
// anyone holds open (here or anywhere else) is not opened and the current table stays. A file
// that is not a whole table opens nothing.
bool OpenTable(const std::string& name);

// Appends a record with every field 0 and makes it current.
bool AddBlankRecord();

// Stores the value, converted to the field's type, in the current record.
bool WriteField(const std::string& field, double value);

// The value of the field in the current record; of type None when there is no current record
// or no such field.
FieldValue ReadField(const std::string& field);

// A field value as a 32-bit integer by its type; a non-numeric type is fatal error 2.
int32_t FieldValueToInt32(const FieldValue& value);

// Records of the current table, deleted ones not yet purged included; 0 with no current table.
int32_t GetRecordCount();

// Makes record n (from 1) current; a number outside the table changes nothing.
bool GoToRecord(int32_t n);

// Marks the current record deleted.
bool DeleteRecord();

// Removes the deleted records; the rest keep their order and are numbered from 1 again, and
// the first of them becomes current (none when none is left).
bool PurgeDeletedRecords();

// Runs a short sequence of store operations with the store's lock held, so no other thread's
// operation falls between them. Never talk to a window inside it.
void WithTableLock(const std::function<void()>& sequence);

// Closes every open table; afterwards there is no current table.
void CloseAllTables();
