// The hotkey class: system-wide hotkeys for a window, each press running its callback on a
// thread of its own. All objects share one state.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "common/types.h"

constexpr int32_t UNREGISTERED_KEY = -1;

class 热键类 {
 public:
  // The operations in their slot order.
  virtual void Destroy();
  virtual 热键类* Copy();
  // The new hotkey's id, or 0 when Windows refused it. Omitted modifiers are 0.
  virtual int32_t Register(HWND window, std::optional<uint32_t> modifiers, int32_t virtualKey,
                           HotkeyCallback callback);
  virtual int32_t Unregister(HWND window, int32_t id);
  virtual void UnregisterAll();

 protected:
  virtual ~热键类() = default;
};

void InitHotkeyList();
void FreeHotkeyList();
