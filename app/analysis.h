// The board analysis: find the game, read its board into the working table, bind F1 and F2.
#pragma once
#include <cstdint>

#include "app/game_process.h"

constexpr int32_t CELL_PITCH = 16;
constexpr int32_t ANALYSIS_YIELD_EVERY = 3;
constexpr int32_t ANALYSIS_YIELD_MS = 1;

extern ProcessId g_processId;
extern int32_t g_boardHeight;
extern int32_t g_boardWidth;

// The click handler of "一键扫雷".
void OnAnalyseClick();
void StartAnalysis();
void AnalyseBoard(ProcessId process, GameAddress boardBase, int32_t height, int32_t width);
