// The kit's message box and modal windows, in this process; another thread works the mouse
// and keys while this one, the UI thread, sits in the box's loop.
#include "platform/exui/message_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/runtime/wide_text.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

std::atomic<int> g_clicks{0};
void CountClick() { ++g_clicks; }

ControlTemplate CountingButton() {
  return {"按钮EX1", ControlKind::ButtonEx, 20, 40, 100, 30, "计数", CountClick};
}

// Wide enough that the centred box leaves its button uncovered.
const WindowTemplate Behind = {
    "后面的窗口", 700, 400, 0,
    {CountingButton(), {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70}}};

struct Child {
  HWND window;
  std::string text;
};

std::vector<Child> ChildrenOf(HWND window) {
  std::vector<Child> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back({child, AppDriver::Text(child)});
  }
  return children;
}

HWND FindBox(const std::string& title) {
  HWND box = nullptr;
  WaitFor([&] {
    box = FindWindowW(L"ZorvaneWindow", GbkToWide(title).c_str());
    return box != nullptr && IsWindowVisible(box);
  });
  return box;
}

HWND ChildWithText(HWND window, const std::string& text) {
  for (const Child& child : ChildrenOf(window)) {
    if (child.text == text) return child.window;
  }
  return nullptr;
}

TEST(KitMessageBox, ShowsTitleTextAndOkAndReturnsWhenClosed) {
  ASSERT_TRUE(LoadWindow(Behind, nullptr, false));
  HWND behind = GetWindowHandle(Behind);
  HWND counter = GetDlgItem(behind, ControlId(Behind, "按钮EX1"));

  for (const bool byEsc : {false, true}) {
    SCOPED_TRACE(byEsc ? "Esc" : "确定");
    g_clicks = 0;
    std::atomic<bool> sawDisabled{false};
    std::thread person([&] {
      HWND box = FindBox("提示");
      if (box == nullptr) return;
      sawDisabled = !IsWindowEnabled(behind);
      EXPECT_NE(ChildWithText(box, "未找到扫雷游戏进程!"), nullptr);
      HWND ok = ChildWithText(box, "确定");
      EXPECT_NE(ok, nullptr);
      // A click on the window behind does nothing while the box is open.
      AppDriver::Click(counter);
      if (byEsc) {
        SetForegroundWindow(box);
        AppDriver::PressKey(VK_ESCAPE);
      } else if (ok != nullptr) {
        AppDriver::Click(ok);
      }
    });
    EXPECT_EQ(exui_xinxikuangEX_qitamingling("未找到扫雷游戏进程!", 0, "提示"), 0);
    person.join();
    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(g_clicks, 0);
    EXPECT_EQ(FindWindowW(L"ZorvaneWindow", L"\x63D0\x793A"), nullptr);

    // Afterwards the window behind takes input again.
    EXPECT_TRUE(IsWindowEnabled(behind));
    AppDriver::Click(counter);
    EXPECT_TRUE(WaitFor([] { return g_clicks == 1; }));
  }
}

}  // namespace
