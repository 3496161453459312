// Where the mouse cursor is: on the screen, over which window, and in a window's client area.
// Used by the F1/F2 actions to find the game window and its first cell, and by the mouse
// messages for an omitted x or y. Nothing is cached: every call asks Windows afresh.
#pragma once
#include <windows.h>

#include "common/types.h"

// The Windows calls, in the order the routines make them; tests put recorders here.
struct CursorApi {
  BOOL(WINAPI* getCursorPos)(LPPOINT);
  HWND(WINAPI* windowFromPoint)(POINT);
  BOOL(WINAPI* clientToScreen)(HWND, LPPOINT);
  HWND(WINAPI* getFocus)();
  HWND(WINAPI* getForegroundWindow)();
  DWORD(WINAPI* getWindowThreadProcessId)(HWND, LPDWORD);
  BOOL(WINAPI* getClientRect)(HWND, LPRECT);
};
extern CursorApi g_cursorApi;  // the real functions

// The cursor in screen coordinates; (0, 0) when Windows does not say.
ScreenPoint GetCursorPoint();
// The window WindowFromPoint finds at the cursor; 0 when none.
HWND GetWindowUnderCursor();
// The screen position of the window's client origin; (0, 0) when the window is gone.
// A window of 0 stands for the focus window (GetFocus) here, and the foreground window below.
ScreenPoint GetClientOrigin(HWND window = nullptr);
// The cursor in the window's client coordinates, unclamped; for window 0 the cursor's screen
// position, without asking for a focus or foreground window.
ScreenPoint GetCursorClientPos(HWND window = nullptr);
ScreenPoint GetClientOriginForeground(HWND window = nullptr);
ScreenPoint GetCursorClientPosForeground(HWND window = nullptr);
// For F1 and F2, which act on the analysed game alone: the window under the cursor and the
// cursor in its client coordinates, when that window belongs to the process and the cursor lies
// inside its client area. False otherwise, with nothing written.
bool GetCursorOnProcessWindow(DWORD process, HWND* window, ScreenPoint* clientPos);
