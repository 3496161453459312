// The program's exit routine against a real hooked window and a real system-wide hotkey.
#include <gtest/gtest.h>

#include "app/config.h"
#include "app/main_window.h"
#include "hotkeys/hotkey_class.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI NoAction(LPVOID) { return 0; }

HWND CreatePlainWindow() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = PlainProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ProgramExitTest";
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, L"ProgramExitTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST(ProgramExit, DestroysTheHotkeysBeforeFreeingTheirList) {
  constexpr UINT kModifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
  HWND window = CreatePlainWindow();
  ASSERT_NE(window, nullptr);
  const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);

  InitGlobals();
  ASSERT_NE(g_hotkeys, nullptr);
  g_config.TimerAddress = "100579C";
  ASSERT_EQ(g_hotkeys->Register(window, kModifiers, VK_F9, NoAction), 1);
  ASSERT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), original);

  OnProgramExit();

  // The window has its own procedure back and the combination is free again.
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
  EXPECT_TRUE(RegisterHotKey(window, 77, kModifiers, VK_F9));
  UnregisterHotKey(window, 77);
  EXPECT_EQ(g_hotkeys, nullptr);
  EXPECT_EQ(g_config.TimerAddress, "");
  DestroyWindow(window);
}

}  // namespace
