// F1: clicks every recorded safe cell of the game window under the cursor.
#pragma once
#include <windows.h>

// The thread of one F1 press: runs AutoSweep unless an analysis is running, which the press
// then leaves alone. The parameter and exit code mean nothing.
DWORD WINAPI AutoSweepThreadProc(LPVOID parameter);
void AutoSweep();
void ClickSafeCells();
