// Where the mouse cursor is: on the screen, over which window, and in a window's client area.
#pragma once
#include <windows.h>

#include "common/types.h"

ScreenPoint GetCursorPoint();
HWND GetWindowUnderCursor();
// A window of 0 stands for the focus window (GetFocus) here, and the foreground window below.
ScreenPoint GetClientOrigin(HWND window = nullptr);
ScreenPoint GetCursorClientPos(HWND window = nullptr);
ScreenPoint GetClientOriginForeground(HWND window = nullptr);
ScreenPoint GetCursorClientPosForeground(HWND window = nullptr);
