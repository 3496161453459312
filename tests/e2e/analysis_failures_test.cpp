// The analysis's failures as a person meets them, apart from the working table's own: each is
// told in the log, leaves nothing stale for F1 or F2, and "一键扫雷" works again once the cause
// is gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "common/types.h"
#include "platform/runtime/file.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

const char kSweepKeyTakenLine[] =
    "热键F1已被其他程序占用,注册失败,不能模拟扫雷,请关闭该程序后重新分析.";
const char kMarkKeyTakenLine[] =
    "热键F2已被其他程序占用,注册失败,不能标记无雷区域,请关闭该程序后重新分析.";
const char kDoneSweepOnlyLine[] = "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷.";
const char kDoneMarkOnlyLine[] = "数据分析已经完成,请将鼠标放在雷区第一格中间后按F2标记无雷区域.";
// F1 or F2 held by another program: the analysis says which key it could not have, offers
// the other, and frees the button when F1 is missing, as no sweep will end to free it.
TEST(AnalysisFailures, KeyHeldByAnotherProgramIsTold) {
  struct Case {
    const char* label;
    bool holdF1, holdF2;
    std::vector<std::string> lines;
    bool buttonEnabled;
  };
  const Case cases[] = {
      {"F1", true, false, {kStartLine, kSweepKeyTakenLine, kDoneMarkOnlyLine}, true},
      {"F2", false, true, {kStartLine, kMarkKeyTakenLine, kDoneSweepOnlyLine}, false},
      {"both", true, true, {kStartLine, kSweepKeyTakenLine, kMarkKeyTakenLine}, true},
  };
  GameDriver game;
  ASSERT_TRUE(game.Started());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeldKey f1(c.holdF1 ? VK_F1 : 0), f2(c.holdF2 ? VK_F2 : 0);
    ASSERT_EQ(f1.held(), c.holdF1);
    ASSERT_EQ(f2.held(), c.holdF2);
    AppDriver app;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(AnalyseExpecting(app, c.lines)) << app.Log();
    EXPECT_EQ(WaitFor([&] { return ButtonEnabled(app); }, c.buttonEnabled ? 10000 : 0),
              c.buttonEnabled);
    // The records stay for the key that works.
    EXPECT_EQ(Records(app), game.SafeCells());
  }
}

// An analysis that leaves records behind and frees the button (here: F1 held elsewhere), then
// a new board: the next analysis empties the table first, and F1 clicks the new board only.
// Had the old records stayed, F1 would open (1, 1), a mine of the new board.
TEST(AnalysisFailures, NextAnalysisStartsFromAnEmptyTable) {
  GameOptions earlier;
  earlier.mineList = {{9, 9}};
  auto game = std::make_unique<GameDriver>(earlier);
  ASSERT_TRUE(game->Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  {
    HeldKey f1(VK_F1);
    ASSERT_TRUE(f1.held());
    ASSERT_TRUE(AnalyseExpecting(app, {kStartLine, kSweepKeyTakenLine, kDoneMarkOnlyLine}))
        << app.Log();
    ASSERT_EQ(Records(app).size(), 80u);
    ASSERT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
  }

  GameOptions later;
  later.mineList = {{1, 1}, {5, 5}};
  ASSERT_TRUE(EndAnalysedGame(app, *game)) << app.Log();
  game = std::make_unique<GameDriver>(later);
  ASSERT_TRUE(game->Started());
  const std::vector<SafeCell> safe = game->SafeCells();
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app), safe);

  const std::string analysed = app.Log();
  PressWithCursorOnFirstCell(*game, VK_F1);
  ASSERT_TRUE(WaitFor([&] { return app.Log() == analysed + "\r\n" + kSweepDoneLine; }))
      << app.Log();
  EXPECT_TRUE(
      WaitFor([&] { return game->ReadInt(game_layout::kStatusAddress) == game_layout::kWon; }));
  EXPECT_EQ(game->Cell(1, 1), game_layout::kUnopenedMine);
}

// Clicks forged by another process while "一键扫雷" is disabled: a posted WM_COMMAND, and the
// mouse and key messages that would make the button click. None starts a second analysis.
TEST(AnalysisFailures, ForgedClicksOnTheDisabledButtonStartNothing) {
  GameDriver game(LongWalk());
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  HWND button = app.MainControl("超级按钮EX1");
  const std::string log = app.Log();
  ClickControl(button);
  ASSERT_TRUE(WaitFor([&] { return !ButtonEnabled(app); }));

  const WPARAM clicked = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
  for (int i = 0; i < 5; ++i) {
    PostMessageW(app.main(), WM_COMMAND, clicked, reinterpret_cast<LPARAM>(button));
  }
  PostMessageW(button, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
  PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
  // An enabled button's click posted last: once it is logged, all of the above has been seen.
  HWND timerButton = app.MainControl("超级按钮EX2");
  PostMessageW(app.main(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(timerButton), BN_CLICKED),
               reinterpret_cast<LPARAM>(timerButton));

  ASSERT_TRUE(WaitFor([&] {
    const std::string now = app.Log();
    return CountOf(now, "扫雷时间归零.") == 1 && CountOf(now, kDoneLine) >= 1;
  })) << app.Log();
  const std::string after = app.Log();
  EXPECT_EQ(CountOf(after, kStartLine), 1u) << after;
  EXPECT_EQ(CountOf(after, kDoneLine), 1u);
  EXPECT_EQ(Records(app).size(), 720u);
  EXPECT_FALSE(ButtonEnabled(app));
  EXPECT_EQ(after.substr(0, log.size()), log);
}

// A board base where the game's memory cannot be read: not one byte of the board is read, and
// the analysis says the data is incomplete instead of finishing with nothing to sweep.
TEST(AnalysisFailures, BoardThatCannotBeReadAtAllStopsTheAnalysis) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  AppDriver app;
  WriteWholeFile(app.folder().File("alink.ini"),
                 "1005338\r\n1005334\r\n10\r\n1005194\r\n10\r\n0F\r\n100579C");
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(AnalyseExpecting(app, {kStartLine, kAnalysisStoppedLine})) << app.Log();
  EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
  EXPECT_TRUE(Records(app).empty());
  EXPECT_TRUE(KeyIsFree(VK_F1));
  EXPECT_TRUE(KeyIsFree(VK_F2));
}

// A second analysis, its walk held in a wait by the about window: F1 is let go for the whole
// analysis (this test can take the key), and a WM_HOTKEY of the earlier analysis's F1 still in
// the queue (posted here) does not sweep the half-filled table; F1 after the analysis opens
// every safe cell.
TEST(AnalysisFailures, F1DuringAnAnalysisLeavesTheTableAlone) {
  auto game = std::make_unique<GameDriver>();
  ASSERT_TRUE(game->Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(Analyse(app)) << app.Log();
  std::string log = app.Log();
  PressWithCursorOnFirstCell(*game, VK_F1);
  ASSERT_TRUE(WaitFor([&] { return app.Log() == log + "\r\n" + kSweepDoneLine; })) << app.Log();
  ASSERT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));

  GameOptions options;
  options.width = 30;
  options.height = 24;
  options.mines = 30;
  options.seed = 12;
  ASSERT_TRUE(EndAnalysedGame(app, *game)) << app.Log();
  game = std::make_unique<GameDriver>(options);
  ASSERT_TRUE(game->Started());
  const std::vector<SafeCell> safe = game->SafeCells();
  log = app.Log();
  AnalyseAndClick(app, "超级按钮EX4");
  HWND aboutWindow = app.WaitForWindow("关于...");
  ASSERT_NE(aboutWindow, nullptr);
  EXPECT_TRUE(KeyIsFree(VK_F1));
  // Where F1 would act, so that only the analysis keeps it from the half-filled table.
  ASSERT_TRUE(game->PlaceCursorOnCell(1, 1));
  // One queue: the WM_HOTKEY is dispatched inside the wait, before the close ends it.
  PostMessageW(app.main(), WM_HOTKEY, 1, MAKELPARAM(0, VK_F1));
  PostMessageW(aboutWindow, WM_CLOSE, 0, 0);

  ASSERT_TRUE(WaitFor([&] { return app.Log() == log + "\r\n" + kStartLine + "\r\n" + kDoneLine; }))
      << app.Log();
  EXPECT_EQ(Records(app), safe);
  EXPECT_EQ(game->SafeCells(), safe);
  EXPECT_FALSE(ButtonEnabled(app));

  log = app.Log();
  PressWithCursorOnFirstCell(*game, VK_F1);
  ASSERT_TRUE(WaitFor([&] { return app.Log() == log + "\r\n" + kSweepDoneLine; })) << app.Log();
  EXPECT_TRUE(
      WaitFor([&] { return game->ReadInt(game_layout::kStatusAddress) == game_layout::kWon; }));
  EXPECT_TRUE(ButtonEnabled(app));
}

// Dimension addresses that cannot be read, as from a configuration that does not fit the game:
// no board, even where the two failed reads would multiply to one cell. The stop leaves no
// record, binds no key, and the button takes the next click.
TEST(AnalysisFailures, DimensionsThatCannotBeReadStopTheAnalysis) {
  const struct {
    const char* label;
    const char* heightAddress;
    const char* widthAddress;
  } cases[] = {
      {"the height", "0", "1005334"},
      {"the width", "1005338", "0"},
      {"both", "0", "0"},
  };
  GameOptions options;
  options.mineList = {{9, 9}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AppDriver app;
    WriteWholeFile(app.folder().File("alink.ini"),
                   std::string(c.heightAddress) + "\r\n" + c.widthAddress +
                       "\r\n1005361\r\n1005194\r\n10\r\n0F\r\n100579C");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(AnalyseExpecting(app, {kStartLine, kAnalysisStoppedLine})) << app.Log();
    EXPECT_TRUE(Records(app).empty());
    EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
    EXPECT_TRUE(KeyIsFree(VK_F1));
  }
}

}  // namespace
