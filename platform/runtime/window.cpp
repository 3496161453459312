#include "platform/runtime/window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/runtime/program.h"
#include "platform/runtime/resource_ids.h"
#include "platform/runtime/ui_thread.h"
#include "platform/runtime/wide_text.h"

namespace {

const wchar_t kWindowClass[] = L"ZorvaneWindow";
constexpr UINT kUnloadMessage = WM_APP + 2;
constexpr int kFirstControlId = 100;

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

// Touched on the UI thread only, except for the lookup of handles under the lock.
std::mutex g_windowsLock;
std::vector<std::shared_ptr<LoadedWindow>> g_windows;

std::shared_ptr<LoadedWindow> Find(const WindowTemplate& layout) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  for (const auto& loaded : g_windows) {
    if (loaded->layout == &layout && !loaded->destroyed) return loaded;
  }
  return nullptr;
}

// Takes a destroyed window out of the list.
void Forget(LoadedWindow* loaded) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  loaded->destroyed = true;
  loaded->window = nullptr;
  g_windows.erase(std::remove_if(g_windows.begin(), g_windows.end(),
                                 [loaded](const std::shared_ptr<LoadedWindow>& entry) {
                                   return entry.get() == loaded;
                                 }),
                  g_windows.end());
}

void Raise(LoadedWindow* loaded, EventHandler handler) {
  if (handler == nullptr || loaded == nullptr || !loaded->built || ProgramIsEnding()) return;
  handler();
}

int IndexOf(const WindowTemplate& layout, const char* control) {
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    if (std::string(layout.controls[i].name) == control) return static_cast<int>(i);
  }
  return -1;
}

HWND Target(const WindowTemplate& layout, const char* control) {
  const auto loaded = Find(layout);
  if (loaded == nullptr) return nullptr;
  if (control == nullptr) return loaded->window;
  const int index = IndexOf(layout, control);
  if (index < 0 || static_cast<size_t>(index) >= loaded->controls.size()) return nullptr;
  return loaded->controls[static_cast<size_t>(index)];
}

// Gives back the input that a modal window took from the others.
void EnableOthers(LoadedWindow* loaded) {
  for (HWND other : loaded->disabledByModal) {
    if (IsWindow(other)) EnableWindow(other, TRUE);
  }
  loaded->disabledByModal.clear();
}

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

// The control (a direct child of the window) that holds the focus, or nullptr.
HWND FocusedControl(HWND window) {
  HWND focus = GetFocus();
  while (focus != nullptr && GetParent(focus) != window) focus = GetParent(focus);
  return focus;
}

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

// Any process can post a click; a disabled control, or one of a window that a modal window
// has disabled, takes none.
bool TakesInput(HWND window, HWND control) {
  return control != nullptr && IsWindowEnabled(control) && IsWindowEnabled(window);
}

void Close(HWND window, LoadedWindow* loaded) {
  // The others take input again before this one goes, so that activation returns to them.
  EnableOthers(loaded);
  DestroyWindow(window);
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
    HWND focused = FocusedControl(window);
    if (focused != nullptr) loaded->lastFocus = focused;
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

// The window's state is the LoadedWindow passed to CreateWindowExW; the list of windows owns it.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LoadedWindow* loaded = StateOf<LoadedWindow>(window);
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

void RegisterWindowClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(PROGRAM_ICON));
  windowClass.lpszClassName = kWindowClass;
  registered = RegisterClassExW(&windowClass) != 0;
}

// Builds the window and its controls, raising no event; nullptr when anything fails.
std::shared_ptr<LoadedWindow> Build(const WindowTemplate& layout, HWND owner, bool startup) {
  RegisterWindowClass();
  auto loaded = std::make_shared<LoadedWindow>();
  loaded->layout = &layout;
  loaded->startup = startup;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - layout.width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - layout.height) / 2;
  const std::wstring caption = GbkToWide(layout.caption != nullptr ? layout.caption : "");
  // A popup whose whole area the kit draws: its own caption bar, no system frame, so the
  // template's places are measured from the window's top-left corner.
  const DWORD exStyle = owner == nullptr ? WS_EX_APPWINDOW : 0;
  HWND window = CreateWindowExW(exStyle, kWindowClass, caption.c_str(),
                                WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN, left, top, layout.width,
                                layout.height, owner, nullptr, GetModuleHandleW(nullptr),
                                loaded.get());
  if (window == nullptr) return nullptr;
  loaded->window = window;
  {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    g_windows.push_back(loaded);
  }
  const int iconId = layout.iconResource != 0 ? layout.iconResource : PROGRAM_ICON;
  HICON bigIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                                MAKEINTRESOURCEW(iconId), IMAGE_ICON, 32, 32, 0));
  HICON smallIcon = static_cast<HICON>(LoadImageW(
      GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, 0));
  loaded->bigIcon = bigIcon;
  loaded->smallIcon = smallIcon;
  if (bigIcon != nullptr) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  if (smallIcon != nullptr) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));

  const int captionHeight = KitCaptionHeight(layout);
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    HWND control = CreateKitControl(window, layout.controls[i],
                                    kFirstControlId + static_cast<int>(i), captionHeight, iconId);
    if (control == nullptr) {
      DestroyWindow(window);
      return nullptr;
    }
    loaded->controls.push_back(control);
  }
  // The caption bar lies under every other control that reaches into it.
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    if (layout.controls[i].kind == ControlKind::WindowEx) {
      SetWindowPos(loaded->controls[i], HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  return loaded;
}

// Created, then position changed, then size changed, each only while the window exists.
void RaiseFirstEvents(const std::shared_ptr<LoadedWindow>& loaded) {
  loaded->built = true;
  Raise(loaded.get(), loaded->layout->onCreated);
  if (loaded->destroyed) return;
  Raise(loaded.get(), loaded->layout->onPositionChanged);
  if (loaded->destroyed) return;
  Raise(loaded.get(), loaded->layout->onSizeChanged);
}

void Show(const std::shared_ptr<LoadedWindow>& loaded) {
  if (loaded->destroyed) return;
  ShowWindow(loaded->window, SW_SHOWNORMAL);
  SetForegroundWindow(loaded->window);
  FocusFirst(loaded.get());
}

BOOL CALLBACK DisableOther(HWND other, LPARAM parameter) {
  auto* loaded = reinterpret_cast<LoadedWindow*>(parameter);
  if (other != loaded->window && IsWindowEnabled(other) && IsWindowVisible(other)) {
    EnableWindow(other, FALSE);
    loaded->disabledByModal.push_back(other);
  }
  return TRUE;
}

void RunModal(const std::shared_ptr<LoadedWindow>& loaded, HWND owner) {
  if (loaded->destroyed) return;
  EnumThreadWindows(GetCurrentThreadId(), DisableOther, reinterpret_cast<LPARAM>(loaded.get()));
  Show(loaded);
  MSG msg;
  while (!loaded->destroyed) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop further up
      if (!loaded->destroyed) Close(loaded->window, loaded.get());
      break;
    }
    if (got < 0) break;
    DispatchUiMessage(msg);
  }
  EnableOthers(loaded.get());
  if (owner != nullptr && IsWindow(owner)) SetForegroundWindow(owner);
}

template <typename Result>
Result OnUiThread(const std::function<Result()>& operation) {
  Result result{};
  RunOnUiThread([&] { result = operation(); });
  return result;
}

}  // namespace

bool TranslateWindowKeys(const MSG& msg) {
  // While nothing has the focus, keys come to the active window as system keys; only those
  // pressed without Alt are the window's.
  const bool key = msg.message == WM_KEYDOWN ||
                   (msg.message == WM_SYSKEYDOWN && (HIWORD(msg.lParam) & KF_ALTDOWN) == 0);
  if (!key || msg.hwnd == nullptr) return false;
  if (msg.wParam != VK_TAB && msg.wParam != VK_ESCAPE) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  LoadedWindow* loaded = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    for (const auto& entry : g_windows) {
      if (entry->window == root) loaded = entry.get();
    }
  }
  if (loaded == nullptr || !IsWindowEnabled(root)) return false;
  if (msg.wParam == VK_ESCAPE) {
    PostMessageW(root, WM_CLOSE, 0, 0);
    return true;
  }
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  MoveFocus(loaded, GetKeyState(VK_SHIFT) < 0);
  return true;
}

void LoadStartupWindow(const WindowTemplate& window) {
  BindUiThread();
  const auto loaded = Build(window, nullptr, true);
  if (loaded == nullptr) FatalRuntimeError(0, "载入启动窗口失败");
  RaiseFirstEvents(loaded);
  Show(loaded);
}

bool LoadWindow(const WindowTemplate& window, const WindowTemplate* parent, bool modal) {
  if (!IsUiThread()) {
    return OnUiThread<bool>([&] { return LoadWindow(window, parent, modal); });
  }
  BindUiThread();
  if (Find(window) != nullptr) return false;  // one window per template
  HWND owner = parent != nullptr ? GetWindowHandle(*parent) : nullptr;
  if (owner == nullptr && modal) owner = GetActiveWindow();
  const auto loaded = Build(window, owner, false);
  if (loaded == nullptr) return false;
  RaiseFirstEvents(loaded);
  if (modal) {
    RunModal(loaded, owner);
  } else {
    Show(loaded);
  }
  return true;
}

void UnloadWindow(const WindowTemplate& window) {
  const auto loaded = Find(window);
  if (loaded != nullptr) PostMessageW(loaded->window, kUnloadMessage, 0, 0);
}

HWND GetWindowHandle(const WindowTemplate& window) {
  const auto loaded = Find(window);
  return loaded != nullptr ? loaded->window : nullptr;
}

int ControlId(const WindowTemplate& window, const char* control) {
  const int index = IndexOf(window, control);
  return index < 0 ? 0 : kFirstControlId + index;
}

int32_t ReadProperty(const WindowTemplate& window, const char* control, Property property) {
  return OnUiThread<int32_t>([&]() -> int32_t {
    HWND target = Target(window, control);
    if (target == nullptr) return 0;
    RECT rect;
    switch (property) {
      case Property::Disabled:
        return IsWindowEnabled(target) ? 0 : 1;
      case Property::Width:
        GetWindowRect(target, &rect);
        return rect.right - rect.left;
      case Property::Height:
        GetWindowRect(target, &rect);
        return rect.bottom - rect.top;
      case Property::Position:
        return static_cast<int32_t>(SendMessageW(target, EXM_GETPOSITION, 0, 0));
      case Property::Maximum:
        return static_cast<int32_t>(SendMessageW(target, EXM_GETMAXIMUM, 0, 0));
      case Property::BackgroundColour:
        return static_cast<int32_t>(SendMessageW(target, EXM_GETBACKCOLOUR, 0, 0));
      case Property::Content:
        return 0;
    }
    return 0;
  });
}

std::string ReadTextProperty(const WindowTemplate& window, const char* control,
                             Property property) {
  return OnUiThread<std::string>([&]() -> std::string {
    HWND target = Target(window, control);
    if (target == nullptr || property != Property::Content) return {};
    const LRESULT length = SendMessageW(target, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(target, WM_GETTEXT, text.size(),
                                     reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    return WideToGbk(text);
  });
}

void WriteProperty(const WindowTemplate& window, const char* control, Property property,
                   int32_t value) {
  RunOnUiThread([&] {
    HWND target = Target(window, control);
    if (target == nullptr) return;
    RECT rect;
    GetWindowRect(target, &rect);
    const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    const WPARAM number = static_cast<WPARAM>(static_cast<intptr_t>(value));
    switch (property) {
      case Property::Disabled:
        EnableWindow(target, value == 0);
        break;
      case Property::Width:
        SetWindowPos(target, nullptr, 0, 0, value, rect.bottom - rect.top, keep);
        break;
      case Property::Height:
        SetWindowPos(target, nullptr, 0, 0, rect.right - rect.left, value, keep);
        break;
      case Property::Position:
        SendMessageW(target, EXM_SETPOSITION, number, 0);
        break;
      case Property::Maximum:
        SendMessageW(target, EXM_SETMAXIMUM, number, 0);
        break;
      case Property::BackgroundColour:
        SendMessageW(target, EXM_SETBACKCOLOUR, static_cast<WPARAM>(static_cast<uint32_t>(value)), 0);
        break;
      case Property::Content:
        break;
    }
  });
}

void WriteProperty(const WindowTemplate& window, const char* control, Property property,
                   const std::string& value) {
  RunOnUiThread([&] {
    HWND target = Target(window, control);
    if (target == nullptr || property != Property::Content) return;
    SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(GbkToWide(value).c_str()));
  });
}
