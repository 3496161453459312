#include "app/auto_sweep.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/analysed_game.h"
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
    ReleaseAnalysedGame();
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
    HoldAnalysedGame(static_cast<ProcessId>(game.ProcessId()), nullptr);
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

// The game ends once its first click has been posted: the sweep tells the game's end in place
// of its end line, posts no more, and the button takes clicks again.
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

TEST_F(AutoSweepOnGame, GameEndedMidSweepStopsWithItsLine) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  MakeTable(game.SafeCells());
  PlaceCursorOnFirstCell(game);
  g_endingGame = &game;
  g_postsBeforeEnd = 0;
  g_mouseMessageApi.postMessage = PostThenEndTheGame;

  Press();

  // The first click, and the three messages of the one that found no window.
  EXPECT_EQ(g_postsBeforeEnd, 6) << "clicks went on after a post failed";
  EXPECT_EQ(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
  EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
            "分析完成\r\n所分析的扫雷已经结束,请打开扫雷后重新分析.");
}

// A press that comes after the game's end, before its notice has come (here it never does), is
// told the same as the notice tells it, and the button takes clicks again.
TEST_F(AutoSweepOnGame, APressAfterTheGamesEndIsToldSo) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  MakeTable(game.SafeCells());
  PlaceCursorOnFirstCell(game);
  game.Kill();

  Press();

  EXPECT_EQ(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
  EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
            "分析完成\r\n所分析的扫雷已经结束,请打开扫雷后重新分析.");
}

// The game, still running, takes the first click and refuses the next with this error.
DWORD g_refusal = ERROR_SUCCESS;
int g_postsBeforeRefusal = 0;
BOOL WINAPI PostThenRefuse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (++g_postsBeforeRefusal <= 3) return PostMessageA(window, message, wParam, lParam);
  SetLastError(g_refusal);
  return FALSE;
}

// Only a sweep that clicked every record is "完毕"; any other stop says why, and the button
// takes clicks again.
TEST_F(AutoSweepOnGame, ASweepThatStopsSaysWhy) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  PlaceCursorOnFirstCell(game);
  const struct {
    DWORD error;
    const char* line;
  } cases[] = {
      {ERROR_INVALID_WINDOW_HANDLE, "自动扫雷已中止:扫雷窗口已经关闭,请打开扫雷后重新分析."},
      {ERROR_ACCESS_DENIED,
       "自动扫雷已中止:扫雷拒绝了模拟的点击(它以更高的权限运行),"
       "请以同样的权限运行本程序后重新分析."},
      {ERROR_NOT_ENOUGH_QUOTA, "自动扫雷已中止:扫雷的消息队列已满,请稍候重新分析."},
      {ERROR_INVALID_PARAMETER, "自动扫雷已中止:无法向扫雷发送点击(系统错误码87),请重新分析."},
  };
  g_mouseMessageApi.postMessage = PostThenRefuse;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ProcessTableStore().CloseAll();
    MakeTable(game.SafeCells());
    WriteProperty(MainWindow, kButton, Property::Disabled, 1);
    WriteProperty(MainWindow, kLogBox, Property::Content, std::string("分析完成"));
    g_refusal = c.error;
    g_postsBeforeRefusal = 0;
    Press();
    EXPECT_EQ(g_postsBeforeRefusal, 6) << "clicks went on after a post failed";
    EXPECT_EQ(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
    EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
              std::string("分析完成\r\n") + c.line);
  }

  // The store will not let a clicked record go (a view of its file keeps it from shrinking).
  ProcessTableStore().CloseAll();
  MakeTable(game.SafeCells());
  g_mouseMessageApi = savedPosts_;
  WriteProperty(MainWindow, kLogBox, Property::Content, std::string("分析完成"));
  {
    HeldFileView view(GetCurrentProcessId(), SAFE_CELL_FILE);
    ASSERT_TRUE(view.valid());
    Press();
  }
  EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
            "分析完成\r\n自动扫雷已中止:无法从数据文件link.EDB中删除已点击的格子,请重新分析.");
}

}  // namespace
