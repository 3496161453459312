// F2: draws a red mark on every recorded safe cell of the game window under the cursor.
#pragma once
#include <windows.h>

DWORD WINAPI AutoMarkThreadProc(LPVOID parameter);
void AutoMark();
