// Synthetic mouse input for a window: a short sequence of mouse messages posted to its queue.
// The F1 sweep clicks every safe cell with it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "common/types.h"

// Buttons; 0 acts as BUTTON_LEFT, any other value posts only the opening WM_MOUSEMOVE.
constexpr int32_t BUTTON_LEFT = 1;
constexpr int32_t BUTTON_RIGHT = 2;
constexpr int32_t BUTTON_MIDDLE = 3;
constexpr int32_t BUTTON_WHEEL_FORWARD = 4;
constexpr int32_t BUTTON_WHEEL_BACKWARD = 5;

// Actions for the buttons 0 to 3; 0 acts as ACTION_CLICK, any other value posts no button message.
constexpr int32_t ACTION_CLICK = 1;
constexpr int32_t ACTION_DOUBLE_CLICK = 2;
constexpr int32_t ACTION_DOWN = 3;
constexpr int32_t ACTION_UP = 4;

constexpr uint32_t WHEEL_FORWARD_WPARAM = 0x00780010;   // +120, MK_MBUTTON
constexpr uint32_t WHEEL_BACKWARD_WPARAM = 0xFF880010;  // -120, MK_MBUTTON
constexpr uint32_t SCREEN_LPARAM_OFFSET = 0x017F0249;   // added to the client lParam
constexpr uint32_t CONTEXT_MENU_WPARAM = 0x000206AE;

// The calls whose sequence is the routine's output; tests put recorders here.
struct MouseMessageApi {
  BOOL(WINAPI* postMessage)(HWND, UINT, WPARAM, LPARAM);
  HWND(WINAPI* findWindow)(LPCSTR, LPCSTR);
  HWND(WINAPI* findWindowEx)(HWND, HWND, LPCSTR, LPCSTR);
  ScreenPoint (*cursorClientPos)(HWND);  // GetCursorClientPosForeground
};
extern MouseMessageApi g_mouseMessageApi;

// Posts the messages of one mouse action at (x, y) in the window's client coordinates and
// returns at once. Window 0 is the desktop's icon list view; an omitted x or y is the cursor's.
// False when a message could not be posted (the window has gone, the game refuses messages
// from a program with lower rights, its queue is full), with GetLastError giving the first
// failed post's error.
bool PostMouseMessage(HWND window = nullptr, std::optional<int32_t> x = std::nullopt,
                      std::optional<int32_t> y = std::nullopt, int32_t button = 0,
                      int32_t action = 0);
