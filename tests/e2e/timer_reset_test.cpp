// "时间归零" as a person meets it, with the fixture game running beside the program.
#include <gtest/gtest.h>

#include <string>

#include "app/config_window.h"
#include "testgame/game_layout.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/test_support.h"

namespace {

const std::string kResetLine = "\r\n扫雷时间归零.";
const std::string kAnalysisDone =
    "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷,或者按F2标记无雷区域.";

class TimerReset : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.Started());
    ASSERT_TRUE(app_.Start());
  }

  int32_t Timer() const { return game_.ReadInt(game_layout::kTimerAddress); }

  // Lets the game's clock run to a few seconds, so that a reset shows.
  void WaitForTimer(int32_t seconds) {
    ASSERT_TRUE(WaitFor([&] { return Timer() >= seconds; }, 10000)) << Timer();
  }

  void Analyse() {
    AppDriver::Click(app_.MainControl("超级按钮EX1"));
    ASSERT_TRUE(WaitFor([&] { return app_.Log().find(kAnalysisDone) != std::string::npos; }))
        << app_.Log();
  }

  // Clicks "时间归零" and waits for its line; the log then has that many reset lines.
  void ClickReset(size_t expectedLines) {
    const std::string before = app_.Log();
    AppDriver::Click(app_.MainControl("超级按钮EX2"));
    ASSERT_TRUE(WaitFor([&] { return CountOf(app_.Log(), kResetLine) >= expectedLines; }));
    // Exactly one line, at the end, and nothing else added.
    EXPECT_EQ(app_.Log(), before + kResetLine);
  }

  GameDriver game_;
  AppDriver app_;
};

TEST_F(TimerReset, BeforeAnyAnalysisLogsEveryClickAndWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(2));
  const int32_t before = Timer();
  ASSERT_NO_FATAL_FAILURE(ClickReset(1));
  ASSERT_NO_FATAL_FAILURE(ClickReset(2));
  EXPECT_GE(Timer(), before);
}

TEST_F(TimerReset, AfterAnAnalysisZeroesTheGamesTimerUntilTheGameHasGone) {
  ASSERT_NO_FATAL_FAILURE(Analyse());
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(3));
  ASSERT_NO_FATAL_FAILURE(ClickReset(1));
  // At most one tick of the game's clock since the write.
  EXPECT_LE(Timer(), 1);

  game_.Kill();
  ASSERT_NO_FATAL_FAILURE(ClickReset(2));
}

TEST_F(TimerReset, AnUpperCasePrefixSavedAsTheAddressWritesNothing) {
  AppDriver::Click(app_.MainControl("超级按钮EX3"));
  HWND window = app_.WaitForWindow("配置");
  ASSERT_NE(window, nullptr);
  AppDriver::SetText(AppDriver::Control(window, ConfigWindow, "编辑框EX7"), "0X100579C");
  AppDriver::Click(AppDriver::Control(window, ConfigWindow, "按钮EX1"));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window); }));

  ASSERT_NO_FATAL_FAILURE(Analyse());
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(2));
  const int32_t before = Timer();
  ASSERT_NO_FATAL_FAILURE(ClickReset(1));
  EXPECT_GE(Timer(), before);
}

}  // namespace
