// The program as a person meets it: start-up, the main window, its size lock and its end.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

const std::string kDefaults = "1005338\r\n1005334\r\n1005361\r\n1005194\r\n10\r\n0F\r\n100579C";
const std::string kSteps =
    "操作步骤:\r\n1.打开扫雷软件\r\n2.将扫雷进程填入\r\n3.点击一键扫雷\r\n4.完成后将鼠标移\r\n"
    "至扫雷软件第一个\r\n雷格的正中间按下\r\n热键进行需要的操\r\n作";

bool HasSize(HWND window, int width, int height) {
  const RECT rect = WindowRect(window);
  return rect.right - rect.left == width && rect.bottom - rect.top == height;
}

TEST(MainWindow, FreshStartFromAnotherFolder) {
  AppDriver app;
  TempFolder elsewhere;
  ASSERT_TRUE(app.Start(elsewhere.path()));

  const RECT rect = WindowRect(app.main());
  EXPECT_EQ(AppDriver::Text(app.main()), "Zorvane V1.1");
  EXPECT_EQ(rect.right - rect.left, 440);
  EXPECT_EQ(rect.bottom - rect.top, 338);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 440) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 338) / 2);
  const LONG style = GetWindowLongW(app.main(), GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

  EXPECT_EQ(app.Log(), std::string("***欢迎使用/+Zorvane+/***\r\n") + CREDIT_LINE);
  EXPECT_EQ(std::string(CREDIT_LINE).find("\r\n"), std::string::npos);
  EXPECT_EQ(AppDriver::Text(app.MainControl("编辑框EX1")), "winmine.exe");
  EXPECT_EQ(AppDriver::Text(app.MainControl("进度条EX1")), "0%");

  // The configuration lands in the program's own folder, not in the current one.
  EXPECT_TRUE(WaitFor([&] { return ReadWholeFile(app.folder().File("alink.ini")) == kDefaults; }));
  EXPECT_EQ(GetFileAttributesA(elsewhere.File("alink.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(MainWindow, EveryControlAtItsPlaceWithItsText) {
  struct Expected {
    const char* name;
    int left, top, width, height;
    std::string text;
  };
  const Expected controls[] = {
      {"编辑框EX1", 8, 40, 312, 24, "winmine.exe"},
      {"超级按钮EX1", 8, 72, 312, 64, "一键扫雷"},
      {"进度条EX1", 8, 144, 312, 40, "0%"},
      {"编辑框EX2", 8, 192, 312, 136, std::string("***欢迎使用/+Zorvane+/***\r\n") + CREDIT_LINE},
      {"标签EX1", 328, 40, 104, 144, kSteps},
      {"超级按钮EX2", 328, 192, 104, 40, "时间归零"},
      {"超级按钮EX3", 328, 240, 104, 40, "配置"},
      {"超级按钮EX4", 328, 288, 104, 40, "关于..."},
  };
  AppDriver app;
  ASSERT_TRUE(app.Start());
  const RECT window = WindowRect(app.main());
  for (const Expected& expected : controls) {
    SCOPED_TRACE(expected.name);
    HWND control = app.MainControl(expected.name);
    ASSERT_NE(control, nullptr);
    const RECT rect = WindowRect(control);
    EXPECT_EQ(rect.left - window.left, expected.left);
    EXPECT_EQ(rect.top - window.top, expected.top);
    EXPECT_EQ(rect.right - rect.left, expected.width);
    EXPECT_EQ(rect.bottom - rect.top, expected.height);
    EXPECT_EQ(AppDriver::Text(control), expected.text);
    EXPECT_TRUE(IsWindowVisible(control));
  }
  // The caption bar: across the top strip, above the topmost control.
  HWND part = app.MainControl("窗口EX1");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(AppDriver::Text(part), "Zorvane V1.1");
  EXPECT_LE(WindowRect(part).bottom - window.top, 40);
}

TEST(MainWindow, SizeChangesAreUndoneWithLeftAndTopKept) {
  AppDriver app;
  ASSERT_TRUE(app.Start());
  HWND main = app.main();

  // By another program: a bigger size at the same place, then a smaller one elsewhere.
  const RECT before = WindowRect(main);
  SetWindowPos(main, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitFor([&] { return HasSize(main, 440, 338); }));
  EXPECT_EQ(WindowRect(main).left, before.left);
  EXPECT_EQ(WindowRect(main).top, before.top);

  SetWindowPos(main, nullptr, 50, 60, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitFor([&] { return HasSize(main, 440, 338); }));
  EXPECT_EQ(WindowRect(main).left, 50);
  EXPECT_EQ(WindowRect(main).top, 60);

  // By hand: the frame's corner does not resize; the caption bar moves the window whole.
  RECT rect = WindowRect(main);
  AppDriver::Drag({rect.right - 2, rect.bottom - 2}, {80, 60});
  AppDriver::Drag({rect.left + 150, rect.top + 12}, {100, 70});
  EXPECT_TRUE(WaitFor([&] { return WindowRect(main).left == rect.left + 100; }));
  EXPECT_EQ(WindowRect(main).top, rect.top + 70);
  EXPECT_TRUE(HasSize(main, 440, 338));
}

TEST(MainWindow, EscAndTheCloseButtonEndTheProgramWithZero) {
  for (const bool byEsc : {true, false}) {
    SCOPED_TRACE(byEsc ? "Esc" : "close button");
    AppDriver app;
    ASSERT_TRUE(app.Start());
    HWND part = app.MainControl("窗口EX1");
    if (byEsc) {
      // The process-name box has the focus and leaves Esc to the window.
      AppDriver::Click(app.MainControl("编辑框EX1"));
      ASSERT_TRUE(WaitFor([&] { return app.FocusedControl() == app.MainControl("编辑框EX1"); }));
      AppDriver::PressKey(VK_ESCAPE);
    } else {
      const RECT bar = WindowRect(part);
      SetForegroundWindow(app.main());
      AppDriver::ClickAt({bar.right - 12, (bar.top + bar.bottom) / 2});
    }
    DWORD exitCode = 99;
    ASSERT_TRUE(app.WaitForExit(10000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    // The configuration stays on disk.
    EXPECT_EQ(ReadWholeFile(app.folder().File("alink.ini")), kDefaults);
  }
}

TEST(MainWindow, TabMovesTheFocusThroughBoxesAndButtons) {
  AppDriver app;
  ASSERT_TRUE(app.Start());
  AppDriver::Click(app.MainControl("编辑框EX1"));
  // A key goes to whichever control has the focus when it is sent.
  ASSERT_TRUE(WaitFor([&] { return app.FocusedControl() == app.MainControl("编辑框EX1"); }));
  const char* order[] = {"超级按钮EX1", "编辑框EX2", "超级按钮EX2", "超级按钮EX3",
                         "超级按钮EX4", "编辑框EX1"};
  for (const char* name : order) {
    SCOPED_TRACE(name);
    AppDriver::PressKey(VK_TAB);
    HWND expected = app.MainControl(name);
    ASSERT_TRUE(WaitFor([&] { return app.FocusedControl() == expected; }));
  }
}

}  // namespace
