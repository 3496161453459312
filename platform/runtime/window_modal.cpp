// Modal windows: the program's other windows take no input until the modal one has gone.
#include "platform/runtime/loaded_window.h"
#include "platform/runtime/ui_thread.h"

namespace {

BOOL CALLBACK DisableOther(HWND other, LPARAM parameter) {
  auto* loaded = reinterpret_cast<LoadedWindow*>(parameter);
  if (other != loaded->window && IsWindowEnabled(other) && IsWindowVisible(other)) {
    EnableWindow(other, FALSE);
    loaded->disabledByModal.push_back(other);
  }
  return TRUE;
}

}  // namespace

void EnableOthers(LoadedWindow* loaded) {
  for (HWND other : loaded->disabledByModal) {
    if (IsWindow(other)) EnableWindow(other, TRUE);
  }
  loaded->disabledByModal.clear();
}

void Close(HWND window, LoadedWindow* loaded) {
  // The others take input again before this one goes, so that activation returns to them.
  EnableOthers(loaded);
  DestroyWindow(window);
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
