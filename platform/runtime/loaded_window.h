// The run time's record of each window it has built from a template, shared by the parts
// behind window.h: the list of windows, the window procedure, building, focus and keys,
// modal windows.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/runtime/window_template.h"

// A control's child-window id: this plus its position in the template.
constexpr int kFirstControlId = 100;
// Posted by UnloadWindow: the window closes as on WM_CLOSE.
constexpr UINT kUnloadMessage = WM_APP + 2;

struct LoadedWindow {
  const WindowTemplate* layout = nullptr;
  HWND window = nullptr;
  std::vector<HWND> controls;  // in template order; nullptr never stays (building fails)
  bool built = false;          // events are raised only from here on
  bool startup = false;
  bool destroyed = false;
  std::vector<HWND> disabledByModal;
  HWND lastFocus = nullptr;
  // The window's own icons (not shared, unlike its class's icon): they go with the last
  // reference, after the window that shows them.
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  ~LoadedWindow() {
    if (bigIcon != nullptr) DestroyIcon(bigIcon);
    if (smallIcon != nullptr) DestroyIcon(smallIcon);
  }
};

// window_list.cpp: the loaded windows, which the list owns. Changed on the UI thread only;
// looked up from any thread.
void Remember(const std::shared_ptr<LoadedWindow>& loaded);
// Takes a destroyed window out of the list.
void Forget(LoadedWindow* loaded);
// The loaded window of the template, or of the handle; nullptr when there is none.
std::shared_ptr<LoadedWindow> Find(const WindowTemplate& layout);
LoadedWindow* Find(HWND window);

// window_proc.cpp
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the template's handler once the window is built, unless the program is ending.
void Raise(LoadedWindow* loaded, EventHandler handler);

// window_build.cpp: shows the window in front, with the focus on its first control.
void Show(const std::shared_ptr<LoadedWindow>& loaded);

// window_focus.cpp
// Gives the focus to the control that had it last, else to the first in Tab order, else to
// the window itself.
void FocusFirst(LoadedWindow* loaded);
// Notes the control that has the focus as the window goes inactive.
void RememberFocus(HWND window, LoadedWindow* loaded);
// Moves the focus off a control that has just been disabled.
void PassFocusOn(LoadedWindow* loaded, HWND disabled);

// window_modal.cpp
// Shows the window and runs its messages until it has gone; the program's other windows take
// no input meanwhile.
void RunModal(const std::shared_ptr<LoadedWindow>& loaded, HWND owner);
// Gives back the input that a modal window took from the others.
void EnableOthers(LoadedWindow* loaded);
// Destroys the window, the others taking input again first.
void Close(HWND window, LoadedWindow* loaded);
