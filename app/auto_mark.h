// F2: draws a red mark on every recorded safe cell of the game window under the cursor.
#pragma once
#include <windows.h>

#include <cstdint>

extern const char MARK_TEXT[];  // "■", GBK A1 F6
constexpr int32_t MARK_FONT_HEIGHT = 8;

// The thread of one F2 press: runs AutoMark unless an analysis is running, which the press
// then leaves alone. The parameter and exit code mean nothing.
DWORD WINAPI AutoMarkThreadProc(LPVOID parameter);

// Takes the analysed game's window under the cursor as the target and the cursor as the first
// cell's centre, marks every record of the working table in order without changing it, and
// logs; with the mouse anywhere else it draws nothing and only logs that the mouse is not on
// the game. A window that goes while it marks stops it with a line that says so; once the game
// has ended it tells so.
void AutoMark();
