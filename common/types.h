// Types shared by the assistant and the hotkey service.
#pragma once
#include <windows.h>

#include <cstdint>

// A point in screen or client coordinates, laid out as the Windows POINT.
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};
static_assert(sizeof(ScreenPoint) == sizeof(POINT), "ScreenPoint must be a POINT");

// One record of the working table: a safe cell's column and row, both counted from 1.
struct SafeCell {
  int32_t X = 0;
  int32_t Y = 0;
};

// The start routine of the thread that one hotkey press starts; its parameter is the id.
using HotkeyCallback = LPTHREAD_START_ROUTINE;

// One hotkey registration.
struct HotkeyRecord {
  HWND Window = nullptr;
  uint32_t Modifiers = 0;
  int32_t VirtualKey = 0;  // UNREGISTERED_KEY once replaced or unregistered
  int32_t Id = 0;          // also the record's position in the list, from 1
  HotkeyCallback Callback = nullptr;
};
