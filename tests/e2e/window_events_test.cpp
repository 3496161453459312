// Windows from templates in this process: the order of their first events, size changes and
// a modal window's end by Esc.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/runtime/window.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

std::string g_events;
void OnCreated() { g_events += "created;"; }
void OnMoved() { g_events += "moved;"; }
void OnSized() { g_events += "sized;"; }
void OnDestroying() { g_events += "destroying;"; }

const WindowTemplate Recorded = {"事件",
                                 300,
                                 200,
                                 0,
                                 {{"编辑框EX1", ControlKind::EditboxEx, 8, 40, 200, 24, "x"},
                                  {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70}},
                                 OnCreated,
                                 OnMoved,
                                 OnSized,
                                 OnDestroying};

TEST(TemplateWindow, FirstEventsComeInOrderAfterTheBuildAndSizeWritesRaiseSizeChanged) {
  g_events.clear();
  ASSERT_TRUE(LoadWindow(Recorded, nullptr, false));
  EXPECT_EQ(g_events.substr(0, std::string("created;moved;sized;").size()), "created;moved;sized;");

  g_events.clear();
  WriteProperty(Recorded, nullptr, Property::Width, 320);
  EXPECT_EQ(g_events, "sized;");
  EXPECT_EQ(ReadProperty(Recorded, nullptr, Property::Width), 320);
  EXPECT_EQ(ReadProperty(Recorded, nullptr, Property::Height), 200);

  g_events.clear();
  UnloadWindow(Recorded);
  EXPECT_TRUE(WaitFor([] { return GetWindowHandle(Recorded) == nullptr; }));
  EXPECT_EQ(g_events, "destroying;");
}

TEST(TemplateWindow, EscEndsAModalWindowAndItsLoad) {
  g_events.clear();
  std::thread person([] {
    HWND window = nullptr;
    WaitFor(
        [&] { return (window = GetWindowHandle(Recorded)) != nullptr && IsWindowVisible(window); });
    // The edit box has the focus and leaves Esc to the window.
    AppDriver::Click(AppDriver::Control(window, Recorded, "编辑框EX1"));
    AppDriver::PressKey(VK_ESCAPE);
  });
  EXPECT_TRUE(LoadWindow(Recorded, nullptr, true));
  person.join();
  EXPECT_EQ(GetWindowHandle(Recorded), nullptr);
  EXPECT_NE(g_events.find("destroying;"), std::string::npos);
}

}  // namespace
