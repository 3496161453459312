// The board analysis: find the game, read its board into the working table, bind F1 and F2.
#pragma once
#include <cstdint>

#include "app/game_process.h"

constexpr int32_t CELL_PITCH = 16;
constexpr int32_t ANALYSIS_YIELD_EVERY = 3;
constexpr int32_t ANALYSIS_YIELD_MS = 1;

// Bounds that end a walk which would otherwise never end. A board stored row by row with a
// border byte on each side of every row stays well inside both.
// More cells than this (width x height) cannot be a board: the dimensions came from a wrong
// address. The game's largest board has 30 x 24 = 720 cells.
constexpr double kMaxWalkCells = 65536;
// More bytes than this passed over without meeting a cell (border bytes and the bytes skipped
// after them) mean there is no next row to find. A row of the game is 32 bytes long.
constexpr int32_t kMaxBytesBetweenCells = 4096;

// Logged when a walk stops at one of those bounds, or because the game's memory could no
// longer be read after it had been; the button is enabled again for a new attempt.
extern const char kAnalysisStoppedLine[];

extern ProcessId g_processId;
extern int32_t g_boardHeight;
extern int32_t g_boardWidth;

// The click handler of "一键扫雷": runs StartAnalysis.
void OnAnalyseClick();
// Finds the game by the process-name box, reads its dimensions and runs AnalyseBoard;
// with no game it shows the message box and changes nothing else.
void StartAnalysis();
// Fills the working table with the board's safe cells, then registers F1 and F2 and logs the
// instructions. A table that cannot be made current and empty stops it before the walk, and a
// key that another program holds is logged; either way the button takes clicks again when no
// sweep can follow. On the UI thread: window messages run during its short waits.
void AnalyseBoard(ProcessId process, GameAddress boardBase, int32_t height, int32_t width);
