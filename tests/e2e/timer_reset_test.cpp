// "时间归零" as a person meets it, with the fixture game running beside the program.
#include <gtest/gtest.h>

#include <string>

#include "app/config_window.h"
#include "testgame/game_layout.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

const char kResetLine[] = "扫雷时间归零.";
const char kNoGameLine[] = "扫雷时间未归零:还没有分析到扫雷,请先打开扫雷并点击一键扫雷.";
const char kTimerGameEndedLine[] = "扫雷时间未归零:所分析的扫雷已经结束,请打开扫雷后重新分析.";
const char kBadAddressLine[] = "扫雷时间未归零:配置中的时间基址无效,请检查配置.";
const std::string kAnalysisDone =
    "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷,或者按F2标记无雷区域.";

// Lets the game's clock run to a few seconds, so that a reset shows.
void WaitForTimer(const GameDriver& game, int32_t seconds) {
  const auto timer = [&] { return game.ReadInt(game_layout::kTimerAddress); };
  ASSERT_TRUE(WaitFor([&] { return timer() >= seconds; }, 10000)) << timer();
}

class TimerReset : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.Started());
    ASSERT_TRUE(app_.Start());
  }

  int32_t Timer() const { return game_.ReadInt(game_layout::kTimerAddress); }

  void Analyse() {
    AppDriver::Click(app_.MainControl("超级按钮EX1"));
    ASSERT_TRUE(WaitFor([&] { return app_.Log().find(kAnalysisDone) != std::string::npos; }))
        << app_.Log();
  }

  // Clicks "时间归零" and waits for exactly this one line to be added to the log.
  void ClickReset(const std::string& line) {
    const std::string expected = app_.Log() + "\r\n" + line;
    AppDriver::Click(app_.MainControl("超级按钮EX2"));
    ASSERT_TRUE(WaitFor([&] { return app_.Log() == expected; })) << app_.Log();
  }

  GameDriver game_;
  AppDriver app_;
};

TEST_F(TimerReset, BeforeAnyAnalysisSaysSoAtEveryClickAndWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(game_, 2));
  const int32_t before = Timer();
  ASSERT_NO_FATAL_FAILURE(ClickReset(kNoGameLine));
  ASSERT_NO_FATAL_FAILURE(ClickReset(kNoGameLine));
  EXPECT_GE(Timer(), before);
}

// The game that the analysis found is the only one written: once it has gone, neither the
// game started again (another process) is touched nor is the reset claimed.
TEST_F(TimerReset, AfterAnAnalysisZeroesTheGamesTimerUntilTheGameHasGone) {
  ASSERT_NO_FATAL_FAILURE(Analyse());
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(game_, 3));
  ASSERT_NO_FATAL_FAILURE(ClickReset(kResetLine));
  // At most one tick of the game's clock since the write.
  EXPECT_LE(Timer(), 1);

  // The reset's line is waited for once the program has told of the game's end.
  ASSERT_TRUE(EndAnalysedGame(app_, game_)) << app_.Log();
  ASSERT_NO_FATAL_FAILURE(ClickReset(kTimerGameEndedLine));

  GameDriver again;
  ASSERT_TRUE(again.Started());
  ASSERT_NE(again.ProcessId(), game_.ProcessId());
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(again, 2));
  const int32_t before = again.ReadInt(game_layout::kTimerAddress);
  ASSERT_NO_FATAL_FAILURE(ClickReset(kTimerGameEndedLine));
  EXPECT_GE(again.ReadInt(game_layout::kTimerAddress), before);
}

TEST_F(TimerReset, AnUpperCasePrefixSavedAsTheAddressSaysTheAddressIsInvalid) {
  AppDriver::Click(app_.MainControl("超级按钮EX3"));
  HWND window = app_.WaitForWindow("配置");
  ASSERT_NE(window, nullptr);
  AppDriver::SetText(AppDriver::Control(window, ConfigWindow, "编辑框EX7"), "0X100579C");
  AppDriver::Click(AppDriver::Control(window, ConfigWindow, "按钮EX1"));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window); }));

  ASSERT_NO_FATAL_FAILURE(Analyse());
  ASSERT_NO_FATAL_FAILURE(WaitForTimer(game_, 2));
  const int32_t before = Timer();
  ASSERT_NO_FATAL_FAILURE(ClickReset(kBadAddressLine));
  EXPECT_GE(Timer(), before);
}

}  // namespace
