// Windows from templates in this process: the order of their first events, size changes,
// where the focus goes and a window's end by Esc.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/runtime/loaded_window.h"
#include "platform/runtime/program.h"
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

const WindowTemplate Focus = {"焦点",
                              300,
                              200,
                              0,
                              {{"框", ControlKind::EditboxEx, 8, 40, 200, 24, "x"},
                               {"甲", ControlKind::ButtonEx, 8, 72, 80, 30, "甲"},
                               {"标签", ControlKind::LabelEx, 96, 72, 80, 30, "标签"},
                               {"乙", ControlKind::SuperbuttonEx, 184, 72, 80, 30, "乙"},
                               {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70}}};

// Runs the run time's own message loop, as the program does, until the condition holds or the
// deadline passes.
bool RunUntil(const std::function<bool()>& condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > 10000) return false;
    ProcessEventsFor(10);
  }
  return true;
}

// The control of the window that holds the focus (an edit box's focus lies in the edit
// inside it), the window itself, or nullptr.
HWND Focused(HWND window) {
  HWND focus = GetFocus();
  while (focus != nullptr && focus != window && GetParent(focus) != window) {
    focus = GetParent(focus);
  }
  return focus;
}

// The window of a focus test, loaded before and gone after it.
class FocusWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadWindow(Focus, nullptr, false)); }
  void TearDown() override {
    UnloadWindow(Focus);
    RunUntil([] { return GetWindowHandle(Focus) == nullptr; });
  }
};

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

// As under the dialog manager: the focus of a control that is disabled goes on to the next one
// in Tab order (past labels and disabled controls, wrapping), and to the window itself when none
// is left, so that Esc still reaches the window. A control disabled without the focus takes
// nothing from the one that has it.
TEST_F(FocusWindow, DisablingTheFocusedControlPassesTheFocusOn) {
  HWND window = GetWindowHandle(Focus);
  auto control = [&](const char* name) { return AppDriver::Control(window, Focus, name); };

  SetFocus(control("框"));
  WriteProperty(Focus, "乙", Property::Disabled, 1);
  EXPECT_EQ(Focused(window), control("框"));
  WriteProperty(Focus, "乙", Property::Disabled, 0);

  SetFocus(control("甲"));
  struct Step {
    const char* disabled;
    HWND expected;
  };
  const Step steps[] = {{"甲", control("乙")}, {"乙", control("框")}, {"框", window}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.disabled);
    WriteProperty(Focus, step.disabled, Property::Disabled, 1);
    EXPECT_EQ(Focused(window), step.expected);
  }

  AppDriver::PressKey(VK_ESCAPE);
  EXPECT_TRUE(RunUntil([] { return GetWindowHandle(Focus) == nullptr; }));
}

// With nothing focused, keys reach the active window as system keys; Esc still closes it.
TEST_F(FocusWindow, EscClosesItWhenNothingHasTheFocus) {
  HWND window = GetWindowHandle(Focus);
  SetFocus(nullptr);
  ASSERT_EQ(GetActiveWindow(), window);
  ASSERT_EQ(GetFocus(), nullptr);

  AppDriver::PressKey(VK_ESCAPE);
  EXPECT_TRUE(RunUntil([] { return GetWindowHandle(Focus) == nullptr; }));
}

LONG g_accessViolations = 0;
LONG CALLBACK CountAccessViolation(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
    InterlockedIncrement(&g_accessViolations);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// A window of the run time's procedure that was handed no state is moved, sized and destroyed
// like any other. Counted as they happen: Wine swallows a fault inside a window procedure, and
// one there leaves the list of windows locked for good (so this test comes last).
TEST(WindowProcedure, AWindowWithoutItsStateComesAndGoes) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"StatelessWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  PVOID counter = AddVectoredExceptionHandler(1, CountAccessViolation);
  ASSERT_NE(counter, nullptr);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 100, 100,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  EXPECT_NE(window, nullptr);
  EXPECT_TRUE(SetWindowPos(window, nullptr, 10, 20, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(DestroyWindow(window));
  RemoveVectoredExceptionHandler(counter);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(g_accessViolations, 0);
}

}  // namespace
