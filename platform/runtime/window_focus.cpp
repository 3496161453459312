// The keyboard focus inside a loaded window: where it goes when the window is shown or
// activated, when Tab moves it and when its control is disabled; and Esc, which closes.
#include <algorithm>
#include <vector>

#include "platform/exui/kit.h"
#include "platform/runtime/loaded_window.h"
#include "platform/runtime/ui_thread.h"

namespace {

bool TakesFocus(LoadedWindow* loaded, size_t index) {
  HWND control = loaded->controls[index];
  return KitControlTakesFocus(loaded->layout->controls[index].kind) && IsWindowVisible(control) &&
         IsWindowEnabled(control);
}

std::vector<HWND> FocusOrder(LoadedWindow* loaded) {
  std::vector<HWND> order;
  for (size_t i = 0; i < loaded->controls.size(); ++i) {
    if (TakesFocus(loaded, i)) order.push_back(loaded->controls[i]);
  }
  return order;
}

// Where the focus goes from a control that cannot hold it: the next control in Tab order,
// wrapping, or the window itself when none is left.
HWND NextFocus(LoadedWindow* loaded, HWND from) {
  const size_t count = loaded->controls.size();
  const size_t at = static_cast<size_t>(
      std::find(loaded->controls.begin(), loaded->controls.end(), from) - loaded->controls.begin());
  for (size_t step = 1; step <= count; ++step) {
    const size_t index = (at + step) % count;
    if (TakesFocus(loaded, index)) return loaded->controls[index];
  }
  return loaded->window;
}

// The control (a direct child of the window) that holds the focus, or nullptr.
HWND FocusedControl(HWND window) {
  HWND focus = GetFocus();
  while (focus != nullptr && GetParent(focus) != window) focus = GetParent(focus);
  return focus;
}

void MoveFocus(LoadedWindow* loaded, bool backwards) {
  const std::vector<HWND> order = FocusOrder(loaded);
  if (order.empty()) return;
  const auto current = std::find(order.begin(), order.end(), FocusedControl(loaded->window));
  size_t next = 0;
  if (current == order.end()) {
    next = backwards ? order.size() - 1 : 0;
  } else {
    const size_t at = static_cast<size_t>(current - order.begin());
    next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  }
  SetFocus(order[next]);
}

}  // namespace

void FocusFirst(LoadedWindow* loaded) {
  const std::vector<HWND> order = FocusOrder(loaded);
  if (loaded->lastFocus != nullptr && IsWindow(loaded->lastFocus) &&
      std::find(order.begin(), order.end(), loaded->lastFocus) != order.end()) {
    SetFocus(loaded->lastFocus);
  } else if (!order.empty()) {
    SetFocus(order.front());
  } else {
    SetFocus(loaded->window);
  }
}

void RememberFocus(HWND window, LoadedWindow* loaded) {
  HWND focused = FocusedControl(window);
  if (focused != nullptr) loaded->lastFocus = focused;
}

// The system leaves the focus of a control it disables nowhere (or, disabled from another
// thread, on the control), where the keyboard reaches no window: as under the dialog manager,
// it goes on to the next control.
void PassFocusOn(LoadedWindow* loaded, HWND disabled) {
  HWND focus = GetFocus();
  const bool held = focus != nullptr ? focus == disabled || IsChild(disabled, focus)
                                     : GetActiveWindow() == loaded->window;
  if (held) {
    SetFocus(NextFocus(loaded, disabled));
  } else if (loaded->lastFocus == disabled) {
    loaded->lastFocus = NextFocus(loaded, disabled);
  }
}

bool TranslateWindowKeys(const MSG& msg) {
  // While nothing has the focus, keys come to the active window as system keys; only those
  // pressed without Alt are the window's.
  const bool key = msg.message == WM_KEYDOWN ||
                   (msg.message == WM_SYSKEYDOWN && (HIWORD(msg.lParam) & KF_ALTDOWN) == 0);
  if (!key || msg.hwnd == nullptr) return false;
  if (msg.wParam != VK_TAB && msg.wParam != VK_ESCAPE) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  LoadedWindow* loaded = Find(root);
  if (loaded == nullptr || !IsWindowEnabled(root)) return false;
  if (msg.wParam == VK_ESCAPE) {
    PostMessageW(root, WM_CLOSE, 0, 0);
    return true;
  }
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  MoveFocus(loaded, GetKeyState(VK_SHIFT) < 0);
  return true;
}
