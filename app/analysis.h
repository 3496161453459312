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

// Logged when a walk stops at one of those bounds, or because a byte of the game's memory
// could not be read; the button is enabled again for a new attempt.
extern const char kAnalysisStoppedLine[];

extern int32_t g_boardHeight;
extern int32_t g_boardWidth;

// The click handler of "一键扫雷": runs StartAnalysis.
void OnAnalyseClick();
// Finds the game by the process-name box, takes it as the analysed game (app/analysed_game.h),
// reads its dimensions and runs AnalyseBoard; with no game it shows the message box and
// changes nothing else.
void StartAnalysis();
// Fills the working table with the board's safe cells, then registers F1 and F2 and logs the
// instructions. F1 and F2 are let go at its start and do nothing until it ends. A table that
// cannot be made current and empty (the line says why), a dimension below 1 (a read that
// failed, or an address that is not the game's), a byte that cannot be read, a record the
// table will not take, or the end of the analysed game stops it with a line saying so and
// leaves no record; a key that another program holds is logged. Whenever no sweep
// can follow, the button takes clicks again. On the UI thread: window messages run during its
// short waits, and a call from inside them, while an analysis runs, does nothing.
void AnalyseBoard(ProcessId process, GameAddress boardBase, int32_t height, int32_t width);

// The analysed game has ended: F1 and F2 and its records are let go, "一键扫雷" takes the next
// click and the log says to analyse again. The line is told once per game, unless a press asks (a
// press is always answered). On the UI thread.
void TellGameEnded(bool toPress);
// For a press, from its own thread: when the analysed game has ended, tells it through the UI
// thread and is true.
bool TellIfGameEnded(bool toPress);
