// Where the fixture game keeps its state and draws its board. Shared by the game and the
// tests that drive it.
#pragma once
#include <cstdint>

namespace game_layout {

// The game's memory, pinned at the real game's addresses.
constexpr uint32_t kMemoryBase = 0x1005000;
constexpr uint32_t kMemorySize = 0x800;
constexpr uint32_t kStatusAddress = 0x1005000;  // 0 playing, 1 won, 2 lost
constexpr uint32_t kMineCountAddress = 0x1005194;
constexpr uint32_t kWidthAddress = 0x1005334;
constexpr uint32_t kHeightAddress = 0x1005338;
constexpr uint32_t kBoardAddress = 0x1005340;  // the border row above the first board row
constexpr uint32_t kFirstCellAddress = 0x1005361;
constexpr uint32_t kTimerAddress = 0x100579C;
constexpr uint32_t kRowBytes = 32;
constexpr int32_t kMaxWidth = 30;
constexpr int32_t kMaxHeight = 24;

// Cell bytes.
constexpr uint8_t kBorder = 0x10;
constexpr uint8_t kUnopened = 0x0F;        // also the filler of every row beyond its border
constexpr uint8_t kUnopenedMine = 0x8F;
constexpr uint8_t kOpened = 0x40;          // plus the number of mines around
constexpr uint8_t kExplodedMine = 0xCC;    // the mine that was opened; the game is lost
constexpr uint8_t kMineBit = 0x80;

enum GameStatus : int32_t { kPlaying = 0, kWon = 1, kLost = 2 };

// The address of the cell in column x and row y, both counted from 1.
constexpr uint32_t CellAddress(int32_t x, int32_t y) {
  return kBoardAddress + static_cast<uint32_t>(y) * kRowBytes + static_cast<uint32_t>(x);
}
static_assert(CellAddress(1, 1) == kFirstCellAddress, "first cell");
static_assert(CellAddress(kMaxWidth + 1, kMaxHeight + 1) < kTimerAddress, "board fits");

// The board in client coordinates: cells are kCellPitch pixels apart and the first cell's
// top-left corner is at (kBoardLeft, kBoardTop), so its centre is (20, 64).
constexpr int32_t kCellPitch = 16;
constexpr int32_t kBoardLeft = 12;
constexpr int32_t kBoardTop = 56;
constexpr int32_t kFirstCellCentreX = kBoardLeft + kCellPitch / 2;
constexpr int32_t kFirstCellCentreY = kBoardTop + kCellPitch / 2;

// The timer's counter with its frame, at the top right of the client area: its right edge
// kTimerCounterRightGap pixels in from the client's right edge. A tick repaints only this.
constexpr int32_t kTimerCounterRightGap = kBoardLeft + 3;
constexpr int32_t kTimerCounterTop = 14;
constexpr int32_t kTimerCounterWidth = 43;
constexpr int32_t kTimerCounterHeight = 27;

// The game's top-level window: no child windows, so WindowFromPoint over the board gives it.
constexpr wchar_t kWindowClass[] = L"Minesweeper";
constexpr int32_t kWindowX = 40;
constexpr int32_t kWindowY = 40;

}  // namespace game_layout
