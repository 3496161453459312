// F1 and F2 act on the game that the analysis found and on nothing else: with the mouse over
// another program's window they click and draw nothing, say so, and keep the table for a press
// over the game.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

const char kSweepNotOnGameLine[] =
    "自动扫雷未进行:鼠标不在所分析的扫雷窗口上,请将鼠标放在雷区第一格中间后再按F1.";
const char kMarkNotOnGameLine[] =
    "自动标记未进行:鼠标不在所分析的扫雷窗口上,请将鼠标放在雷区第一格中间后再按F2.";

// The analysed game, another copy of the game run as "other.exe" to its right, and the program
// after an analysis that found the first.
class PressTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.Started());
    GameOptions options;
    options.executable = otherFolder_.File("other.exe");
    ASSERT_TRUE(CopyFileA((ExecutableFolder() + "\\winmine.exe").c_str(),
                          options.executable.c_str(), FALSE));
    other_ = std::make_unique<GameDriver>(options);
    ASSERT_TRUE(other_->Started());
    // Both games open at the same place; the main window opens in the middle of the screen.
    SetWindowPos(other_->Window(), nullptr, 700, 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] {
      RECT rect = {};
      GetWindowRect(other_->Window(), &rect);
      return rect.left == 700;
    }));
    otherCells_ = other_->SafeCells();

    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(Analyse(app_)) << app_.Log();
    safe_ = game_.SafeCells();
    ASSERT_EQ(Records(app_), safe_);
  }

  // Presses the key with the mouse where it is and waits for the log to gain exactly the line.
  void PressExpecting(WORD key, const std::string& line) {
    const std::string expected = app_.Log() + "\r\n" + line;
    AppDriver::PressKey(key);
    EXPECT_TRUE(WaitFor([&] { return app_.Log() == expected; })) << app_.Log();
  }

  // The other game took no click: once the marker has reached it, nothing posted before can
  // still be on its way.
  void ExpectOtherGameUntouched() {
    std::vector<LoggedMessage> messages;
    ASSERT_TRUE(other_->MessagesBeforeMarker(&messages));
    int buttonMessages = 0;
    for (const LoggedMessage& m : messages) {
      buttonMessages += m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP;
    }
    EXPECT_EQ(buttonMessages, 0);
    EXPECT_EQ(other_->SafeCells(), otherCells_);
  }

  // The analysed game's table is whole, and F1 over the game still wins it.
  void ExpectTheGameStillSwept() {
    EXPECT_EQ(Records(app_), safe_);
    EXPECT_FALSE(ButtonEnabled(app_));
    const std::string log = app_.Log();
    PressWithCursorOnFirstCell(game_, VK_F1);
    ASSERT_TRUE(WaitFor([&] { return app_.Log() == log + "\r\n" + kSweepDoneLine; })) << app_.Log();
    EXPECT_TRUE(
        WaitFor([&] { return game_.ReadInt(game_layout::kStatusAddress) == game_layout::kWon; }));
    EXPECT_TRUE(ButtonEnabled(app_));
  }

  GameDriver game_;
  TempFolder otherFolder_;  // outlives the other game, which runs from it
  std::unique_ptr<GameDriver> other_;
  std::vector<SafeCell> otherCells_;
  AppDriver app_;
  std::vector<SafeCell> safe_;
};

// A real press and a WM_HOTKEY forged by another program, both with the mouse on the other
// game's first cell.
TEST_F(PressTarget, F1OverAnotherGameClicksNothing) {
  ASSERT_TRUE(other_->PlaceCursorOnCell(1, 1));
  PressExpecting(VK_F1, kSweepNotOnGameLine);
  const std::string expected = app_.Log() + "\r\n" + kSweepNotOnGameLine;
  PostMessageW(app_.main(), WM_HOTKEY, 1, MAKELPARAM(0, VK_F1));
  EXPECT_TRUE(WaitFor([&] { return app_.Log() == expected; })) << app_.Log();
  ExpectOtherGameUntouched();
  ExpectTheGameStillSwept();
}

// The press would post its clicks to the program's own window, use the table up and enable
// the button, which the clicks could then start a new analysis with.
TEST_F(PressTarget, F1OverTheProgramsOwnButtonStartsNoAnalysis) {
  RECT rect = {};
  GetWindowRect(app_.MainControl("超级按钮EX1"), &rect);
  ASSERT_TRUE(PlaceCursorAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
                            [this](HWND under) {
                              DWORD owner = 0;
                              GetWindowThreadProcessId(under, &owner);
                              return owner == app_.processId();
                            }));
  PressExpecting(VK_F1, kSweepNotOnGameLine);
  // The sweep's line below comes right after the refusal: no analysis ran in between.
  ExpectTheGameStillSwept();
}

TEST_F(PressTarget, F2OverAnotherGameDrawsNothing) {
  ASSERT_TRUE(other_->PlaceCursorOnCell(1, 1));
  PressExpecting(VK_F2, kMarkNotOnGameLine);
  const Screenshot picture = CaptureWindow(other_->Window());
  int red = 0;
  for (uint32_t pixel : picture.pixels) red += pixel == 0x00FF0000;
  EXPECT_EQ(red, 0);
  EXPECT_EQ(Records(app_), safe_);
}

}  // namespace
