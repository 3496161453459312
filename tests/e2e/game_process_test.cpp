// The fixture game and the game-process routines against it, as real processes under Wine.
#include "app/analysed_game.h"
#include "app/game_process.h"

#include <gtest/gtest.h>

#include "platform/runtime/ui_thread.h"
#include "platform/runtime/wide_text.h"
#include "tests/support/game_driver.h"

namespace {

using namespace game_layout;

LPARAM ClientLParam(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

// Posts the move, press and release the assistant posts for one click at a cell.
void PostClick(HWND window, int32_t x, int32_t y) {
  const LPARAM at = ClientLParam(kFirstCellCentreX + (x - 1) * kCellPitch,
                                 kFirstCellCentreY + (y - 1) * kCellPitch);
  PostMessageA(window, WM_MOUSEMOVE, MK_RBUTTON, at);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(window, WM_LBUTTONUP, 0, at);
}

// Keeps the real cursor off the game so that only posted messages reach it.
void ParkCursor() { SetCursorPos(1200, 1000); }

TEST(GameFixture, BoardMemoryReadsBackAsLaidOut) {
  GameOptions options;
  options.width = 5;
  options.height = 3;
  options.mines = 4;  // stored as given, whatever the list holds
  options.mineList = {{1, 1}, {5, 3}, {3, 2}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  const ProcessId id = static_cast<ProcessId>(game.ProcessId());

  EXPECT_EQ(FindProcessByName("winmine.exe"), id);
  EXPECT_EQ(ReadProcessInt(id, kWidthAddress), 5);
  EXPECT_EQ(ReadProcessInt(id, kHeightAddress), 3);
  EXPECT_EQ(ReadProcessInt(id, kMineCountAddress), 4);
  EXPECT_EQ(ReadProcessByte(id, kFirstCellAddress), kUnopenedMine);

  // Rows 0 and 4 are full border rows; each board row has a border byte before its first and
  // after its last cell and filler beyond.
  const char* const rows[] = {
      "10101010101010101010101010101010",
      "108F0F0F0F0F100F0F0F0F0F0F0F0F0F",
      "100F0F8F0F0F100F0F0F0F0F0F0F0F0F",
      "100F0F0F0F8F100F0F0F0F0F0F0F0F0F",
      "10101010101010101010101010101010",
  };
  for (int32_t y = 0; y <= 4; ++y) {
    std::string row;
    for (int32_t x = 0; x < 16; ++x) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02X", ReadProcessByte(id, CellAddress(x, y)));
      row += hex;
    }
    EXPECT_EQ(row, rows[y]) << "row " << y;
  }
  const std::vector<SafeCell> safe = game.SafeCells();
  ASSERT_EQ(safe.size(), 12u);
  EXPECT_EQ(safe.front().X, 2);
  EXPECT_EQ(safe.front().Y, 1);
  EXPECT_EQ(safe.back().X, 4);
  EXPECT_EQ(safe.back().Y, 3);
}

TEST(GameFixture, SeedPlacesTheMinesAlikeEachRun) {
  GameOptions options;
  options.width = 30;
  options.height = 24;
  options.mines = 99;
  options.seed = 7;
  std::vector<SafeCell> first;
  {
    GameDriver game(options);
    ASSERT_TRUE(game.Started());
    first = game.SafeCells();
    EXPECT_EQ(first.size(), 30u * 24u - 99u);
    EXPECT_EQ(game.Cell(31, 24), kBorder);
    EXPECT_EQ(game.Cell(1, 25), kBorder);
  }
  GameDriver again(options);
  ASSERT_TRUE(again.Started());
  const std::vector<SafeCell> second = again.SafeCells();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(first[i].X == second[i].X && first[i].Y == second[i].Y) << i;
  }
}

TEST(GameFixture, PostedClickOpensOneCellAndEveryMessageIsLogged) {
  ParkCursor();
  GameOptions options;
  options.width = 4;
  options.height = 4;
  options.mineList = {{1, 1}, {2, 1}, {3, 3}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());

  PostClick(game.Window(), 2, 2);
  ASSERT_TRUE(WaitFor([&] { return game.Cell(2, 2) != kUnopened; }));
  EXPECT_EQ(game.Cell(2, 2), kOpened + 3);
  EXPECT_EQ(game.Cell(4, 4), kUnopened) << "no flood fill";

  // A release alone opens a cell; a release off the board opens nothing.
  PostMessageA(game.Window(), WM_LBUTTONUP, 0, ClientLParam(kFirstCellCentreX + 3 * 16,
                                                            kFirstCellCentreY + 3 * 16));
  PostMessageA(game.Window(), WM_LBUTTONUP, 0, ClientLParam(kBoardLeft - 1, kBoardTop));
  PostMessageA(game.Window(), WM_RBUTTONUP, 0x20A, static_cast<LPARAM>(0xFFFF0005));
  ASSERT_TRUE(WaitFor([&] { return game.Messages().size() >= 6; }));
  EXPECT_EQ(game.Cell(4, 4), kOpened + 1);

  const LPARAM at = ClientLParam(kFirstCellCentreX + 16, kFirstCellCentreY + 16);
  const std::vector<LoggedMessage> expected = {
      {WM_MOUSEMOVE, MK_RBUTTON, static_cast<uint64_t>(at)},
      {WM_LBUTTONDOWN, MK_LBUTTON, static_cast<uint64_t>(at)},
      {WM_LBUTTONUP, 0, static_cast<uint64_t>(at)},
      {WM_LBUTTONUP, 0, static_cast<uint64_t>(ClientLParam(68, 112))},
      {WM_LBUTTONUP, 0, static_cast<uint64_t>(ClientLParam(11, 56))},
      {WM_RBUTTONUP, 0x20A, 0xFFFF0005u},  // and no WM_CONTEXTMENU made up from it
  };
  EXPECT_EQ(game.Messages(), expected);
}

TEST(GameFixture, OpeningAMineEndsTheGameAndStopsTheTimer) {
  ParkCursor();
  GameOptions options;
  options.width = 3;
  options.height = 1;
  options.mineList = {{2, 1}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());

  PostClick(game.Window(), 2, 1);
  ASSERT_TRUE(WaitFor([&] { return game.ReadInt(kStatusAddress) == kLost; }));
  EXPECT_EQ(game.Cell(2, 1), kExplodedMine);
  PostClick(game.Window(), 1, 1);
  PostClick(game.Window(), 3, 1);
  ASSERT_TRUE(WaitFor([&] { return game.Messages().size() == 9; }));
  EXPECT_EQ(game.Cell(1, 1), kUnopened) << "a lost game takes no more clicks";

  const int32_t stopped = game.ReadInt(kTimerAddress);
  EXPECT_FALSE(WaitFor([&] { return game.ReadInt(kTimerAddress) != stopped; }, 2500));
}

TEST(GameFixture, OpeningTheLastSafeCellWinsAndARealClickCounts) {
  GameOptions options;
  options.width = 2;
  options.height = 1;
  options.mineList = {{1, 1}};
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  SetForegroundWindow(game.Window());

  ASSERT_TRUE(game.PlaceCursorOnCell(2, 1));
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, clicks, sizeof(INPUT));
  ASSERT_TRUE(WaitFor([&] { return game.ReadInt(kStatusAddress) == kWon; }));
  EXPECT_EQ(game.Cell(2, 1), kOpened + 1);
  ParkCursor();
}

TEST(GameProcessOnRealGame, NameMatchesWholeAndFoldsAsciiCaseOnly) {
  TempFolder folder;
  const std::string upper = folder.File("WINMINE.EXE");
  ASSERT_TRUE(CopyFileA((ExecutableFolder() + "\\winmine.exe").c_str(), upper.c_str(), FALSE));
  GameOptions options;
  options.executable = upper;
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  const ProcessId id = static_cast<ProcessId>(game.ProcessId());

  EXPECT_EQ(FindProcessByName("winmine.exe"), id);
  EXPECT_EQ(FindProcessByName("WINMINE.EXE", true), id);
  EXPECT_EQ(FindProcessByName("winmine.exe", true), 0);
  EXPECT_EQ(FindProcessByName("winmine"), 0);
  EXPECT_EQ(FindProcessByName("winmine.exe "), 0);
}

// The ANSI snapshot gives the names in the system's code page; where that is not GBK (936),
// as in the test prefix, "扫雷.exe" came back as question marks and was never found.
TEST(GameProcessOnRealGame, ChineseNameIsFoundWhateverTheCodePage) {
  TempFolder folder;
  const std::string chinese = folder.File("扫雷.exe");
  ASSERT_TRUE(CopyFileW(GbkToWide(ExecutableFolder() + "\\winmine.exe").c_str(),
                        GbkToWide(chinese).c_str(), FALSE));
  GameOptions options;
  options.executable = chinese;
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  const ProcessId id = static_cast<ProcessId>(game.ProcessId());
  RecordProperty("code page", static_cast<int>(GetACP()));

  EXPECT_EQ(FindProcessByName("扫雷.exe"), id);
  EXPECT_EQ(FindProcessByName("扫雷.EXE"), id);
  EXPECT_EQ(FindProcessByName("扫雷.exe", true), id);
  EXPECT_EQ(FindProcessByName("扫雷.EXE", true), 0);
  EXPECT_EQ(FindProcessByName("??.exe"), 0);
}

TEST(GameProcessOnRealGame, WritesTheTimerAndFailsOnceTheGameHasGone) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  const ProcessId id = static_cast<ProcessId>(game.ProcessId());

  ASSERT_TRUE(WaitFor([&] { return ReadProcessInt(id, kTimerAddress) >= 2; }));
  EXPECT_TRUE(WriteProcessInt(id, kTimerAddress, 0));
  // The game may tick once between the write and the read.
  EXPECT_LE(ReadProcessInt(id, kTimerAddress), 1);
  EXPECT_LE(game.ReadInt(kTimerAddress), 1);

  game.Kill();
  EXPECT_EQ(FindProcessByName("winmine.exe"), 0);
  EXPECT_EQ(ReadProcessInt(id, kWidthAddress), -1);
  EXPECT_EQ(ReadProcessInt(id, kWidthAddress, 5), 5);
  EXPECT_EQ(ReadProcessByte(id, kFirstCellAddress), 0);
  EXPECT_EQ(ReadProcessByte(id, kFirstCellAddress, 7), 7);
  EXPECT_FALSE(WriteProcessInt(id, kTimerAddress, 0));
}

int g_noticed = 0;

// Real processes: the end of the game is told within moments, and while it is held, its id
// stays its own (the system gives it to no other process).
TEST(AnalysedGameOnRealGame, AKilledGameIsNoticedAndItsIdStaysTaken) {
  BindUiThread();  // the notice reaches the program through its UI thread
  GameDriver game;
  ASSERT_TRUE(game.Started());
  const DWORD id = game.ProcessId();
  HoldAnalysedGame(static_cast<ProcessId>(id), [] { ++g_noticed; });
  game.Kill();
  EXPECT_TRUE(WaitFor([] { return g_noticed == 1; }, 5000));
  EXPECT_TRUE(AnalysedGameEnded());
  const HANDLE ended = OpenProcess(SYNCHRONIZE, FALSE, id);
  EXPECT_NE(ended, nullptr) << "the ended game's id was let go while held";
  if (ended != nullptr) {
    EXPECT_EQ(WaitForSingleObject(ended, 0), WAIT_OBJECT_0);
    CloseHandle(ended);
  }
  ReleaseAnalysedGame();
  EXPECT_EQ(g_processId, 0);
}

}  // namespace
