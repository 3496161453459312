// The activity log and the property marshalling against the real main window, loaded in
// this process.
#include "app/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "hotkeys/hotkey_class.h"
#include "platform/runtime/text.h"
#include "tests/support/test_support.h"

namespace {

// Loaded once and never closed: closing it would end this process.
class LoadedMainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempFolder folder(true);  // its created event writes "alink.ini" here
    ASSERT_TRUE(LoadWindow(MainWindow, nullptr, false));
  }
  static void SetContent(const std::string& text) {
    WriteProperty(MainWindow, "编辑框EX2", Property::Content, text);
  }
  static std::string Content() {
    return ReadTextProperty(MainWindow, "编辑框EX2", Property::Content);
  }
};

TEST_F(LoadedMainWindow, AppendPutsTheSeparatorBeforeTheTextAndKeepsItAsItIs) {
  struct Case {
    std::string before, appended, after;
  };
  const Case cases[] = {
      {"a", "b", "a\r\nb"},
      {"a", "", "a\r\n"},  // an empty last line
      {"", "x", "\r\nx"},  // an empty first line
      {"a", "b\r\nc", "a\r\nb\r\nc"},
      {"***欢迎使用/+Zorvane+/***", "开始分析扫雷数据...",
       "***欢迎使用/+Zorvane+/***\r\n开始分析扫雷数据..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    SetContent(c.before);
    AppendLogLine(c.appended);
    EXPECT_EQ(Content(), c.after);
  }
}

TEST_F(LoadedMainWindow, ConcurrentAppendsFromManyThreadsLoseNoLine) {
  SetContent("start");
  constexpr int kThreads = 8;
  constexpr int kLines = 30;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &done] {
      for (int n = 0; n < kLines; ++n) {
        AppendLogLine("线程" + std::to_string(t) + "-" + std::to_string(n));
      }
      ++done;
    });
  }
  // This thread is the UI thread: it carries out the appends while it waits.
  for (int n = 0; n < kLines; ++n) AppendLogLine("界面-" + std::to_string(n));
  EXPECT_TRUE(WaitFor([&] { return done == kThreads; }, 60000));
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = SplitText(Content(), "\r\n");
  ASSERT_EQ(lines.size(), static_cast<size_t>((kThreads + 1) * kLines + 1));
  const std::set<std::string> unique(lines.begin(), lines.end());
  EXPECT_EQ(unique.size(), lines.size());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(unique.count("线程" + std::to_string(t) + "-" + std::to_string(kLines - 1)), 1u);
  }
  EXPECT_EQ(lines.front(), "start");
}

TEST_F(LoadedMainWindow, PropertiesReadAndWrittenFromAnotherThreadReachTheWindow) {
  int32_t width = 0;
  std::string name;
  std::atomic<bool> finished{false};
  std::thread other([&] {
    WriteProperty(MainWindow, "进度条EX1", Property::Maximum, 40);
    WriteProperty(MainWindow, "进度条EX1", Property::Position, 10);
    width = ReadProperty(MainWindow, nullptr, Property::Width);
    name = ReadTextProperty(MainWindow, "编辑框EX1", Property::Content);
    finished = true;
  });
  EXPECT_TRUE(WaitFor([&] { return finished.load(); }));
  other.join();
  EXPECT_EQ(width, 440);
  EXPECT_EQ(name, "winmine.exe");
  EXPECT_EQ(ReadProperty(MainWindow, "进度条EX1", Property::Position), 10);
  EXPECT_EQ(ReadProperty(MainWindow, "进度条EX1", Property::Maximum), 40);
  HWND bar = GetDlgItem(GetWindowHandle(MainWindow), ControlId(MainWindow, "进度条EX1"));
  wchar_t text[16] = {};
  GetWindowTextW(bar, text, 16);
  EXPECT_STREQ(text, L"25%");
}

DWORD WINAPI NoAction(LPVOID) { return 0; }

TEST_F(LoadedMainWindow, TheMainWindowWorksOnOnceTheHotkeyClassHasHookedIt) {
  HWND main = GetWindowHandle(MainWindow);
  InitGlobals();
  ASSERT_EQ(g_hotkeys->Register(main, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F9, NoAction), 1);

  SetContent("a");
  AppendLogLine("钩子之后");
  EXPECT_EQ(Content(), "a\r\n钩子之后");
  SetWindowPos(main, nullptr, 0, 0, 500, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ReadProperty(MainWindow, nullptr, Property::Width), 440);
  EXPECT_EQ(ReadProperty(MainWindow, nullptr, Property::Height), 338);
  EXPECT_EQ(ReadTextProperty(MainWindow, nullptr, Property::Content), "Zorvane V1.1");

  g_hotkeys->Destroy();
}

}  // namespace
