// F1: clicks every recorded safe cell of the game window under the cursor.
#pragma once
#include <windows.h>

// The thread of one F1 press: runs AutoSweep unless an analysis is running, which the press
// then leaves alone. The parameter and exit code mean nothing.
DWORD WINAPI AutoSweepThreadProc(LPVOID parameter);
// Takes the analysed game's window under the cursor as the target and the cursor as the first
// cell's centre, and sweeps; with the mouse anywhere else it clicks nothing, keeps the table
// and only logs that the mouse is not on the game. Once the game has ended it tells so.
void AutoSweep();
// Clicks and removes the records in random order until none is left, a click is refused or a
// record cannot be removed, then enables "一键扫雷" and logs how the sweep ended: "完毕" only
// when every record was clicked.
void ClickSafeCells();
