#include "app/auto_sweep.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/analysis.h"
#include "app/cursor.h"
#include "app/main_window.h"
#include "app/mouse_message.h"
#include "app/working_table.h"
#include "platform/runtime/unique_handle.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/game_driver.h"
#include "tests/support/test_support.h"

namespace {

LPARAM ClientLParam(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

// The messages without what the real cursor causes by itself: moves with no button held,
// hover and leave.
std::vector<LoggedMessage> Posted(const std::vector<LoggedMessage>& messages) {
  std::vector<LoggedMessage> posted;
  for (const auto& m : messages) {
    if (m.message == WM_MOUSEMOVE && m.wParam == 0) continue;
    if (m.message == WM_MOUSEHOVER || m.message == WM_MOUSELEAVE) continue;
    posted.push_back(m);
  }
  return posted;
}

const char kButton[] = "超级按钮EX1";
const char kLogBox[] = "编辑框EX2";

class AutoSweepOnGame : public ::testing::Test {
 protected:
  // The real main window in this process, loaded once and never closed (that would end the
  // process); this thread is its UI thread.
  static void SetUpTestSuite() {
    static TempFolder folder(true);  // its created event writes "alink.ini" here
    ASSERT_TRUE(LoadWindow(MainWindow, nullptr, false));
  }

  void SetUp() override {
    ProcessTableStore().CloseAll();
    g_cellPitch = 16;  // as every analysis sets it
    // As the analysis leaves them.
    WriteProperty(MainWindow, kButton, Property::Disabled, 1);
    ASSERT_NE(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
    WriteProperty(MainWindow, kLogBox, Property::Content, std::string("分析完成"));
  }
  void TearDown() override {
    g_mouseMessageApi = savedPosts_;
    ProcessTableStore().CloseAll();
  }

  static void MakeTable(const std::vector<SafeCell>& cells) {
    ASSERT_TRUE(CreateTable(SAFE_CELL_TABLE, SafeCellFieldList()));
    ASSERT_TRUE(OpenTable(SAFE_CELL_TABLE));
    for (const auto& c : cells) {
      ASSERT_TRUE(AddBlankRecord());
      ASSERT_TRUE(WriteField("X", c.X));
      ASSERT_TRUE(WriteField("Y", c.Y));
    }
  }

  // As the user is told to: the mouse on the centre of the board's first cell, of the game
  // that the analysis found.
  static void PlaceCursorOnFirstCell(const GameDriver& game) {
    g_processId = static_cast<ProcessId>(game.ProcessId());
    SetForegroundWindow(game.Window());
    ASSERT_TRUE(game.PlaceCursorOnCell(1, 1));
    ASSERT_EQ(GetWindowUnderCursor(), game.Window());
  }

  // One F1 press: the sweep on a thread of its own, as the hotkey starts it. The wait keeps
  // handling this UI thread's messages, which carry the sweep's button and log writes.
  static void Press() {
    UniqueHandle thread(CreateThread(nullptr, 0, AutoSweepThreadProc, nullptr, 0, nullptr));
    ASSERT_TRUE(thread.valid());
    ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; },
                        30000));
  }

  // The press's end shows in the main window: the analysis button enabled, one log line.
  static void ExpectButtonEnabledAndLogged() {
    EXPECT_EQ(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
    EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
              "分析完成\r\n自动扫雷完毕.");
  }

  // What was posted to the game before this call, once the game has handled all of it.
  static std::vector<LoggedMessage> PostedAfterMarker(const GameDriver& game) {
    std::vector<LoggedMessage> messages;
    EXPECT_TRUE(game.MessagesBeforeMarker(&messages));
    return Posted(messages);
  }

  TempFolder folder_{true};
  MouseMessageApi savedPosts_ = g_mouseMessageApi;
};

TEST_F(AutoSweepOnGame, ClicksEverySafeCellOfTheGameUnderTheCursor) {
  // Mines fill the middle row, so every click opens its own cell only.
  GameOptions options;
  options.width = 5;
  options.height = 3;
  options.mines = 5;
  options.mineList = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  const std::vector<SafeCell> cells = game.SafeCells();
  ASSERT_EQ(cells.size(), 10u);
  MakeTable(cells);
  PlaceCursorOnFirstCell(game);

  Press();

  // Ten records are clicked in this order of their table positions on every press.
  const int order[] = {2, 10, 8, 7, 9, 6, 4, 1, 3, 5};
  const ScreenPoint first = GameDriver::FirstCellClient();
  std::vector<LoggedMessage> expected;
  for (int k : order) {
    const SafeCell& c = cells[k - 1];
    const uint64_t l = static_cast<uint64_t>(
        ClientLParam(first.x + 16 * (c.X - 1), first.y + 16 * (c.Y - 1)));
    expected.push_back({WM_MOUSEMOVE, MK_RBUTTON, l});
    expected.push_back({WM_LBUTTONDOWN, MK_LBUTTON, l});
    expected.push_back({WM_LBUTTONUP, 0, l});
  }
  EXPECT_EQ(PostedAfterMarker(game), expected);
  EXPECT_TRUE(WaitFor([&] { return game.SafeCells().empty(); }));
  for (const auto& c : cells) {
    const int around = (c.X == 1 || c.X == 5) ? 2 : 3;
    EXPECT_EQ(game.Cell(c.X, c.Y), 0x40 + around) << c.X << "," << c.Y;
  }
  EXPECT_EQ(GetRecordCount(), 0);
  ExpectButtonEnabledAndLogged();
}

TEST_F(AutoSweepOnGame, EmptyTablePostsNothing) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  MakeTable({});
  PlaceCursorOnFirstCell(game);
  Press();
  EXPECT_TRUE(PostedAfterMarker(game).empty());
  EXPECT_EQ(game.SafeCells().size(), 71u);
  ExpectButtonEnabledAndLogged();
}

// The game ends once its first click has been posted: the sweep says so in place of its end
// line, posts no more, and the button takes clicks again.
GameDriver* g_endingGame = nullptr;
int g_postsBeforeEnd = 0;
BOOL WINAPI PostThenEndTheGame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const BOOL posted = PostMessageA(window, message, wParam, lParam);
  if (++g_postsBeforeEnd == 3) {
    const HWND gameWindow = g_endingGame->Window();
    g_endingGame->Kill();
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(gameWindow); }));
  }
  return posted;
}

TEST_F(AutoSweepOnGame, GameWindowGoneMidSweepStopsWithItsLine) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  const int32_t cells = static_cast<int32_t>(game.SafeCells().size());
  MakeTable(game.SafeCells());
  PlaceCursorOnFirstCell(game);
  g_endingGame = &game;
  g_postsBeforeEnd = 0;
  g_mouseMessageApi.postMessage = PostThenEndTheGame;

  Press();

  // The clicked cell's record and the one whose click found no window are gone.
  EXPECT_EQ(GetRecordCount(), cells - 2) << "clicks went on after a post failed";
  EXPECT_EQ(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
  EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
            "分析完成\r\n自动扫雷已中止:扫雷窗口已经关闭,请打开扫雷后重新分析.");
}

}  // namespace
