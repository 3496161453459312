// The hotkey class: system-wide hotkeys for a window, each press running its callback on a
// thread of its own. All objects share one state; every operation runs on the UI thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "common/types.h"

constexpr int32_t UNREGISTERED_KEY = -1;

class 热键类 {
 public:
  // Creating an object runs nothing; it only gives the object its table of operations.
  // Deleting one only releases its storage: Destroy is what ends the registrations.
  virtual ~热键类() = default;

  // The operations in their slot order.
  // Unregisters every hotkey of every object and restores the hooked window's procedure.
  virtual void Destroy();
  // A new object; there is no state of its own to copy.
  virtual 热键类* Copy();
  // Registers the combination for the window, replacing any earlier registration of the same
  // combination made through this class. The new id (1, 2, ...), or 0 when Windows refused it.
  // Omitted modifiers are 0. The first successful registration hooks its window.
  virtual int32_t Register(HWND window, std::optional<uint32_t> modifiers, int32_t virtualKey,
                           HotkeyCallback callback);
  // Marks the record with that id replaced and returns what UnregisterHotKey(window, id) did.
  virtual int32_t Unregister(HWND window, int32_t id);
  // Unregisters every record, empties the list, restarts ids at 1 and puts the hooked
  // window's earlier procedure back.
  virtual void UnregisterAll();

 private:
  void OnDestroy();
};

// Makes the list empty; once at start-up, before any other operation of the class.
void InitHotkeyList();
// Frees every record and the list; once at exit, after Destroy.
void FreeHotkeyList();

// The procedure installed on the hooked window: starts the callback of a known hotkey id on a
// new thread, then hands every message on to the earlier procedure and returns its result.
LRESULT HotkeyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK HotkeyWndProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The shared state. Record i of the list (counted from 1) has Id i.
extern std::vector<HotkeyRecord> g_hotkeyList;
extern int32_t g_lastHotkeyId;
extern HWND g_hookedWindow;
extern WNDPROC g_previousWndProc;

// The Win32 calls whose sequence the class fixes; the real functions by default, replaced by
// recording fakes in tests.
struct HotkeyApi {
  BOOL(WINAPI* registerHotKey)(HWND window, int id, UINT modifiers, UINT virtualKey);
  BOOL(WINAPI* unregisterHotKey)(HWND window, int id);
  LONG_PTR(WINAPI* setWindowLongPtr)(HWND window, int index, LONG_PTR value);
  LRESULT(WINAPI* callWindowProc)(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam);
  HANDLE(WINAPI* createThread)(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                               LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                               LPDWORD threadId);
  BOOL(WINAPI* closeHandle)(HANDLE handle);
};
extern HotkeyApi g_hotkeyApi;
