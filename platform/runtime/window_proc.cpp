// The window procedure of every loaded window: paint, the controls' notifications, the
// template's events, activation and the focus, closing.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/runtime/loaded_window.h"
#include "platform/runtime/ui_thread.h"

namespace {

// Any process can post a click; a disabled control, or one of a window that a modal window
// has disabled, takes none.
bool TakesInput(HWND window, HWND control) {
  return control != nullptr && IsWindowEnabled(control) && IsWindowEnabled(window);
}

// The state that Build hands to CreateWindowExW.
LoadedWindow* StateFromCreate(LPARAM lParam) {
  return static_cast<LoadedWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
}

// The kit draws the window's own area: its background and frame.
LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  PaintKitWindow(window, dc);
  EndPaint(window, &paint);
  return 0;
}

// The controls tell of clicks, which raise the template's handlers, and of being disabled,
// which moves the focus on.
LRESULT OnCommand(HWND window, LoadedWindow* loaded, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(LOWORD(wParam)) - kFirstControlId;
  if (lParam == 0 || index < 0 || static_cast<size_t>(index) >= loaded->controls.size()) return 0;
  HWND control = loaded->controls[static_cast<size_t>(index)];
  if (HIWORD(wParam) == BN_CLICKED && TakesInput(window, control)) {
    Raise(loaded, loaded->layout->controls[static_cast<size_t>(index)].onClick);
  } else if (HIWORD(wParam) == EXN_DISABLED && reinterpret_cast<HWND>(lParam) == control &&
             !IsWindowEnabled(control)) {
    PassFocusOn(loaded, control);
  }
  return 0;
}

// The caption bar shows the window's caption.
LRESULT OnSetText(HWND window, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcW(window, WM_SETTEXT, wParam, lParam);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  return result;
}

// The template hears of every move and size change once the window is built.
LRESULT OnEvent(LoadedWindow* loaded, EventHandler handler) {
  Raise(loaded, handler);
  return 0;
}

// The focus goes back to where it was when the window was last active.
LRESULT OnActivate(HWND window, LoadedWindow* loaded, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    RememberFocus(window, loaded);
  } else if (loaded->built) {
    FocusFirst(loaded);
  }
  return 0;
}

// The window itself operates nothing: its focus goes to a control.
LRESULT OnSetFocus(LoadedWindow* loaded) {
  if (loaded->built) FocusFirst(loaded);
  return 0;
}

// Esc, the close button and UnloadWindow end the window without asking.
LRESULT OnClose(HWND window, LoadedWindow* loaded) {
  Close(window, loaded);
  return 0;
}

// The template's last event; the start-up window's end is the program's.
LRESULT OnDestroy(LoadedWindow* loaded) {
  EnableOthers(loaded);
  Raise(loaded, loaded->layout->onDestroying);
  if (loaded->startup && !ProgramIsEnding()) PostQuitMessage(0);
  return 0;
}

// The template may be loaded again once its window has gone.
void OnNcDestroy(HWND window, LoadedWindow* loaded) {
  Forget(loaded);
  AttachState<LoadedWindow>(window, nullptr);
}

}  // namespace

void Raise(LoadedWindow* loaded, EventHandler handler) {
  if (handler == nullptr || loaded == nullptr || !loaded->built || ProgramIsEnding()) return;
  handler();
}

// The window's state is the LoadedWindow passed to CreateWindowExW; the list of windows owns it.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LoadedWindow* loaded = StateOf<LoadedWindow>(window);
  // Before WM_NCCREATE and after WM_NCDESTROY there is no state to act on.
  if (loaded == nullptr && message != WM_NCCREATE) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_NCCREATE: AttachState(window, StateFromCreate(lParam)); break;
    case WM_NCDESTROY: OnNcDestroy(window, loaded); break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(window);
    case WM_COMMAND: return OnCommand(window, loaded, wParam, lParam);
    case WM_SETTEXT: return OnSetText(window, wParam, lParam);
    case WM_MOVE: return OnEvent(loaded, loaded->layout->onPositionChanged);
    case WM_SIZE: return OnEvent(loaded, loaded->layout->onSizeChanged);
    case WM_ACTIVATE: return OnActivate(window, loaded, wParam);
    case WM_SETFOCUS: return OnSetFocus(loaded);
    case WM_CLOSE:
    case kUnloadMessage: return OnClose(window, loaded);
    case WM_DESTROY: return OnDestroy(loaded);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
