// Building windows from templates: the window class, the window with its icons and controls,
// its first events, showing it; and the public ways to load one.
#include "platform/exui/kit.h"
#include "platform/runtime/loaded_window.h"
#include "platform/runtime/program.h"
#include "platform/runtime/resource_ids.h"
#include "platform/runtime/ui_thread.h"
#include "platform/runtime/wide_text.h"
#include "platform/runtime/window.h"

namespace {

const wchar_t kWindowClass[] = L"ZorvaneWindow";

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

// The window's own icons in both sizes, from the icon resource.
void SetIcons(LoadedWindow* loaded, int iconId) {
  HICON bigIcon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 32, 32, 0));
  HICON smallIcon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, 0));
  loaded->bigIcon = bigIcon;
  loaded->smallIcon = smallIcon;
  if (bigIcon != nullptr) {
    SendMessageW(loaded->window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  }
  if (smallIcon != nullptr) {
    SendMessageW(loaded->window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  }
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
  HWND window = CreateWindowExW(
      exStyle, kWindowClass, caption.c_str(), WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN, left, top,
      layout.width, layout.height, owner, nullptr, GetModuleHandleW(nullptr), loaded.get());
  if (window == nullptr) return nullptr;
  loaded->window = window;
  Remember(loaded);
  const int iconId = layout.iconResource != 0 ? layout.iconResource : PROGRAM_ICON;
  SetIcons(loaded.get(), iconId);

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

}  // namespace

void Show(const std::shared_ptr<LoadedWindow>& loaded) {
  if (loaded->destroyed) return;
  ShowWindow(loaded->window, SW_SHOWNORMAL);
  SetForegroundWindow(loaded->window);
  FocusFirst(loaded.get());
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
    bool result = false;
    RunOnUiThread([&] { result = LoadWindow(window, parent, modal); });
    return result;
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
