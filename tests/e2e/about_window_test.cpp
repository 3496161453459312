// The about window "关于...": opened from the main window, looked at, closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/about_window.h"
#include "platform/exui/kit.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

int Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
int Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
int Blue(uint32_t pixel) { return pixel & 0xFF; }

// The label's background colour, or anything blended from it, would come near this.
bool NearPink(uint32_t pixel) {
  return std::abs(Red(pixel) - 255) <= 12 && std::abs(Green(pixel) - 168) <= 12 &&
         std::abs(Blue(pixel) - 255) <= 12;
}

bool TextBlue(uint32_t pixel) {
  return Blue(pixel) >= 200 && Red(pixel) <= 60 && Green(pixel) <= 60;
}

struct Look {
  int pinkPixels = 0;
  int bluePixels = 0;  // within the label
};

Look LookAt(const Screenshot& shot, const RECT& label) {
  Look look;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t pixel = shot.At(x, y);
      if (NearPink(pixel)) ++look.pinkPixels;
      if (TextBlue(pixel) && PtInRect(&label, {x, y})) ++look.bluePixels;
    }
  }
  return look;
}

TEST(AboutWindow, EveryOpeningShowsTheSameWindowAndHoldsTheMainWindowMeanwhile) {
  AppDriver app;
  ASSERT_TRUE(app.Start());
  HWND reset = app.MainControl("超级按钮EX2");
  std::string firstText;

  for (const bool byEsc : {true, false}) {
    SCOPED_TRACE(byEsc ? "closed with Esc" : "closed with the close box");
    AppDriver::Click(app.MainControl("超级按钮EX4"));
    HWND window = app.WaitForWindow("关于...");
    ASSERT_NE(window, nullptr);

    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, 481);
    EXPECT_EQ(rect.bottom - rect.top, 92);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 481) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 92) / 2);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              0);

    HWND label = AppDriver::Control(window, AboutWindow, "标签EX1");
    ASSERT_NE(label, nullptr);
    const RECT place = WindowRect(label);
    EXPECT_EQ(place.left - rect.left, 8);
    EXPECT_EQ(place.top - rect.top, 24);
    EXPECT_EQ(place.right - place.left, 464);
    EXPECT_EQ(place.bottom - place.top, 64);
    // Two lines, each ending with CR LF, the same on every opening.
    const std::string text = AppDriver::Text(label);
    EXPECT_EQ(CountOf(text, "\r\n"), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_NE(text.find("\r\n"), 0u);
    if (firstText.empty()) firstText = text;
    EXPECT_EQ(text, firstText);
    // The colour that the created handler writes: alpha 0 over pink.
    DWORD_PTR colour = 0;
    SendMessageTimeoutW(label, EXM_GETBACKCOLOUR, 0, 0, SMTO_ABORTIFHUNG, 5000, &colour);
    EXPECT_EQ(static_cast<uint32_t>(colour), 0x00FFA8FFu);

    // The blue text shows over the window's own background, and no pink anywhere.
    const RECT labelInShot = {place.left - rect.left, place.top - rect.top,
                              place.right - rect.left, place.bottom - rect.top};
    Screenshot shot;
    EXPECT_TRUE(WaitFor([&] {
      shot = CaptureWindow(window);
      return LookAt(shot, labelInShot).bluePixels >= 40;
    }));
    EXPECT_EQ(LookAt(shot, labelInShot).pinkPixels, 0);

    // The main window takes no click meanwhile.
    POINT free;
    ASSERT_TRUE(FreePoint(reset, window, &free));
    AppDriver::ClickAt(free);

    SetForegroundWindow(window);
    if (byEsc) {
      AppDriver::PressKey(VK_ESCAPE);
    } else {
      const RECT bar = WindowRect(AppDriver::Control(window, AboutWindow, "窗口EX1"));
      AppDriver::ClickAt({bar.right - 12, (bar.top + bar.bottom) / 2});
    }
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(window); }));
  }

  // Closed either way, the main window takes input again: this click gives the only line.
  AppDriver::Click(reset);
  ASSERT_TRUE(WaitFor([&] { return CountOf(app.Log(), "扫雷时间未归零") > 0; }));
  EXPECT_EQ(CountOf(app.Log(), "扫雷时间未归零"), 1u);
}

}  // namespace
