// The control kit's controls as they show on screen and answer to properties, in this process.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/exui/kit.h"
#include "platform/runtime/window.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

std::atomic<int> g_clicks{0};
std::atomic<int> g_otherClicks{0};
void CountClick() { ++g_clicks; }
void CountOtherClick() { ++g_otherClicks; }

ControlTemplate Label(const char* name, int32_t left, uint32_t background) {
  ControlTemplate label{name, ControlKind::LabelEx, left, 40, 60, 40, ""};
  label.label.backgroundColour = background;
  return label;
}

const WindowTemplate Kit = {
    "控件",
    400,
    200,
    0,
    {
        Label("透明", 10, 0x00FFA8FF),
        Label("绿色", 80, 0xFF00FF00),
        Label("半红", 150, 0x80FF0000),
        {"进度条", ControlKind::ProgressbarEx, 10, 100, 200, 30},
        {"单行框", ControlKind::EditboxEx, 220, 100, 170, 24, "winmine.exe"},
        {"按钮", ControlKind::SuperbuttonEx, 220, 140, 80, 40, "按钮", CountClick},
        {"另一个", ControlKind::ButtonEx, 310, 140, 80, 40, "另一个", CountOtherClick},
        {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70},
    },
};

uint32_t Rgb(COLORREF colour) {
  return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

class ControlKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadWindow(Kit, nullptr, false)); }
  static HWND Window() { return GetWindowHandle(Kit); }
  static HWND Control(const char* name) { return AppDriver::Control(Window(), Kit, name); }
  // The colour on screen at a point of the window, once everything is painted.
  static uint32_t PixelAt(int x, int y) {
    SetForegroundWindow(Window());
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return CaptureWindow(Window()).At(x, y);
  }
};

TEST_F(ControlKit, LabelBackgroundsBlendWithTheirAlpha) {
  const uint32_t back = Rgb(kKitWindowBack);
  EXPECT_EQ(PixelAt(40, 60), back);  // alpha 0: no trace of its pink
  EXPECT_EQ(PixelAt(110, 60), 0x00FF00u);
  const uint32_t half = PixelAt(180, 60);
  EXPECT_NEAR(static_cast<int>(half >> 16), (255 * 128 + 0xF4 * 127) / 255, 2);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), (0xF6 * 127) / 255, 2);

  WriteProperty(Kit, "绿色", Property::BackgroundColour, 0x00FFA8FF);
  EXPECT_EQ(ReadProperty(Kit, "绿色", Property::BackgroundColour), 0x00FFA8FF);
  EXPECT_EQ(PixelAt(110, 60), back);
}

TEST_F(ControlKit, ProgressShowsFullBeyondItsMaximumAndEmptyWithoutOne) {
  struct Case {
    int32_t maximum, position;
    const wchar_t* text;
    bool full;
  };
  const Case cases[] = {{10, 25, L"100%", true}, {100, 0, L"0%", false},
                        {0, 5, L"0%", false},    {100, -3, L"0%", false},
                        {8, 2, L"25%", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WriteProperty(Kit, "进度条", Property::Maximum, c.maximum);
    WriteProperty(Kit, "进度条", Property::Position, c.position);
    EXPECT_EQ(ReadProperty(Kit, "进度条", Property::Position), c.position);
    wchar_t text[16] = {};
    GetWindowTextW(Control("进度条"), text, 16);
    EXPECT_STREQ(text, c.text);
    // Just inside the right end of the track.
    EXPECT_EQ(PixelAt(10 + 200 - 6, 100 + 6) != Rgb(RGB(0xFF, 0xFF, 0xFF)), c.full);
  }
}

TEST_F(ControlKit, AnEditBoxKeepsItsContentExactly) {
  for (const std::string& text : {std::string("1005338"), std::string(), std::string("a\r\nb\r\n"),
                                 std::string("扫雷.exe")}) {
    WriteProperty(Kit, "单行框", Property::Content, text);
    EXPECT_EQ(ReadTextProperty(Kit, "单行框", Property::Content), text);
    EXPECT_EQ(AppDriver::Text(Control("单行框")), text);
  }
  AppDriver::SetText(Control("单行框"), "由外部写入");
  EXPECT_EQ(ReadTextProperty(Kit, "单行框", Property::Content), "由外部写入");
}

TEST_F(ControlKit, ADisabledButtonTakesNoClick) {
  g_clicks = 0;
  g_otherClicks = 0;
  WriteProperty(Kit, "按钮", Property::Disabled, 1);
  EXPECT_EQ(ReadProperty(Kit, "按钮", Property::Disabled), 1);
  AppDriver::Click(Control("按钮"));
  // Input is handled in order: once the other button has its click, the first was handled.
  AppDriver::Click(Control("另一个"));
  ASSERT_TRUE(WaitFor([] { return g_otherClicks == 1; }));
  EXPECT_EQ(g_clicks, 0);
  // Nor by messages that any program can post: the click itself, and the key and mouse
  // messages that make a button click.
  HWND button = Control("按钮");
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  SendMessageW(button, WM_KEYDOWN, VK_RETURN, 1);
  SendMessageW(button, WM_KEYDOWN, VK_SPACE, 1);
  SendMessageW(button, WM_KEYUP, VK_SPACE, 1);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
  EXPECT_EQ(g_clicks, 0);

  WriteProperty(Kit, "按钮", Property::Disabled, 0);
  AppDriver::Click(Control("按钮"));
  EXPECT_TRUE(WaitFor([] { return g_clicks == 1; }));
}

TEST_F(ControlKit, UnknownControlsReadNothingAndTakeNoWrite) {
  EXPECT_EQ(ReadProperty(Kit, "没有", Property::Width), 0);
  EXPECT_EQ(ReadTextProperty(Kit, "没有", Property::Content), "");
  WriteProperty(Kit, "没有", Property::Content, std::string("x"));
  EXPECT_EQ(ControlId(Kit, "没有"), 0);
  EXPECT_EQ(ReadProperty(Kit, nullptr, Property::Width), 400);
}

}  // namespace
