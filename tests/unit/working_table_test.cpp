#include "app/working_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// Only a hold that may end is waited for: another program's, or this program's own delete still
// pending, which Windows tells as access denied.
TEST(WorkingTableFile, WaitsOnlyForAHoldThatMayEnd) {
  const struct {
    const char* label;
    DWORD error;
    bool deletedHere;
    bool waited;
  } cases[] = {
      {"held by another program", ERROR_SHARING_VIOLATION, false, true},
      {"a range locked by another program", ERROR_LOCK_VIOLATION, false, true},
      {"the delete just made still pending", ERROR_ACCESS_DENIED, true, true},
      {"no write permission, or a folder of that name", ERROR_ACCESS_DENIED, false, false},
      {"a full disk", ERROR_DISK_FULL, true, false},
      {"a read-only medium", ERROR_WRITE_PROTECT, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldMayEnd(c.error, c.deletedHere), c.waited) << c.label;
  }
}

}  // namespace
