#include "app/analysis.h"

// The analysis is not built yet.
ProcessId g_processId = 0;
int32_t g_boardHeight = 0;
int32_t g_boardWidth = 0;
void OnAnalyseClick() {}
void StartAnalysis() {}
void AnalyseBoard(ProcessId, GameAddress, int32_t, int32_t) {}
