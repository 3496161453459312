// F1: clicks every recorded safe cell of the game window under the cursor.
#pragma once
#include <windows.h>

DWORD WINAPI AutoSweepThreadProc(LPVOID parameter);
void AutoSweep();
void ClickSafeCells();
