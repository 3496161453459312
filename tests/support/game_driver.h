// Runs the fixture game winmine.exe for a test and looks into it from outside.
//
// The game keeps its state at the real game's addresses (testgame/game_layout.h). Its window
// is a single top-level window (class "Minesweeper", at screen position (40, 40)) with no
// child windows. Cells are 16 pixels apart; the first cell's centre is at client point
// (20, 64). A left-button release over an unopened cell opens that cell alone (0x40 + mines
// around, no flood fill); opening a mine leaves 0xCC there and loses the game, after which
// clicks are ignored; opening the last safe cell wins it. The timer starts at 0 and counts
// seconds from the start until the game ends; its tick repaints the counter alone, so what
// another program draws on the board stays until the board changes. The drawing uses greys
// and dark number colours, no red. Every mouse message the window receives lands in the
// message log, including moves that the real cursor makes over it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/types.h"
#include "platform/runtime/unique_handle.h"
#include "testgame/game_layout.h"
#include "tests/support/test_support.h"

struct GameOptions {
  int32_t width = 9;
  int32_t height = 9;
  int32_t mines = 10;   // the number stored in memory; with a seed also the number placed
  uint32_t seed = 1;
  std::vector<SafeCell> mineList;  // when not empty, exactly these cells hold the mines
  // The program to run, a GBK path; empty for winmine.exe beside the test executable.
  std::string executable;
};

// Committed, zeroed pages of this process from a fixed page address below 2 GB, for tests
// that stand them in for the game's memory and read them with the process id -1. Under Wine
// the heaps of a test process lie around 0x1005000; 0x50000000 and up is free.
// valid() is false when the address is taken.
class PinnedPages {
 public:
  PinnedPages(uint32_t address, uint32_t pageCount);
  ~PinnedPages();
  PinnedPages(const PinnedPages&) = delete;
  PinnedPages& operator=(const PinnedPages&) = delete;

  bool valid() const { return base_ != nullptr; }
  uint8_t* bytes() const { return static_cast<uint8_t*>(base_); }
  // Makes one page (counted from 0) unreadable and unwritable.
  bool Forbid(uint32_t page);

 private:
  void* region_ = nullptr;
  void* base_ = nullptr;
  uint32_t pageCount_ = 0;
};

// One line of the game's message log.
struct LoggedMessage {
  uint32_t message = 0;
  uint64_t wParam = 0;
  uint64_t lParam = 0;
};

bool operator==(const LoggedMessage& a, const LoggedMessage& b);

class GameDriver {
 public:
  // Starts the game and waits until its window is shown; Started() tells whether it came up.
  explicit GameDriver(const GameOptions& options = GameOptions());
  ~GameDriver();  // kills the game
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  bool Started() const { return window_ != nullptr; }
  DWORD ProcessId() const { return processId_; }
  HWND Window() const { return window_; }
  const std::string& LogPath() const { return logPath_; }

  static ScreenPoint FirstCellClient() {
    return {game_layout::kFirstCellCentreX, game_layout::kFirstCellCentreY};
  }
  ScreenPoint FirstCellScreen() const;
  // The centre of the cell in column x, row y (from 1), in screen coordinates.
  ScreenPoint CellScreen(int32_t x, int32_t y) const;
  // Puts the cursor on the centre of that cell, over the game's window, and waits until it
  // stays there; false when it would not.
  bool PlaceCursorOnCell(int32_t x, int32_t y) const;

  // Every mouse message logged so far, in order of arrival.
  std::vector<LoggedMessage> Messages() const;
  // Posts a marker and waits until the game has logged it: everything posted to the game
  // before has been handled then. Gives the messages logged before the marker; false when it
  // did not arrive in time (all messages so far are given then).
  bool MessagesBeforeMarker(std::vector<LoggedMessage>* before) const;

  // Read straight from the game's memory; 0 when the read fails.
  int32_t ReadInt(uint32_t address) const;
  uint8_t ReadByte(uint32_t address) const;
  uint8_t Cell(int32_t x, int32_t y) const { return ReadByte(game_layout::CellAddress(x, y)); }
  // The unopened cells without a mine, row by row with columns ascending.
  std::vector<SafeCell> SafeCells() const;

  // Ends the game at once, waits until it has gone and lets go of it: its memory can no longer
  // be read from here, and its id may be given to another process.
  void Kill();

 private:
  TempFolder folder_;
  std::string logPath_;
  UniqueHandle process_;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
};
