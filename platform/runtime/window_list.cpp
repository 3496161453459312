// The list of loaded windows and the lookups by template, handle and control name.
#include <algorithm>
#include <mutex>
#include <string>

#include "platform/runtime/loaded_window.h"
#include "platform/runtime/window.h"

namespace {

// Touched on the UI thread only, except for the lookup of handles under the lock.
std::mutex g_windowsLock;
// Owns each loaded window's state; Forget removes the entry, after which only callers still
// holding a shared_ptr keep it alive.
std::vector<std::shared_ptr<LoadedWindow>> g_windows;

int IndexOf(const WindowTemplate& layout, const char* control) {
  for (size_t i = 0; i < layout.controls.size(); ++i) {
    if (std::string(layout.controls[i].name) == control) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void Remember(const std::shared_ptr<LoadedWindow>& loaded) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  g_windows.push_back(loaded);
}

// Sets destroyed and clears the handle under the lock before dropping the list's reference, so
// anyone still holding the state from Find sees it gone.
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

// The template is matched by address, not contents, and windows marked destroyed are skipped.
std::shared_ptr<LoadedWindow> Find(const WindowTemplate& layout) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  for (const auto& loaded : g_windows) {
    if (loaded->layout == &layout && !loaded->destroyed) return loaded;
  }
  return nullptr;
}

// Scans without stopping, so when several entries hold the handle the last one wins.
LoadedWindow* Find(HWND window) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  LoadedWindow* loaded = nullptr;
  for (const auto& entry : g_windows) {
    if (entry->window == window) loaded = entry.get();
  }
  return loaded;
}

// Posted, so the close runs later from the window's message queue.
void UnloadWindow(const WindowTemplate& window) {
  const auto loaded = Find(window);
  if (loaded != nullptr) PostMessageW(loaded->window, kUnloadMessage, 0, 0);
}

HWND GetWindowHandle(const WindowTemplate& window) {
  const auto loaded = Find(window);
  return loaded != nullptr ? loaded->window : nullptr;
}

// Ids follow template order from kFirstControlId, so the third control gets kFirstControlId + 2; 0
// means no such name.
int ControlId(const WindowTemplate& window, const char* control) {
  const int index = IndexOf(window, control);
  return index < 0 ? 0 : kFirstControlId + index;
}
