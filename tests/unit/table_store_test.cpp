#include "platform/tablestore/table_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "platform/runtime/file.h"
#include "platform/runtime/program.h"
#include "platform/runtime/unique_handle.h"
#include "tests/support/test_support.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

const std::vector<FieldInf> kXY = {{"X", FieldType::Integer, 20}, {"Y", FieldType::Integer, 20}};

int32_t Read(TableStore& store, const char* field) {
  return FieldValueToInt32(store.ReadField(field));
}

bool Append(TableStore& store, int32_t x, int32_t y) {
  return store.AddBlankRecord() && store.WriteField("X", x) && store.WriteField("Y", y);
}

// Every record of the current table, in record order.
std::vector<Cell> Records(TableStore& store) {
  std::vector<Cell> cells;
  for (int32_t n = 1; n <= store.GetRecordCount(); ++n) {
    EXPECT_TRUE(store.GoToRecord(n));
    cells.emplace_back(Read(store, "X"), Read(store, "Y"));
  }
  return cells;
}

// The records a store sees in the file as it now lies on disk.
std::vector<Cell> RecordsOnDisk(const std::string& name) {
  TableStore reader;
  if (!reader.OpenTable(name)) return {{-1, -1}};
  return Records(reader);
}

class TableFile : public ::testing::Test {
 protected:
  TempFolder folder_{true};
};

TEST_F(TableFile, RoundTripAndReopenBySecondStore) {
  {
    TableStore store;
    ASSERT_TRUE(store.CreateTable("link", kXY));
    EXPECT_TRUE(FileExists("link.EDB"));
    EXPECT_EQ(store.GetRecordCount(), 0);  // created, left closed: no current table
    ASSERT_TRUE(store.OpenTable("link"));
    EXPECT_EQ(store.GetRecordCount(), 0);

    ASSERT_TRUE(store.AddBlankRecord());
    EXPECT_EQ(Read(store, "X"), 0);  // blank, and the new record is current
    EXPECT_EQ(Read(store, "Y"), 0);
    ASSERT_TRUE(store.WriteField("X", 1));
    ASSERT_TRUE(store.WriteField("Y", 1));
    for (int32_t x = 2; x <= 5; ++x) ASSERT_TRUE(Append(store, x, 10 * x));
    EXPECT_EQ(store.GetRecordCount(), 5);

    ASSERT_TRUE(store.GoToRecord(2));
    ASSERT_TRUE(store.DeleteRecord());
    ASSERT_TRUE(store.GoToRecord(4));
    ASSERT_TRUE(store.DeleteRecord());
    // Deleted but not purged: still counted and still readable.
    EXPECT_EQ(store.GetRecordCount(), 5);
    EXPECT_EQ(Read(store, "X"), 4);
    ASSERT_TRUE(store.GoToRecord(2));
    EXPECT_EQ(Read(store, "Y"), 20);

    ASSERT_TRUE(store.PurgeDeletedRecords());
    EXPECT_EQ(store.GetRecordCount(), 3);
    EXPECT_EQ(Read(store, "X"), 1);  // the first survivor is current
    EXPECT_FALSE(store.GoToRecord(4));
    EXPECT_EQ(Records(store), (std::vector<Cell>{{1, 1}, {3, 30}, {5, 50}}));
  }
  // The first store has closed the file; a second one finds the same records.
  EXPECT_EQ(RecordsOnDisk("link"), (std::vector<Cell>{{1, 1}, {3, 30}, {5, 50}}));
}

TEST_F(TableFile, WritesReachTheFileAsTheyHappen) {
  TableStore store;
  ASSERT_TRUE(store.CreateTable("link", kXY));
  ASSERT_TRUE(store.OpenTable("link"));
  for (int32_t x = 1; x <= 4; ++x) ASSERT_TRUE(Append(store, x, -x));
  // A copy of the file while the store still holds it open is what a crash would leave.
  auto copyNow = [] {
    WriteWholeFile("copy.EDB", ReadFileHeldBy(GetCurrentProcessId(), "link.EDB"));
  };
  copyNow();
  EXPECT_EQ(RecordsOnDisk("copy"), (std::vector<Cell>{{1, -1}, {2, -2}, {3, -3}, {4, -4}}));

  ASSERT_TRUE(store.GoToRecord(1));
  ASSERT_TRUE(store.DeleteRecord());
  ASSERT_TRUE(store.GoToRecord(3));
  ASSERT_TRUE(store.DeleteRecord());
  ASSERT_TRUE(store.PurgeDeletedRecords());
  ASSERT_TRUE(Append(store, 9, 9));
  copyNow();
  EXPECT_EQ(RecordsOnDisk("copy"), (std::vector<Cell>{{2, -2}, {4, -4}, {9, 9}}));
}

TEST_F(TableFile, FileNameGetsEdbOnlyWithoutExtension) {
  EXPECT_EQ(TableFileName("link"), "link.EDB");
  EXPECT_EQ(TableFileName("cells.tbl"), "cells.tbl");
  EXPECT_EQ(TableFileName("a.dir\\link"), "a.dir\\link.EDB");
  TableStore store;
  ASSERT_TRUE(store.CreateTable("cells.tbl", kXY));
  EXPECT_TRUE(FileExists("cells.tbl"));
  EXPECT_FALSE(FileExists("cells.tbl.EDB"));
  EXPECT_TRUE(store.OpenTable("cells.tbl"));
}

TEST_F(TableFile, OperationsWithoutCurrentTableOrRecordFail) {
  TableStore store;
  EXPECT_EQ(store.GetRecordCount(), 0);
  EXPECT_FALSE(store.AddBlankRecord());
  EXPECT_FALSE(store.WriteField("X", 1));
  EXPECT_FALSE(store.GoToRecord(1));
  EXPECT_FALSE(store.DeleteRecord());
  EXPECT_FALSE(store.PurgeDeletedRecords());
  EXPECT_EQ(store.ReadField("X").type, FieldType::None);
  EXPECT_FALSE(store.OpenTable("missing"));

  ASSERT_TRUE(store.CreateTable("link", kXY));
  ASSERT_TRUE(store.OpenTable("link"));
  EXPECT_EQ(store.ReadField("X").type, FieldType::None);  // empty: no current record
  EXPECT_FALSE(store.WriteField("X", 1));
  EXPECT_FALSE(store.DeleteRecord());
  ASSERT_TRUE(Append(store, 7, 8));
  EXPECT_FALSE(store.WriteField("Z", 1));
  EXPECT_EQ(store.ReadField("Z").type, FieldType::None);
  EXPECT_EQ(store.ReadField("x").type, FieldType::None);
  EXPECT_FALSE(store.GoToRecord(0));
  EXPECT_FALSE(store.GoToRecord(2));
  EXPECT_EQ(Read(store, "X"), 7);  // a failed move leaves the current record

  // Purging every record leaves an empty table with no current record.
  ASSERT_TRUE(store.DeleteRecord());
  ASSERT_TRUE(store.PurgeDeletedRecords());
  EXPECT_EQ(store.GetRecordCount(), 0);
  EXPECT_EQ(store.ReadField("X").type, FieldType::None);
  EXPECT_EQ(RecordsOnDisk("link"), (std::vector<Cell>{{-1, -1}}));  // still open here
  store.CloseAll();
  EXPECT_EQ(RecordsOnDisk("link"), std::vector<Cell>{});
}

TEST_F(TableFile, FieldListsThatCannotBeStoredCreateNothing) {
  const struct {
    const char* label;
    std::vector<FieldInf> fields;
  } cases[] = {
      {"no field", {}},
      {"empty name", {{"", FieldType::Integer, 20}}},
      {"same name twice", {{"X", FieldType::Integer, 20}, {"X", FieldType::Short, 20}}},
      {"name of 32 bytes", {{std::string(32, 'n'), FieldType::Integer, 20}}},
      {"text of length 0", {{"T", FieldType::Text, 0}}},
      {"no type", {{"X", FieldType::None, 20}}},
      {"unknown type", {{"X", static_cast<FieldType>(99), 20}}},
  };
  TableStore store;
  for (const auto& c : cases) {
    EXPECT_FALSE(store.CreateTable("bad", c.fields)) << c.label;
    EXPECT_FALSE(FileExists("bad.EDB")) << c.label;
  }
}

TEST_F(TableFile, OpenTableIsNotOpenedTwiceAndCreateLeavesAnOpenFile) {
  TableStore store;
  ASSERT_TRUE(store.CreateTable("link", kXY));
  ASSERT_TRUE(store.CreateTable("other", kXY));
  ASSERT_TRUE(store.OpenTable("link"));
  ASSERT_TRUE(Append(store, 1, 1));
  ASSERT_TRUE(Append(store, 2, 2));
  ASSERT_TRUE(store.GoToRecord(1));

  EXPECT_FALSE(store.OpenTable("link"));
  EXPECT_EQ(store.GetRecordCount(), 2);
  EXPECT_EQ(Read(store, "X"), 1);  // same table, same current record

  ASSERT_TRUE(store.OpenTable("other"));
  EXPECT_EQ(store.GetRecordCount(), 0);
  EXPECT_FALSE(store.OpenTable("link"));
  EXPECT_EQ(store.GetRecordCount(), 0);  // "other" stays current

  // Nothing changes the open file: not a second store, not a new table, not a delete.
  TableStore second;
  EXPECT_FALSE(second.OpenTable("link"));
  EXPECT_EQ(second.GetRecordCount(), 0);
  EXPECT_FALSE(second.CreateTable("link", {{"A", FieldType::Byte, 20}}));
  EXPECT_FALSE(store.CreateTable("link", kXY));
  EXPECT_FALSE(RemoveFile("link.EDB"));
  store.CloseAll();
  EXPECT_EQ(RecordsOnDisk("link"), (std::vector<Cell>{{1, 1}, {2, 2}}));

  // Once closed, it is created afresh in place of the old one.
  ASSERT_TRUE(store.CreateTable("link", kXY));
  EXPECT_EQ(RecordsOnDisk("link"), std::vector<Cell>{});
}

TEST_F(TableFile, BrokenFilesOpenNothing) {
  {
    TableStore maker;
    ASSERT_TRUE(maker.CreateTable("good", kXY));
    ASSERT_TRUE(maker.OpenTable("good"));
    ASSERT_TRUE(Append(maker, 3, 4));
    ASSERT_TRUE(Append(maker, 5, 6));
  }
  const std::string good = ReadWholeFile("good.EDB");
  const size_t header = 20 + 2 * 40, record = 9;
  ASSERT_EQ(good.size(), header + 2 * record);
  auto with = [&good](size_t at, char byte) {
    std::string s = good;
    s[at] = byte;
    return s;
  };
  const struct {
    const char* label;
    std::string content;
  } cases[] = {
      {"empty file", ""},
      {"foreign text", "X,Y\r\n3,4\r\n5,6\r\n"},
      {"wrong magic", with(0, 'z')},
      {"later version", with(8, 2)},
      {"no field", with(12, 0)},
      {"more fields than the header holds", with(12, 9)},
      {"record size not the fields' size", with(16, 10)},
      {"unknown field type", with(20 + 32, 42)},
      {"field type None", with(20 + 32, 0)},
      {"field name without end", good.substr(0, 20) + std::string(32, 'N') + good.substr(52)},
      {"header cut short", good.substr(0, header - 1)},
      {"record cut short", good.substr(0, good.size() - 1)},
      {"deleted flag neither 0 nor 1", with(header + record, 7)},
  };
  TableStore store;
  ASSERT_TRUE(store.OpenTable("good"));
  for (const auto& c : cases) {
    WriteWholeFile("bad.EDB", c.content);
    EXPECT_FALSE(store.OpenTable("bad")) << c.label;
    EXPECT_EQ(Records(store), (std::vector<Cell>{{3, 4}, {5, 6}})) << c.label;
    TableStore fresh;
    EXPECT_FALSE(fresh.OpenTable("bad")) << c.label;
    EXPECT_EQ(fresh.GetRecordCount(), 0) << c.label;
  }
}

TEST_F(TableFile, FieldsStoreAndReadByType) {
  const std::vector<FieldInf> fields = {
      {"B", FieldType::Byte, 20},    {"S", FieldType::Short, 20},
      {"I", FieldType::Integer, 20}, {"L", FieldType::LongInteger, 20},
      {"F", FieldType::Float, 20},   {"D", FieldType::Double, 20},
      {"T", FieldType::Text, 4}};
  const struct {
    const char* field;
    double written;
    FieldType type;
    int32_t asInt32;
  } cases[] = {
      {"B", 255, FieldType::Byte, 255},
      {"B", 300, FieldType::Byte, 44},  // the low byte
      {"S", -2, FieldType::Short, -2},
      {"S", 40000, FieldType::Short, -25536},
      {"I", -7.9, FieldType::Integer, -7},
      {"I", 7.9, FieldType::Integer, 7},
      {"I", 2147483647, FieldType::Integer, 2147483647},
      {"I", 3e9, FieldType::Integer, INT32_MIN},  // out of range: the processor's indefinite
      {"L", 4294967298.0, FieldType::LongInteger, 2},  // the low 32 bits
      {"L", -1, FieldType::LongInteger, -1},
      {"F", 2.75, FieldType::Float, 2},
      {"F", -2.75, FieldType::Float, -2},
      {"D", -1000000000.5, FieldType::Double, -1000000000},
      {"D", 1e10, FieldType::Double, INT32_MIN},
  };
  TableStore store;
  ASSERT_TRUE(store.CreateTable("types", fields));
  ASSERT_TRUE(store.OpenTable("types"));
  ASSERT_TRUE(store.AddBlankRecord());
  for (const auto& c : cases) {
    ASSERT_TRUE(store.WriteField(c.field, c.written)) << c.field << " " << c.written;
    const FieldValue v = store.ReadField(c.field);
    EXPECT_EQ(v.type, c.type) << c.field << " " << c.written;
    EXPECT_EQ(FieldValueToInt32(v), c.asInt32) << c.field << " " << c.written;
  }
  // A float field rounds to the nearest float; only values past the largest one's rounding
  // range become infinite.
  const struct {
    double written, read;
  } floats[] = {
      {3.4028235e38, FLT_MAX},  // FLT_MAX as usually printed, a little above it
      {-3.4028235e38, -FLT_MAX},
      {0x1.fffffefffffffp127, FLT_MAX},
      {0x1.ffffffp127, HUGE_VAL},
      {1e300, HUGE_VAL},
      {-1e300, -HUGE_VAL},
      {0.1, static_cast<double>(0.1f)},
  };
  for (const auto& f : floats) {
    ASSERT_TRUE(store.WriteField("F", f.written)) << f.written;
    EXPECT_EQ(store.ReadField("F").real, f.read) << f.written;
  }
  ASSERT_TRUE(store.WriteField("T", 123456));
  EXPECT_EQ(store.ReadField("T").type, FieldType::Text);
  EXPECT_EQ(store.ReadField("T").text, "1234");  // cut to the field's length
  // Each field keeps its own bytes.
  EXPECT_EQ(FieldValueToInt32(store.ReadField("B")), 44);
  EXPECT_EQ(FieldValueToInt32(store.ReadField("D")), INT32_MIN);
}

TEST(FieldValueConversion, ByType) {
  auto integer = [](FieldType type, int64_t v) {
    FieldValue value;
    value.type = type;
    value.integer = v;
    return value;
  };
  auto real = [](FieldType type, double v) {
    FieldValue value;
    value.type = type;
    value.real = v;
    return value;
  };
  const struct {
    FieldValue value;
    int32_t expected;
  } cases[] = {
      {integer(FieldType::Byte, 0x1FF), 255},  // zero-extended
      {integer(FieldType::Short, 0xFFFF), -1},  // sign-extended
      {integer(FieldType::Short, 0x7FFF), 32767},
      {integer(FieldType::Integer, -5), -5},
      {integer(FieldType::LongInteger, 0x1234567880000000LL), INT32_MIN},
      {integer(FieldType::LongInteger, -0x100000000LL + 3), 3},
      {real(FieldType::Float, -0.99), 0},
      {real(FieldType::Double, 2147483647.9), 2147483647},
      {real(FieldType::Double, -2147483648.9), INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldValueToInt32(c.value), c.expected)
        << static_cast<int>(c.value.type) << " " << c.value.integer << " " << c.value.real;
  }
}

void ReportToStderr(const std::string& message) {
  const std::string expected = std::string("未得到所需要的数值型数据");
  std::fputs(message.find(expected) != std::string::npos ? "numeric data error reported"
                                                         : "another message reported",
             stderr);
  std::fflush(stderr);
}

TEST(FieldValueConversionDeathTest, NonNumericTypeIsFatalErrorTwo) {
  for (FieldType type : {FieldType::Text, FieldType::None}) {
    FieldValue value;
    value.type = type;
    value.text = "12";
    EXPECT_EXIT(
        {
          SetFatalErrorReporter(ReportToStderr);
          FieldValueToInt32(value);
        },
        ::testing::ExitedWithCode(-1), "numeric data error reported");
  }
}

// Appenders, a reader without the lock and a deleter-purger, all at once: the records end
// as the appenders' odd rows, each appender's in its own order, in memory and on disk.
TEST_F(TableFile, ThreadsAppendingAndPurgingLeaveAConsistentFile) {
  constexpr int32_t kAppenders = 4, kPerAppender = 150;
  TableStore store;
  ASSERT_TRUE(store.CreateTable("link", kXY));
  ASSERT_TRUE(store.OpenTable("link"));

  auto deleteEvenRows = [&store] {
    store.WithLock([&store] {
      for (int32_t n = 1; n <= store.GetRecordCount(); ++n) {
        store.GoToRecord(n);
        if (Read(store, "Y") % 2 == 0) store.DeleteRecord();
      }
      store.PurgeDeletedRecords();
    });
  };
  std::atomic<int32_t> running{kAppenders};
  std::vector<std::thread> threads;
  for (int32_t a = 1; a <= kAppenders; ++a) {
    threads.emplace_back([&store, &running, a] {
      for (int32_t i = 1; i <= kPerAppender; ++i) {
        store.WithLock([&] { Append(store, a, i); });
      }
      --running;
    });
  }
  std::atomic<bool> torn{false};
  threads.emplace_back([&] {
    while (running > 0) {
      const int32_t count = store.GetRecordCount();
      if (count > 0 && store.GoToRecord(count)) {
        const FieldValue x = store.ReadField("X");
        if (x.type != FieldType::Integer || x.integer < 1 || x.integer > kAppenders) torn = true;
      }
    }
  });
  threads.emplace_back([&] {
    while (running > 0) deleteEvenRows();
  });
  for (auto& t : threads) t.join();
  deleteEvenRows();
  EXPECT_FALSE(torn);

  std::vector<Cell> expected;
  std::vector<Cell> seen = Records(store);
  for (int32_t a = 1; a <= kAppenders; ++a) {
    std::vector<Cell> mine;
    for (const Cell& c : seen) {
      if (c.first == a) mine.push_back(c);
    }
    std::vector<Cell> want;
    for (int32_t i = 1; i <= kPerAppender; i += 2) want.emplace_back(a, i);
    EXPECT_EQ(mine, want) << "appender " << a;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kAppenders * kPerAppender / 2));
  store.CloseAll();
  EXPECT_EQ(RecordsOnDisk("link"), seen);
}

// The file call numbered g_failAt (from 1) fails, and with g_failFrom every call from that
// one on; a write that fails has written the first half of its bytes, as a full disk may
// leave it. g_file is the file they last worked on.
int g_fileCalls = 0;
int g_failAt = 0;
int g_failFrom = 0;
HANDLE g_file = nullptr;
bool FailsNow() {
  ++g_fileCalls;
  return g_fileCalls == g_failAt || (g_failFrom > 0 && g_fileCalls >= g_failFrom);
}

BOOL WINAPI SeekOrFail(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER at, DWORD method) {
  g_file = file;
  return !FailsNow() && SetFilePointerEx(file, to, at, method);
}
BOOL WINAPI WriteOrFail(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                        LPOVERLAPPED at) {
  g_file = file;
  if (FailsNow()) {
    WriteFile(file, data, size / 2, written, at);
    return FALSE;
  }
  return WriteFile(file, data, size, written, at);
}
BOOL WINAPI TruncateOrFail(HANDLE file) {
  g_file = file;
  return !FailsNow() && SetEndOfFile(file);
}

// Every open the store asks for. Each file it gets is also held through a second handle of the
// test's, so the file object the store got outlives any close of the store's own handle: a
// store that closed the file and opened it again would find it held, and could not get a
// handle of the same value to another file object.
struct TableOpen {
  std::string path;
  DWORD access, share, disposition;
  HANDLE file;
};
std::vector<TableOpen> g_opens;
std::vector<UniqueHandle> g_alsoHeld;
HANDLE WINAPI RecordOpen(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE model) {
  HANDLE file = CreateFileA(path, access, share, security, disposition, flags, model);
  const DWORD error = GetLastError();
  g_opens.push_back({path, access, share, disposition, file});
  HANDLE copy = nullptr;
  if (file != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, 0, FALSE,
                      DUPLICATE_SAME_ACCESS)) {
    g_alsoHeld.emplace_back(copy);
  }
  SetLastError(error);
  return file;
}

// Puts the recording open and the calls that fail on demand in the store's table while it
// lives.
struct TestFileCalls {
  TestFileCalls() : saved(g_tableFileApi) {
    g_tableFileApi = {RecordOpen, SeekOrFail, WriteOrFail, TruncateOrFail};
    g_failAt = 0;
    g_failFrom = 0;
  }
  ~TestFileCalls() {
    g_tableFileApi = saved;
    g_opens.clear();
    g_alsoHeld.clear();
  }
  const TableFileApi saved;
};

// The whole file, read through the store's own handle, which may be the only one it allows.
std::string ContentThrough(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return "(no size)";
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  OVERLAPPED from = {};
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, &from)) {
    return "(not read)";
  }
  bytes.resize(read);
  return bytes;
}

// Made and held by one open, so no other program gets the file in between; one that holds
// the old file keeps it whole, and the failure says why.
TEST_F(TableFile, CreateAndOpenHoldsTheTableFromTheOpenThatMadeIt) {
  TableStore store;
  {
    ASSERT_TRUE(store.CreateTable("link", kXY));
    ASSERT_TRUE(store.OpenTable("link"));
    ASSERT_TRUE(Append(store, 7, 7));
    store.CloseAll();
    UniqueHandle other(CreateFileA("link.EDB", GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.valid());
    EXPECT_FALSE(store.CreateAndOpenTable("link", kXY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(store.GetRecordCount(), 0);
  }
  EXPECT_EQ(RecordsOnDisk("link"), (std::vector<Cell>{{7, 7}}));

  {
    // One open makes the file, unshared, and the header and the records go through it.
    TestFileCalls recorded;
    ASSERT_TRUE(store.CreateAndOpenTable("link", kXY));
    ASSERT_EQ(g_opens.size(), 1u);
    EXPECT_EQ(g_opens[0].path, "link.EDB");
    EXPECT_EQ(g_opens[0].access, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
    EXPECT_EQ(g_opens[0].share, 0u);
    EXPECT_EQ(g_opens[0].disposition, static_cast<DWORD>(CREATE_ALWAYS));
    EXPECT_EQ(g_file, g_opens[0].file);  // the header's write
    ASSERT_TRUE(Append(store, 1, 2));
    EXPECT_EQ(g_opens.size(), 1u);
    EXPECT_EQ(g_file, g_opens[0].file);
  }
  EXPECT_EQ(store.GetRecordCount(), 1);
  TableStore second;
  EXPECT_FALSE(second.OpenTable("link"));
  EXPECT_FALSE(second.CreateAndOpenTable("link", kXY));
  EXPECT_FALSE(RemoveFile("link.EDB"));
  store.CloseAll();
  EXPECT_EQ(RecordsOnDisk("link"), (std::vector<Cell>{{1, 2}}));
}

// The changes to an open table of five records (1, 10) ... (5, 50), each after its set-up.
struct FailingChange {
  const char* label;
  void (*setUp)(TableStore&);
  bool (*operation)(TableStore&);
};
const FailingChange kChanges[] = {
    {"append", [](TableStore& s) { s.GoToRecord(2); },
     [](TableStore& s) { return s.AddBlankRecord(); }},
    {"write a field", [](TableStore& s) { s.GoToRecord(2); },
     [](TableStore& s) { return s.WriteField("X", 77); }},
    {"delete", [](TableStore& s) { s.GoToRecord(3); },
     [](TableStore& s) { return s.DeleteRecord(); }},
    {"purge",
     [](TableStore& s) {
       s.GoToRecord(2);
       s.DeleteRecord();
       s.GoToRecord(4);
       s.DeleteRecord();
       s.GoToRecord(3);
     },
     [](TableStore& s) { return s.PurgeDeletedRecords(); }},
};

// Each of the operation's file calls fails in turn: the operation reports it, and the file and
// the table in memory stay as they were, so later writes by record number land where they
// should.
TEST_F(TableFile, AFailedFileCallLeavesFileAndMemoryAsTheyWere) {
  for (const FailingChange& c : kChanges) {
    for (int failAt = 1;; ++failAt) {
      SCOPED_TRACE(::testing::Message() << c.label << ", call " << failAt << " fails");
      TableStore store;
      ASSERT_TRUE(store.CreateTable("link", kXY));
      ASSERT_TRUE(store.OpenTable("link"));
      std::optional<TestFileCalls> failing(std::in_place);
      for (int32_t n = 1; n <= 5; ++n) ASSERT_TRUE(Append(store, n, 10 * n));
      c.setUp(store);
      const std::string file = ContentThrough(g_file);
      const Cell current(Read(store, "X"), Read(store, "Y"));

      g_fileCalls = 0;
      g_failAt = failAt;
      const bool done = c.operation(store);
      g_failAt = 0;
      const std::string after = ContentThrough(g_file);
      failing.reset();
      if (done) {
        EXPECT_GT(failAt, 1);  // it made file calls at all
        break;
      }
      EXPECT_EQ(after, file);
      EXPECT_EQ(Cell(Read(store, "X"), Read(store, "Y")), current);
      EXPECT_EQ(Records(store),
                (std::vector<Cell>{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}));
      for (int32_t n = 1; n <= store.GetRecordCount(); ++n) {
        ASSERT_TRUE(store.GoToRecord(n));
        ASSERT_TRUE(store.WriteField("Y", -n));
      }
      ASSERT_TRUE(store.PurgeDeletedRecords());
      const std::vector<Cell> inMemory = Records(store);
      store.CloseAll();
      EXPECT_EQ(RecordsOnDisk("link"), inMemory);
    }
  }
}

// The undo fails as well (every file call from the failing one on fails), so the file may no
// longer be what memory says: the table then takes no further change, and the file is left
// as the failure left it, not written by record numbers that no longer fit it.
TEST_F(TableFile, AChangeThatCannotBeUndoneStopsEveryFurtherChange) {
  for (const FailingChange& c : kChanges) {
    for (int failFrom = 1;; ++failFrom) {
      SCOPED_TRACE(::testing::Message() << c.label << ", calls from " << failFrom << " fail");
      TableStore store;
      ASSERT_TRUE(store.CreateTable("link", kXY));
      ASSERT_TRUE(store.OpenTable("link"));
      TestFileCalls failing;
      for (int32_t n = 1; n <= 5; ++n) ASSERT_TRUE(Append(store, n, 10 * n));
      c.setUp(store);
      const std::string before = ContentThrough(g_file);

      g_fileCalls = 0;
      g_failFrom = failFrom;
      const bool done = c.operation(store);
      g_failFrom = 0;
      if (done) break;
      const std::string failed = ContentThrough(g_file);
      if (failed == before) continue;  // nothing reached the file: there was nothing to undo

      ASSERT_TRUE(store.GoToRecord(1));
      EXPECT_FALSE(store.AddBlankRecord());
      EXPECT_FALSE(store.WriteField("X", 99));
      EXPECT_FALSE(store.DeleteRecord());
      EXPECT_FALSE(store.PurgeDeletedRecords());
      EXPECT_EQ(ContentThrough(g_file), failed);
    }
  }
}

TEST_F(TableFile, WithTableLockHoldsOtherThreadsOff) {
  ASSERT_TRUE(CreateTable("locked", kXY));
  ASSERT_TRUE(OpenTable("locked"));
  std::thread other;
  WithTableLock([&] {
    const int32_t before = GetRecordCount();
    other = std::thread([] { AddBlankRecord(); });
    // The other thread cannot append while the sequence runs.
    EXPECT_FALSE(WaitFor([&] { return GetRecordCount() != before; }, 200));
  });
  other.join();
  EXPECT_EQ(GetRecordCount(), 1);
  ProcessTableStore().CloseAll();
  EXPECT_EQ(GetRecordCount(), 0);
}

}  // namespace
