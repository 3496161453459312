#include "app/auto_sweep.h"

// The sweep is not built yet.
DWORD WINAPI AutoSweepThreadProc(LPVOID) { return 0; }
void AutoSweep() {}
void ClickSafeCells() {}
