#include "app/auto_mark.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/analysed_game.h"
#include "app/analysis.h"
#include "app/draw_text.h"
#include "app/main_window.h"
#include "app/working_table.h"
#include "platform/runtime/unique_handle.h"
#include "platform/runtime/window.h"
#include "platform/tablestore/table_store.h"
#include "testgame/game_layout.h"
#include "tests/support/game_driver.h"
#include "tests/support/test_support.h"

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

const COLORREF kRed = RGB(255, 0, 0);

void FillTable(const Cells& cells) {
  CreateTable(SAFE_CELL_TABLE, SafeCellFieldList());
  OpenTable(SAFE_CELL_TABLE);
  for (const auto& cell : cells) {
    AddBlankRecord();
    WriteField("X", cell.first);
    WriteField("Y", cell.second);
  }
}

Cells ReadTable() {
  Cells cells;
  for (int32_t i = 1, n = GetRecordCount(); i <= n; ++i) {
    GoToRecord(i);
    cells.push_back({FieldValueToInt32(ReadField("X")), FieldValueToInt32(ReadField("Y"))});
  }
  return cells;
}

// Red pixels of the game window in the client rectangle [left, right) x [top, bottom), as
// the screen shows them.
int RedPixels(HWND window, int left, int top, int right, int bottom) {
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  int red = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (GetPixel(screen, origin.x + x, origin.y + y) == kRed) ++red;
    }
  }
  ReleaseDC(nullptr, screen);
  return red;
}

int RedPixelsInCell(HWND window, int32_t x, int32_t y) {
  const int pitch = game_layout::kCellPitch;
  const int left = game_layout::kBoardLeft + pitch * (x - 1);
  const int top = game_layout::kBoardTop + pitch * (y - 1);
  return RedPixels(window, left, top, left + pitch, top + pitch);
}

int RedPixelsInLowerRightQuarter(HWND window, int32_t x, int32_t y) {
  const int half = game_layout::kCellPitch / 2;
  const int left = game_layout::kBoardLeft + game_layout::kCellPitch * (x - 1) + half;
  const int top = game_layout::kBoardTop + game_layout::kCellPitch * (y - 1) + half;
  return RedPixels(window, left, top, left + half, top + half);
}

// What the screen shows of the game's timer counter.
std::vector<COLORREF> TimerCounterPixels(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int left =
      client.right - game_layout::kTimerCounterRightGap - game_layout::kTimerCounterWidth;
  const int top = game_layout::kTimerCounterTop;
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  std::vector<COLORREF> pixels;
  for (int y = top; y < top + game_layout::kTimerCounterHeight; ++y) {
    for (int x = left; x < left + game_layout::kTimerCounterWidth; ++x) {
      pixels.push_back(GetPixel(screen, origin.x + x, origin.y + y));
    }
  }
  ReleaseDC(nullptr, screen);
  return pixels;
}

void ExpectMarks(HWND window, const Cells& cells) {
  for (const auto& cell : cells) {
    EXPECT_GT(RedPixelsInLowerRightQuarter(window, cell.first, cell.second), 0)
        << "no mark in cell " << cell.first << "," << cell.second;
  }
}

void ExpectNoMarks(HWND window, const Cells& cells) {
  for (const auto& cell : cells) {
    EXPECT_EQ(RedPixelsInCell(window, cell.first, cell.second), 0)
        << "red in cell " << cell.first << "," << cell.second;
  }
}

void Press() {
  UniqueHandle thread(CreateThread(nullptr, 0, AutoMarkThreadProc, nullptr, 0, nullptr));
  ASSERT_TRUE(thread.valid());
  ASSERT_EQ(WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);
}

TEST(AutoMarkOnTheGame, MarksTheRecordedCellsRedAndLeavesTheTable) {
  TempFolder folder(true);
  GameDriver game;
  ASSERT_TRUE(game.Started());
  SetForegroundWindow(game.Window());
  RedrawWindow(game.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  const Cells marked = {{1, 1}, {3, 2}, {9, 9}};
  const Cells unmarked = {{2, 1}, {5, 5}};
  FillTable(marked);
  g_cellPitch = 16;
  HoldAnalysedGame(static_cast<ProcessId>(game.ProcessId()), nullptr);
  ASSERT_TRUE(game.PlaceCursorOnCell(1, 1));

  ExpectNoMarks(game.Window(), marked);
  Press();
  ExpectMarks(game.Window(), marked);
  ExpectNoMarks(game.Window(), unmarked);

  // A repaint wipes the marks; the second press draws them all again.
  RedrawWindow(game.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(WaitFor([&] { return RedPixelsInCell(game.Window(), 9, 9) == 0; }));
  Press();
  ExpectMarks(game.Window(), marked);
  EXPECT_EQ(ReadTable(), marked);
}

TEST(AutoMarkOnTheGame, MarksOutlastTheGamesClock) {
  TempFolder folder(true);
  GameDriver game;
  ASSERT_TRUE(game.Started());
  SetForegroundWindow(game.Window());
  RedrawWindow(game.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  const Cells marked = {{1, 1}, {5, 5}, {9, 9}};
  FillTable(marked);
  g_cellPitch = 16;
  HoldAnalysedGame(static_cast<ProcessId>(game.ProcessId()), nullptr);
  ASSERT_TRUE(game.PlaceCursorOnCell(1, 1));
  Press();
  ExpectMarks(game.Window(), marked);

  // Two ticks later the tick in between has been painted: the game paints before it takes
  // the next timer message. The counter on the screen shows it.
  const std::vector<COLORREF> counterBefore = TimerCounterPixels(game.Window());
  const int32_t secondsBefore = game.ReadInt(game_layout::kTimerAddress);
  ASSERT_TRUE(
      WaitFor([&] { return game.ReadInt(game_layout::kTimerAddress) >= secondsBefore + 2; }, 5000));
  ASSERT_TRUE(WaitFor([&] { return TimerCounterPixels(game.Window()) != counterBefore; }));
  ExpectMarks(game.Window(), marked);
  EXPECT_EQ(game.ReadInt(game_layout::kStatusAddress), game_layout::kPlaying);
}

// Device contexts for a press whose window goes after its first mark.
int g_dcsTaken = 0;
GameDriver* g_endingGame = nullptr;
HDC WINAPI DcOfAWindowThatWentAfterTheFirstMark(HWND window) {
  return ++g_dcsTaken == 1 ? GetDC(window) : nullptr;
}
HDC WINAPI DcOfAGameThatEndsAfterTheFirstMark(HWND window) {
  if (++g_dcsTaken == 1) return GetDC(window);
  g_endingGame->Kill();
  return GetDC(window);
}

// Last in this file: it makes this thread the UI thread of a real main window for good.
TEST(AutoMarkOnTheGame, EndsWithItsLogLineAndLeavesTheAnalysisButtonAlone) {
  static TempFolder folder(true);  // the window's created event writes "alink.ini" here
  ASSERT_TRUE(LoadWindow(MainWindow, nullptr, false));
  WriteProperty(MainWindow, "超级按钮EX1", Property::Disabled, 1);  // as the analysis leaves it
  WriteProperty(MainWindow, "编辑框EX2", Property::Content, std::string("分析完成"));
  FillTable({{1, 1}});
  GameDriver game;
  ASSERT_TRUE(game.Started());
  HoldAnalysedGame(static_cast<ProcessId>(game.ProcessId()), nullptr);
  SetForegroundWindow(game.Window());
  ASSERT_TRUE(game.PlaceCursorOnCell(1, 1));

  // The press's log line comes through this thread, so the wait handles its messages.
  UniqueHandle thread(CreateThread(nullptr, 0, AutoMarkThreadProc, nullptr, 0, nullptr));
  ASSERT_TRUE(thread.valid());
  ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; }));

  EXPECT_EQ(ReadTextProperty(MainWindow, "编辑框EX2", Property::Content),
            "分析完成\r\n自动标记完毕.");
  EXPECT_NE(ReadProperty(MainWindow, "超级按钮EX1", Property::Disabled), 0);
  EXPECT_EQ(ReadTable(), (Cells{{1, 1}}));

  // A window that goes while it marks: closed on its own, or with the game. Only a press that
  // drew every mark is "完毕".
  const DrawTextApi saved = g_drawTextApi;
  const struct {
    const char* how;
    HDC(WINAPI* getDc)(HWND);
    const char* line;
  } ends[] = {
      {"closed", DcOfAWindowThatWentAfterTheFirstMark,
       "自动标记已中止:扫雷窗口已经关闭,请打开扫雷后重新分析."},
      {"with the game", DcOfAGameThatEndsAfterTheFirstMark,
       "所分析的扫雷已经结束,请打开扫雷后重新分析."},
  };
  g_endingGame = &game;
  for (const auto& end : ends) {
    SCOPED_TRACE(end.how);
    FillTable({{1, 1}, {2, 1}, {3, 1}});
    WriteProperty(MainWindow, "编辑框EX2", Property::Content, std::string("分析完成"));
    g_drawTextApi.GetDC = end.getDc;
    g_dcsTaken = 0;
    UniqueHandle marking(CreateThread(nullptr, 0, AutoMarkThreadProc, nullptr, 0, nullptr));
    ASSERT_TRUE(marking.valid());
    ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(marking.get(), 0) == WAIT_OBJECT_0; }));
    g_drawTextApi = saved;
    EXPECT_EQ(g_dcsTaken, 2) << "marks went on after the window had gone";
    EXPECT_EQ(ReadTextProperty(MainWindow, "编辑框EX2", Property::Content),
              std::string("分析完成\r\n") + end.line);
  }
  ReleaseAnalysedGame();
  ProcessTableStore().CloseAll();
}

}  // namespace
