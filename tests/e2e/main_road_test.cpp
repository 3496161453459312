// The main road as a person walks it: the game and the program side by side, "一键扫雷"
// clicked, the mouse on the first cell, F1 or F2 pressed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "common/types.h"
#include "platform/exui/kit.h"
#include "platform/runtime/file.h"
#include "platform/runtime/unique_handle.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

const char kNoGameText[] = "请打开扫雷软件,并将其进程名填入上方.";

struct Bar {
  int32_t position, maximum;
  bool operator==(const Bar& other) const {
    return position == other.position && maximum == other.maximum;
  }
};
void PrintTo(const Bar& bar, std::ostream* out) { *out << bar.position << " of " << bar.maximum; }

Bar ProgressBar(const AppDriver& app) {
  HWND bar = app.MainControl("进度条EX1");
  DWORD_PTR position = 0, maximum = 0;
  SendMessageTimeoutW(bar, EXM_GETPOSITION, 0, 0, SMTO_ABORTIFHUNG, 5000, &position);
  SendMessageTimeoutW(bar, EXM_GETMAXIMUM, 0, 0, SMTO_ABORTIFHUNG, 5000, &maximum);
  return {static_cast<int32_t>(position), static_cast<int32_t>(maximum)};
}

std::vector<SafeCell> Mines(const GameDriver& game) {
  std::vector<SafeCell> mines;
  for (int32_t y = 1; y <= game.ReadInt(game_layout::kHeightAddress); ++y) {
    for (int32_t x = 1; x <= game.ReadInt(game_layout::kWidthAddress); ++x) {
      if (game.Cell(x, y) & game_layout::kMineBit) mines.push_back({x, y});
    }
  }
  return mines;
}

void SweepRoad(const GameOptions& options) {
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  const std::vector<SafeCell> safe = game.SafeCells();
  const std::vector<SafeCell> mines = Mines(game);
  ASSERT_EQ(mines.size(), static_cast<size_t>(options.mines));

  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app), safe);
  EXPECT_FALSE(ButtonEnabled(app));
  const int32_t maximum = options.width * options.height - options.mines;
  EXPECT_EQ(ProgressBar(app), (Bar{static_cast<int32_t>(safe.size()), maximum}));

  const std::string analysed = app.Log();
  PressWithCursorOnFirstCell(game, VK_F1);
  ASSERT_TRUE(WaitFor([&] { return app.Log() == analysed + "\r\n" + kSweepDoneLine; }))
      << app.Log();
  EXPECT_TRUE(WaitFor([&] { return game.SafeCells().empty(); }));
  EXPECT_EQ(game.ReadInt(game_layout::kStatusAddress), game_layout::kWon);
  for (const SafeCell& mine : mines) {
    EXPECT_EQ(game.Cell(mine.X, mine.Y), game_layout::kUnopenedMine) << mine.X << "," << mine.Y;
  }
  EXPECT_TRUE(ButtonEnabled(app));
  EXPECT_TRUE(Records(app).empty());

  // Nothing is left to record, and the analysis still completes.
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_TRUE(Records(app).empty());
  EXPECT_FALSE(ButtonEnabled(app));
  EXPECT_EQ(ProgressBar(app), (Bar{0, maximum}));
}

TEST(MainRoad, SweepsANineByNineBoard) {
  GameOptions options;
  options.width = 9;
  options.height = 9;
  options.mines = 10;
  options.seed = 7;
  SweepRoad(options);
}

TEST(MainRoad, SweepsTheExpertBoard) {
  GameOptions options;
  options.width = 30;
  options.height = 16;
  options.mines = 99;
  options.seed = 11;
  SweepRoad(options);
}

// The click gave "一键扫雷" the focus, and the analysis disables it: the focus goes on to the
// log box, and Esc still ends the program.
TEST(MainRoad, EscAfterAnAnalysisEndsTheProgram) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(Analyse(app)) << app.Log();
  ASSERT_FALSE(ButtonEnabled(app));
  EXPECT_TRUE(WaitFor([&] { return app.FocusedControl() == app.MainControl("编辑框EX2"); }));

  AppDriver::PressKey(VK_ESCAPE);
  DWORD exitCode = 99;
  ASSERT_TRUE(app.WaitForExit(10000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

// A red pixel in the rectangle [left, right) x [top, bottom) of the picture. The marks' small
// text is smoothed into the grey around it, so red here is red well above green and blue;
// the game itself draws no red.
bool HasRed(const Screenshot& picture, int left, int top, int right, int bottom) {
  for (int y = std::max(top, 0); y < std::min(bottom, picture.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, picture.width); ++x) {
      const int red = picture.At(x, y) >> 16 & 0xFF;
      const int green = picture.At(x, y) >> 8 & 0xFF;
      const int blue = picture.At(x, y) & 0xFF;
      if (red - green >= 48 && red - blue >= 48) return true;
    }
  }
  return false;
}

// The game repaints its whole picture with its clock every second, which wipes the marks; a
// game that is over keeps still.
void StopTheGamesClock(const GameDriver& game) {
  UniqueHandle process(
      OpenProcess(PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, game.ProcessId()));
  const int32_t won = game_layout::kWon;
  WriteProcessMemory(process.get(),
                     reinterpret_cast<LPVOID>(static_cast<uintptr_t>(game_layout::kStatusAddress)),
                     &won, sizeof won, nullptr);
  RedrawWindow(game.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

TEST(MainRoad, MarksEverySafeCellAndKeepsTheTable) {
  GameOptions options;
  options.width = 9;
  options.height = 9;
  options.mines = 10;
  options.seed = 3;
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  const std::vector<SafeCell> safe = game.SafeCells();
  ASSERT_TRUE(Analyse(app)) << app.Log();
  StopTheGamesClock(game);

  const std::string analysed = app.Log();
  PressWithCursorOnFirstCell(game, VK_F2);
  ASSERT_TRUE(WaitFor([&] { return app.Log() == analysed + "\r\n" + kMarkDoneLine; })) << app.Log();
  const Screenshot picture = CaptureWindow(game.Window());
  RECT window = {};
  GetWindowRect(game.Window(), &window);
  // A mark starts at its cell's centre and reaches at most half a cell right and down, so the
  // square from just above-left of the centre belongs to that cell's mark alone.
  for (int32_t y = 1; y <= 9; ++y) {
    for (int32_t x = 1; x <= 9; ++x) {
      const ScreenPoint centre = game.CellScreen(x, y);
      const int left = centre.x - window.left - 1;
      const int top = centre.y - window.top - 1;
      const bool isSafe = game.Cell(x, y) == game_layout::kUnopened;
      EXPECT_EQ(HasRed(picture, left, top, left + 9, top + 9), isSafe) << x << "," << y;
    }
  }
  EXPECT_EQ(Records(app), safe);
  EXPECT_EQ(game.SafeCells(), safe);  // nothing was clicked
  EXPECT_FALSE(ButtonEnabled(app));
}

// The game's memory says 20 mines where 2 lie: the bar's maximum is 61, and it counts on to
// the 79 records.
TEST(MainRoad, ProgressBarCountsEveryRecordPastItsMaximum) {
  GameOptions options;
  options.mines = 20;
  options.mineList = {{1, 1}, {9, 9}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app).size(), 79u);
  EXPECT_EQ(ProgressBar(app), (Bar{79, 61}));
}

BOOL CALLBACK AddChildText(HWND child, LPARAM texts) {
  reinterpret_cast<std::vector<std::string>*>(texts)->push_back(AppDriver::Text(child));
  return TRUE;
}

// Every text that the window's children show.
std::vector<std::string> ChildTexts(HWND window) {
  std::vector<std::string> texts;
  EnumChildWindows(window, AddChildText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST(MainRoad, NoGameShowsTheBoxAndNothingElse) {
  for (const char* name : {"winmine.exe", ""}) {
    SCOPED_TRACE(std::string("process name \"") + name + "\"");
    AppDriver app;
    ASSERT_TRUE(app.Start());
    AppDriver::SetText(app.MainControl("编辑框EX1"), name);
    const std::string log = app.Log();

    ClickControl(app.MainControl("超级按钮EX1"));
    HWND box = app.WaitForWindow("提示 :");
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> texts = ChildTexts(box);
    EXPECT_NE(std::find(texts.begin(), texts.end(), kNoGameText), texts.end());
    HWND ok = AppDriver::ChildWithText(box, "确定");
    ASSERT_NE(ok, nullptr);
    ClickControl(ok);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));

    EXPECT_EQ(app.Log(), log);
    EXPECT_TRUE(ButtonEnabled(app));
    EXPECT_FALSE(FileExists(app.folder().File("link.EDB")));
  }
}

TEST(MainRoad, FirstAnalysisReplacesATableLeftByAnEarlierRun) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  AppDriver app;
  {
    TableStore earlier;
    const std::string path = app.folder().File("link.EDB");
    ASSERT_TRUE(earlier.CreateTable(
        path, {{"X", FieldType::Integer, 20}, {"Y", FieldType::Integer, 20}}));
    ASSERT_TRUE(earlier.OpenTable(path));
    earlier.AddBlankRecord();
    earlier.WriteField("X", 5);
    earlier.WriteField("Y", 5);
  }
  ASSERT_EQ(Records(app), (std::vector<SafeCell>{{5, 5}}));
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app), game.SafeCells());
}

TEST(MainRoad, FindsTheGameWhateverTheCaseOfItsName) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  AppDriver::SetText(app.MainControl("编辑框EX1"), "WINMINE.EXE");
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app), game.SafeCells());
}

TEST(MainRoad, TimerResetRunsInsideTheWalk) {
  GameDriver game(LongWalk());
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  const std::string log = app.Log();
  AnalyseAndClick(app, "超级按钮EX2");
  EXPECT_TRUE(WaitFor([&] {
    return app.Log() == log + "\r\n" + kStartLine + "\r\n" + "扫雷时间归零." + "\r\n" + kDoneLine;
  })) << app.Log();
  EXPECT_EQ(Records(app).size(), 720u);
}

TEST(MainRoad, ClosingTheMainWindowDuringTheWalkEndsTheProgram) {
  GameDriver game(LongWalk());
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  AnalyseAndClick(app, "超级按钮EX4");
  ASSERT_NE(app.WaitForWindow("关于..."), nullptr);
  PostMessageW(app.main(), WM_CLOSE, 0, 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(app.WaitForExit(10000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  // The walk did not go on after its wait.
  const size_t records = Records(app).size();
  EXPECT_LT(records, 720u);
  EXPECT_EQ(records % ANALYSIS_YIELD_EVERY, 0u);
}

// The game goes while the walk is held in one of its waits by the about window: the walk
// ends at its next byte, says so, and the button takes clicks again.
TEST(MainRoad, GameKilledMidWalkLeavesTheProgramUsable) {
  auto game = std::make_unique<GameDriver>(LongWalk());
  ASSERT_TRUE(game->Started());
  AppDriver app;
  ASSERT_TRUE(app.Start());
  const std::string log = app.Log();

  AnalyseAndClick(app, "超级按钮EX4");
  HWND aboutWindow = app.WaitForWindow("关于...");
  ASSERT_NE(aboutWindow, nullptr);
  EXPECT_EQ(app.Log(), log + "\r\n" + kStartLine);

  game->Kill();
  PostMessageW(aboutWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] {
    return app.Log() == log + "\r\n" + kStartLine + "\r\n" + kGameEndedLine;
  })) << app.Log();
  EXPECT_TRUE(ButtonEnabled(app));
  EXPECT_TRUE(Records(app).empty());

  // A new game, a new analysis.
  game = std::make_unique<GameDriver>();
  ASSERT_TRUE(game->Started());
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app), game->SafeCells());
}

}  // namespace
