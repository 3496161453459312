// The hotkey class against real Windows: a real window, a system-wide F1 and real key presses.
#include "hotkeys/hotkey_class.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// A hotkey registered straight with Windows, not through the class: once its WM_HOTKEY has
// arrived, every key pressed before it has been handled.
constexpr int kMarkerId = 0x5000;
constexpr UINT kMarkerKey = VK_F9;

std::vector<WPARAM> g_ownHotkeys;  // WM_HOTKEY ids the window's own procedure received
std::atomic<int> g_callbacks{0};
std::atomic<DWORD> g_callbackThread{0};
std::atomic<uintptr_t> g_callbackParameter{0};

LRESULT CALLBACK OwnWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    g_ownHotkeys.push_back(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI RecordingCallback(LPVOID parameter) {
  g_callbackThread = GetCurrentThreadId();
  g_callbackParameter = reinterpret_cast<uintptr_t>(parameter);
  ++g_callbacks;
  return 0;
}

void PressKey(WORD key) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}

bool OwnProcReceived(WPARAM id) {
  for (WPARAM got : g_ownHotkeys) {
    if (got == id) return true;
  }
  return false;
}

// Dispatches this thread's messages until the condition holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& condition) {
  return WaitFor([&] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return condition();
  });
}

// Presses the key, then the marker key, and dispatches until the marker's WM_HOTKEY arrives.
bool PressAndSettle(WORD key) {
  g_ownHotkeys.clear();
  PressKey(key);
  PressKey(kMarkerKey);
  return PumpUntil([] { return OwnProcReceived(kMarkerId); });
}

class RealHotkey : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZorvaneHotkeyTestWindow";
    RegisterClassA(&wc);
    window_ = CreateWindowA(wc.lpszClassName, "hotkey test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                            100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(RegisterHotKey(window_, kMarkerId, 0, kMarkerKey));
    InitHotkeyList();
  }
  void TearDown() override {
    UnregisterHotKey(window_, kMarkerId);
    DestroyWindow(window_);
    FreeHotkeyList();
  }
  HWND window_ = nullptr;
};

TEST_F(RealHotkey, PressRunsCallbackOnItsOwnThreadUntilDestroyed) {
  热键类* hotkeys = new 热键类();
  const LONG_PTR ownProc = GetWindowLongPtrA(window_, GWLP_WNDPROC);

  ASSERT_EQ(hotkeys->Register(window_, std::nullopt, VK_F1, RecordingCallback), 1);
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(&HotkeyWndProcThunk));
  // Windows holds F1 for us now: nobody else gets it.
  EXPECT_FALSE(RegisterHotKey(nullptr, 0x5001, 0, VK_F1));

  ASSERT_TRUE(PressAndSettle(VK_F1));
  EXPECT_TRUE(OwnProcReceived(1)) << "the window's own procedure still sees the press";
  ASSERT_TRUE(WaitFor([] { return g_callbacks == 1; }));
  EXPECT_NE(g_callbackThread.load(), GetCurrentThreadId());
  EXPECT_EQ(g_callbackParameter.load(), 1u);

  // Another process may post any id: no record, nothing started, the message passed on.
  g_ownHotkeys.clear();
  for (WPARAM bogus : {WPARAM(0), WPARAM(2), WPARAM(77), static_cast<WPARAM>(-1)}) {
    ASSERT_TRUE(PostMessageA(window_, WM_HOTKEY, bogus, 0));
  }
  ASSERT_TRUE(PostMessageA(window_, WM_HOTKEY, kMarkerId, 0));
  ASSERT_TRUE(PumpUntil([] { return OwnProcReceived(kMarkerId); }));
  EXPECT_EQ(g_ownHotkeys,
            (std::vector<WPARAM>{0, 2, 77, static_cast<WPARAM>(-1), kMarkerId}));
  // A second real press proves the class still works and that the bogus ids started nothing.
  ASSERT_TRUE(PressAndSettle(VK_F1));
  ASSERT_TRUE(WaitFor([] { return g_callbacks >= 2; }));
  EXPECT_EQ(g_callbacks.load(), 2);

  hotkeys->Destroy();
  delete hotkeys;
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), ownProc);
  ASSERT_TRUE(PressAndSettle(VK_F1));
  EXPECT_FALSE(OwnProcReceived(1));
  EXPECT_EQ(g_callbacks.load(), 2);
  // F1 is free again system-wide.
  EXPECT_TRUE(RegisterHotKey(nullptr, 0x5001, 0, VK_F1));
  UnregisterHotKey(nullptr, 0x5001);
}

}  // namespace
