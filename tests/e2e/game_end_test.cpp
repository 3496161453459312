// The analysed game is that one process until it ends: its end is noticed on its own and leaves
// the program ready for the next game, and no process that comes after it is taken for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

const char kTimerResetLine[] = "扫雷时间归零.";

bool LogGained(const AppDriver& app, const std::string& before, const std::string& line) {
  return WaitFor([&] { return app.Log() == before + "\r\n" + line; });
}

// After its end the program takes a new game as if it had just started: analysis, F1, a win.
void ExpectANewGameSwept(const AppDriver& app) {
  GameOptions options;
  options.seed = 7;
  GameDriver game(options);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app), game.SafeCells());
  const std::string log = app.Log();
  PressWithCursorOnFirstCell(game, VK_F1);
  ASSERT_TRUE(LogGained(app, log, kSweepDoneLine)) << app.Log();
  EXPECT_TRUE(
      WaitFor([&] { return game.ReadInt(game_layout::kStatusAddress) == game_layout::kWon; }));
}

// The program, after an analysis of a game.
class GameEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_->Started());
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(Analyse(app_)) << app_.Log();
  }

  std::unique_ptr<GameDriver> game_ = std::make_unique<GameDriver>();
  AppDriver app_;
};

// Killed, or closed by its user after F2, the game's end is told on its own, its records are
// let go, and the program takes a new game as if it had just started.
TEST_F(GameEnd, IsToldAndTheNextGameIsAnalysedAndSwept) {
  const struct {
    const char* how;
    void (*end)(GameDriver& game);
  } ends[] = {
      {"killed", [](GameDriver& game) { game.Kill(); }},
      {"closed after F2", [](GameDriver& game) { PostMessageW(game.Window(), WM_CLOSE, 0, 0); }},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.how);
    if (game_ == nullptr) {  // the one the case before swept
      game_ = std::make_unique<GameDriver>();
      ASSERT_TRUE(game_->Started());
      ASSERT_TRUE(Analyse(app_)) << app_.Log();
    }
    PressWithCursorOnFirstCell(*game_, VK_F2);
    ASSERT_TRUE(LogGained(app_, app_.Log(), kMarkDoneLine)) << app_.Log();
    const std::string log = app_.Log();
    end.end(*game_);
    ASSERT_TRUE(LogGained(app_, log, kGameEndedLine)) << app_.Log();
    EXPECT_TRUE(ButtonEnabled(app_));
    EXPECT_TRUE(Records(app_).empty());
    game_.reset();
    ExpectANewGameSwept(app_);
  }
}

DWORD WINAPI EndAtOnce(LPVOID) { return 0; }

// Under Wine, ids let go wait in one queue for processes and threads, and once 256 or more
// wait, each new one takes the first. Threads made and let go in batches move the queue on
// until the id is next in it: true then. False when it never came up, as while a process still
// holds the id (and on Windows, which hands ids out otherwise).
class IdQueue {
 public:
  bool MakeNext(DWORD id) {
    // Enough ids let go that every new thread takes the first in the queue.
    Batch(300, 0);
    for (int i = 0; i < 40 && !next_; ++i) Batch(50, id);
    return next_;
  }

 private:
  // Makes up to n threads, each taking an id from the queue, then lets them all go in order:
  // an id comes back right behind the one let go before it. Stops making threads once the id
  // is next.
  void Batch(int n, DWORD id) {
    std::vector<HANDLE> threads;
    std::vector<DWORD> ids;
    for (int i = 0; i < n && !next_; ++i) {
      DWORD threadId = 0;
      const HANDLE thread =
          CreateThread(nullptr, 0, EndAtOnce, nullptr, CREATE_SUSPENDED, &threadId);
      if (thread == nullptr) break;
      threads.push_back(thread);
      ids.push_back(threadId);
      next_ = id != 0 && before_ != 0 && threadId == before_;
    }
    for (size_t i = 0; i < threads.size(); ++i) {
      ResumeThread(threads[i]);
      WaitForSingleObject(threads[i], INFINITE);
      CloseHandle(threads[i]);
      if (id != 0 && ids[i] == id) before_ = lastLetGo_;
      lastLetGo_ = ids[i];
    }
  }

  DWORD lastLetGo_ = 0;
  DWORD before_ = 0;  // the id let go right before the wanted one came back to the queue
  bool next_ = false;
};

// Clicks a button of the program without moving the mouse, which stays where F1 found it.
void ClickInPlace(HWND button) {
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// The process that the system starts after the analysed game has ended, given its id where
// the system can be brought to it: nothing of the program's reaches it, neither "时间归零" nor
// F1's clicks, whatever id it has.
TEST_F(GameEnd, AProcessGivenTheEndedGamesIdIsNeverWrittenOrClicked) {
  const std::string log = app_.Log();
  const DWORD gameId = game_->ProcessId();
  EXPECT_TRUE(EndAnalysedGame(app_, *game_)) << app_.Log();

  TempFolder folder;
  GameOptions options;
  options.executable = folder.File("other.exe");
  ASSERT_TRUE(
      CopyFileA((ExecutableFolder() + "\\winmine.exe").c_str(), options.executable.c_str(), FALSE));
  // While anyone holds the ended process, its id stays its own; once none does, it is free.
  const bool idFree = WaitFor(
      [&] {
        const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, gameId);
        if (process != nullptr) CloseHandle(process);
        return process == nullptr;
      },
      2000);
  std::unique_ptr<GameDriver> other;
  for (int attempt = 0; idFree && attempt < 3; ++attempt) {
    if (!IdQueue().MakeNext(gameId)) break;
    other = std::make_unique<GameDriver>(options);
    if (other->ProcessId() == gameId) break;
  }
  if (other == nullptr) other = std::make_unique<GameDriver>(options);
  ASSERT_TRUE(other->Started());
  std::cout << "the other game's id: " << other->ProcessId()
            << (other->ProcessId() == gameId ? ", the ended game's" : ", not the ended game's")
            << std::endl;
  const std::vector<SafeCell> otherCells = other->SafeCells();

  // F1 over it as over the analysed game, then "时间归零", whose line shows the press was taken
  // in before.
  ASSERT_TRUE(WaitFor([&] { return other->ReadInt(game_layout::kTimerAddress) >= 2; }, 10000));
  const int32_t timer = other->ReadInt(game_layout::kTimerAddress);
  PressWithCursorOnFirstCell(*other, VK_F1);
  const std::string beforeReset = app_.Log();
  ClickInPlace(app_.MainControl("超级按钮EX2"));
  ASSERT_TRUE(WaitFor([&] { return app_.Log().size() > beforeReset.size(); })) << app_.Log();
  EXPECT_EQ(app_.Log().find(kTimerResetLine, log.size()), std::string::npos) << app_.Log();
  EXPECT_EQ(app_.Log().find(kSweepDoneLine, log.size()), std::string::npos) << app_.Log();
  EXPECT_GE(other->ReadInt(game_layout::kTimerAddress), timer);

  std::vector<LoggedMessage> messages;
  ASSERT_TRUE(other->MessagesBeforeMarker(&messages));
  int clicks = 0;
  for (const LoggedMessage& m : messages) clicks += m.message == WM_LBUTTONUP;
  EXPECT_EQ(clicks, 0) << "clicks reached the other game";
  EXPECT_EQ(other->SafeCells(), otherCells);
}

}  // namespace
