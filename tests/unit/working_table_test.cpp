#include "app/working_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/write_failure.h"
#include "platform/runtime/file.h"
#include "tests/support/test_support.h"

namespace {

TEST(WorkingTable, NoCurrentTableBeforeAnyAnalysis) {
  EXPECT_EQ(GetRecordCount(), 0);
  EXPECT_EQ(ReadField("X").type, FieldType::None);
}

TEST(WorkingTable, LinkHoldsIntegerCellsInLinkEdb) {
  TempFolder folder(true);
  EXPECT_STREQ(SAFE_CELL_TABLE, "link");
  EXPECT_STREQ(SAFE_CELL_FILE, "link.EDB");
  const std::vector<FieldInf> fields = SafeCellFieldList();
  ASSERT_EQ(fields.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fields[i].name, i == 0 ? "X" : "Y");
    EXPECT_EQ(fields[i].type, FieldType::Integer);
    EXPECT_EQ(fields[i].maxTextLength, 20);
  }

  // The analysis's sequence, as it runs on the process-wide store.
  RemoveFile(SAFE_CELL_FILE);
  ASSERT_TRUE(CreateTable(SAFE_CELL_TABLE, fields));
  ASSERT_TRUE(FileExists(SAFE_CELL_FILE));
  ASSERT_TRUE(OpenTable(SAFE_CELL_TABLE));
  ASSERT_TRUE(AddBlankRecord());
  ASSERT_TRUE(WriteField("X", 3));
  ASSERT_TRUE(WriteField("Y", 2));
  // Later analyses find it open: nothing is recreated or reopened.
  EXPECT_FALSE(RemoveFile(SAFE_CELL_FILE));
  EXPECT_FALSE(CreateTable(SAFE_CELL_TABLE, fields));
  EXPECT_FALSE(OpenTable(SAFE_CELL_TABLE));
  EXPECT_EQ(GetRecordCount(), 1);
  ASSERT_TRUE(GoToRecord(1));
  EXPECT_EQ(FieldValueToInt32(ReadField("X")), 3);
  EXPECT_EQ(FieldValueToInt32(ReadField("Y")), 2);
  ProcessTableStore().CloseAll();
}

TEST(CellPlacement, PointFromGlobalsAsTheyAreNow) {
  const struct {
    int32_t pitch, firstX, firstY;
    SafeCell cell;
    int32_t x, y;
  } cases[] = {
      {16, 50, 60, {3, 2}, 82, 76},
      {16, 50, 60, {1, 1}, 50, 60},  // the first cell itself
      {16, -5, -7, {2, 3}, 11, 25},  // cursor left of / above the client area
      {0, 50, 60, {30, 16}, 50, 60},  // before any analysis the pitch is 0
      {16, 2147483600, 0, {9, 1}, INT32_MIN, 0},  // beyond 32 bits: the lowest value
  };
  for (const auto& c : cases) {
    g_cellPitch = c.pitch;
    g_firstCellX = c.firstX;
    g_firstCellY = c.firstY;
    const ScreenPoint p = CellPoint(c.cell);
    EXPECT_EQ(p.x, c.x) << c.cell.X << "," << c.cell.Y;
    EXPECT_EQ(p.y, c.y) << c.cell.X << "," << c.cell.Y;
  }
  g_cellPitch = 0;
  g_firstCellX = 0;
  g_firstCellY = 0;
}

// An analysis waits for the press already running, and a press that comes meanwhile is
// refused; once the analysis has ended, presses go ahead again.
TEST(TableTurns, AnAnalysisAndThePressesNeverOverlap) {
  ASSERT_TRUE(BeginPressTurn());
  std::atomic<bool> pressEnded{false};
  std::atomic<bool> laterPressRefused{false};
  std::thread press([&] {
    if (!WaitFor([] { return AnalysisRunning(); })) return EndPressTurn();
    laterPressRefused = !BeginPressTurn();
    pressEnded = true;
    EndPressTurn();
  });
  BeginAnalysisTurn();
  EXPECT_TRUE(pressEnded);
  EXPECT_TRUE(laterPressRefused);
  EndAnalysisTurn();
  press.join();
  EXPECT_FALSE(AnalysisRunning());
  ASSERT_TRUE(BeginPressTurn());
  EndPressTurn();
}

// An analysis let in by another's waits would end its turn, and open the table to presses,
// while the first still fills it.
TEST(TableTurns, OneAnalysisAtATime) {
  ASSERT_TRUE(BeginAnalysisTurn());
  EXPECT_FALSE(BeginAnalysisTurn());
  EXPECT_TRUE(AnalysisRunning());
  EndAnalysisTurn();
  EXPECT_FALSE(AnalysisRunning());
}

// How a system answers the calls that make "link.EDB" afresh while another program's hold (or
// the folder's state) lasts: the delete, the create, and an open that asks for no access. The
// old file stays in the folder whatever the delete says.
struct SystemAnswers {
  DWORD deleteError;  // ERROR_SUCCESS: the delete says it succeeded
  DWORD createError;
  DWORD openError;  // ERROR_SUCCESS: the system's own answer
  int lastsFor;     // creates refused; from the next one on, every call goes to the system
};
constexpr int kOutlastsTheWait = 1 << 30;

SystemAnswers g_answers;
int g_creates = 0;  // of "link.EDB", through the store's file calls

bool Holding() { return g_creates <= g_answers.lastsFor; }

BOOL WINAPI AnswerDelete(LPCSTR) {
  SetLastError(g_answers.deleteError);
  return g_answers.deleteError == ERROR_SUCCESS;
}
HANDLE WINAPI AnswerCreate(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE model) {
  if (disposition == CREATE_ALWAYS && std::string(path) == SAFE_CELL_FILE) {
    ++g_creates;
    if (Holding()) {
      SetLastError(g_answers.createError);
      return INVALID_HANDLE_VALUE;
    }
  }
  return CreateFileA(path, access, share, security, disposition, flags, model);
}
HANDLE WINAPI AnswerOpen(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE model) {
  if (Holding() && g_answers.openError != ERROR_SUCCESS) {
    SetLastError(g_answers.openError);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileA(path, access, share, security, disposition, flags, model);
}
BOOL WINAPI RefuseWrite(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

// Puts the answering calls in the file-call tables while it lives.
struct AnsweringSystem {
  explicit AnsweringSystem(const SystemAnswers& answers)
      : savedFileCalls(g_fileApi), savedTableFileCalls(g_tableFileApi) {
    g_answers = answers;
    g_creates = 0;
    g_fileApi.DeleteFileA = AnswerDelete;
    g_fileApi.CreateFileA = AnswerOpen;
    g_tableFileApi.CreateFileA = AnswerCreate;
  }
  ~AnsweringSystem() {
    g_fileApi = savedFileCalls;
    g_tableFileApi = savedTableFileCalls;
  }
  const FileApi savedFileCalls;
  const TableFileApi savedTableFileCalls;
};

// The program closes its table only when it cannot be emptied, as after a stopped walk: one
// record that cannot be deleted, and the discard closes it, so that the next analysis makes it
// afresh.
void CloseWorkingTable() {
  ASSERT_TRUE(AddBlankRecord());
  const TableFileApi saved = g_tableFileApi;
  g_tableFileApi.WriteFile = RefuseWrite;
  DiscardWorkingTableRecords();
  g_tableFileApi = saved;
  EXPECT_EQ(GetRecordCount(), 0) << "closed";
}

// Only a hold that may end is waited for: another program's, or a delete left pending by it,
// which Windows tells as access denied. A folder that may not be written to is told at once,
// also where the system says the old file's delete succeeded (Wine on a read-only mount); a
// hold that outlasts the wait is told as one.
TEST(WorkingTableFile, WaitsOnlyForAHoldThatMayEnd) {
  const char kHeld[] = "它正被其他程序使用";
  const char kNoPermission[] = "没有写入的权限";
  constexpr int kWholeWait = -1;
  enum There { kOldFile, kNothing, kFolder };
  const struct {
    const char* label;
    There there;  // under the name "link.EDB"
    DWORD deleteError, createError, openError;
    int lastsFor;
    int creates;  // kWholeWait: as many as the wait takes
    DWORD error;  // PrepareWorkingTable's
    const char* cause;
  } cases[] = {
      {"Windows: another program holds the old file and lets it be deleted: the delete stays "
       "pending",
       kOldFile, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, kOutlastsTheWait,
       kWholeWait, ERROR_DELETE_PENDING, kHeld},
      {"Windows: the pending delete ends at the third try", kOldFile, ERROR_SUCCESS,
       ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, 2, 3, ERROR_SUCCESS, nullptr},
      {"Wine: another program holds the old file and lets it be deleted, until the third try",
       kOldFile, ERROR_SUCCESS, ERROR_SHARING_VIOLATION, ERROR_SUCCESS, 2, 3, ERROR_SUCCESS,
       nullptr},
      {"a range of it locked by another program, until the second try", kOldFile,
       ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_SUCCESS, 1, 2, ERROR_SUCCESS, nullptr},
      {"Wine: a read-only mount keeps the old file though its delete succeeded", kOldFile,
       ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, kOutlastsTheWait, 1, ERROR_ACCESS_DENIED,
       kNoPermission},
      {"Windows: a folder without write permission refuses the delete of the old file", kOldFile,
       ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS, kOutlastsTheWait, 1,
       ERROR_ACCESS_DENIED, kNoPermission},
      {"a folder without write permission and no old file", kNothing, ERROR_FILE_NOT_FOUND,
       ERROR_ACCESS_DENIED, ERROR_SUCCESS, kOutlastsTheWait, 1, ERROR_ACCESS_DENIED, kNoPermission},
      {"a folder of that name, which no open of a file can have", kFolder, ERROR_ACCESS_DENIED,
       ERROR_ACCESS_DENIED, ERROR_SUCCESS, kOutlastsTheWait, 1, ERROR_ACCESS_DENIED,
       "该名称已被一个文件夹占用"},
      {"a full disk", kOldFile, ERROR_SUCCESS, ERROR_DISK_FULL, ERROR_SUCCESS, kOutlastsTheWait, 1,
       ERROR_DISK_FULL, "磁盘空间不足"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder(true);
    if (c.there == kOldFile) WriteWholeFile(SAFE_CELL_FILE, "old");
    if (c.there == kFolder) {
      ASSERT_TRUE(CreateDirectoryA(SAFE_CELL_FILE, nullptr));
    }
    DWORD error = ERROR_SUCCESS;
    DWORD waited = 0;
    {
      AnsweringSystem system({c.deleteError, c.createError, c.openError, c.lastsFor});
      const DWORD start = GetTickCount();
      error = PrepareWorkingTable();
      waited = GetTickCount() - start;
    }
    EXPECT_EQ(error, c.error);
    if (c.creates == kWholeWait) {
      EXPECT_GT(g_creates, 1);
      EXPECT_GE(waited, kTableRetryMs);
    } else {
      EXPECT_EQ(g_creates, c.creates);
    }
    if (error == ERROR_SUCCESS) {
      EXPECT_EQ(GetRecordCount(), 0);
      CloseWorkingTable();
    } else {
      EXPECT_EQ(WriteFailureReason(SAFE_CELL_FILE, error), c.cause ? c.cause : "(none)");
    }
  }
}

}  // namespace
