// The activity log against the real main window, loaded in this process.
#include "app/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "platform/runtime/text.h"
#include "tests/support/test_support.h"

namespace {

// Loaded once and never closed: closing it would end this process.
class Log : public ::testing::Test {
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

TEST_F(Log, AppendPutsTheSeparatorBeforeTheTextAndKeepsItAsItIs) {
  struct Case {
    std::string before, appended, after;
  };
  const Case cases[] = {
      {"a", "b", "a\r\nb"},
      {"a", "", "a\r\n"},          // an empty last line
      {"", "x", "\r\nx"},          // an empty first line
      {"a", "b\r\nc", "a\r\nb\r\nc"},
      {"***欢迎使用/+Zorvane+/***", "开始分析扫雷数据...", "***欢迎使用/+Zorvane+/***\r\n开始分析扫雷数据..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    SetContent(c.before);
    AppendLogLine(c.appended);
    EXPECT_EQ(Content(), c.after);
  }
}

TEST_F(Log, ConcurrentAppendsFromManyThreadsLoseNoLine) {
  SetContent("start");
  constexpr int kThreads = 8;
  constexpr int kLines = 30;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &done] {
      for (int n = 0; n < kLines; ++n) AppendLogLine("线程" + std::to_string(t) + "-" + std::to_string(n));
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

TEST_F(Log, PropertiesReadAndWrittenFromAnotherThreadReachTheWindow) {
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

}  // namespace
