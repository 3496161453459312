#include "app/draw_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

const HWND kForeground = reinterpret_cast<HWND>(0x1110);
const HWND kGiven = reinterpret_cast<HWND>(0x2220);
const HDC kDc = reinterpret_cast<HDC>(0x3330);
const HFONT kFont = reinterpret_cast<HFONT>(0x4440);
const HGDIOBJ kOldFont = reinterpret_cast<HGDIOBJ>(0x5550);
const COLORREF kOldColour = RGB(1, 2, 3);

// A device context that remembers its state, and every call made on it, as text.
struct FakeGdi {
  std::vector<std::string> calls;
  std::vector<LOGFONTA> fonts;
  HDC dcToGive = kDc;
  HFONT fontToGive = kFont;
  HGDIOBJ selectedFont = kOldFont;
  int mode = OPAQUE;
  COLORREF colour = kOldColour;
  std::string drawnText;
};
FakeGdi* g_fake = nullptr;

std::string Hex(const void* value) {
  std::ostringstream out;
  out << std::hex << reinterpret_cast<uintptr_t>(value);
  return out.str();
}
void Record(const std::string& call) { g_fake->calls.push_back(call); }

HWND WINAPI FakeGetForegroundWindow() {
  Record("GetForegroundWindow");
  return kForeground;
}
HDC WINAPI FakeGetDC(HWND window) {
  Record("GetDC " + Hex(window));
  return g_fake->dcToGive;
}
HFONT WINAPI FakeCreateFontIndirectA(const LOGFONTA* font) {
  Record("CreateFontIndirectA");
  g_fake->fonts.push_back(*font);
  return g_fake->fontToGive;
}
HGDIOBJ WINAPI FakeSelectObject(HDC dc, HGDIOBJ object) {
  Record("SelectObject " + Hex(dc) + " " + Hex(object));
  HGDIOBJ old = g_fake->selectedFont;
  if (dc && object) g_fake->selectedFont = object;
  return dc && object ? old : nullptr;
}
int WINAPI FakeSetBkMode(HDC dc, int mode) {
  Record("SetBkMode " + Hex(dc) + " " + std::to_string(mode));
  if (!dc) return 0;
  int old = g_fake->mode;
  g_fake->mode = mode;
  return old;
}
COLORREF WINAPI FakeSetTextColor(HDC dc, COLORREF colour) {
  Record("SetTextColor " + Hex(dc) + " " + std::to_string(colour));
  if (!dc) return CLR_INVALID;
  COLORREF old = g_fake->colour;
  g_fake->colour = colour;
  return old;
}
BOOL WINAPI FakeTextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  Record("TextOutA " + Hex(dc) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(count));
  g_fake->drawnText.assign(text, count);
  return dc != nullptr;
}
BOOL WINAPI FakeDeleteObject(HGDIOBJ object) {
  Record("DeleteObject " + Hex(object));
  return object != nullptr;
}
int WINAPI FakeReleaseDC(HWND window, HDC dc) {
  Record("ReleaseDC " + Hex(window) + " " + Hex(dc));
  return dc != nullptr;
}

class DrawTextOnWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_drawTextApi;
    g_drawTextApi = {FakeGetForegroundWindow, FakeGetDC,     FakeCreateFontIndirectA,
                     FakeSelectObject,        FakeSetBkMode, FakeSetTextColor,
                     FakeTextOutA,            FakeDeleteObject, FakeReleaseDC};
    g_fake = &fake_;
  }
  void TearDown() override {
    g_drawTextApi = saved_;
    g_fake = nullptr;
  }

  FakeGdi fake_;

 private:
  DrawTextApi saved_{};
};

LOGFONTA ExpectedFont(int32_t height, const char* face) {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  font.lfHeight = height;
  font.lfCharSet = GB2312_CHARSET;
  std::strcpy(font.lfFaceName, face);
  return font;
}

void ExpectFont(const LOGFONTA& actual, const LOGFONTA& expected) {
  EXPECT_EQ(actual.lfHeight, expected.lfHeight);
  EXPECT_EQ(actual.lfCharSet, expected.lfCharSet);
  EXPECT_STREQ(actual.lfFaceName, expected.lfFaceName);
  // Every other field 0, and nothing but a zero after the face name.
  EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
}

TEST_F(DrawTextOnWindowTest, CallsInOrderAndGivesTheStateBack) {
  DrawTextOnWindow(kGiven, "\xA1\xF6", std::nullopt, 8, std::nullopt, 82, 76);

  const std::vector<std::string> expected = {
      "GetDC 2220",
      "CreateFontIndirectA",
      "SelectObject 3330 4440",
      "SetBkMode 3330 1",  // TRANSPARENT
      "SetTextColor 3330 255",
      "TextOutA 3330 82 76 2",
      "SetBkMode 3330 2",  // OPAQUE, as it was
      "SetTextColor 3330 " + std::to_string(kOldColour),
      "SelectObject 3330 5550",
      "DeleteObject 4440",
      "ReleaseDC 2220 3330",
  };
  EXPECT_EQ(fake_.calls, expected);
  EXPECT_EQ(fake_.drawnText, "\xA1\xF6");
  ASSERT_EQ(fake_.fonts.size(), 1u);
  ExpectFont(fake_.fonts[0], ExpectedFont(8, "\xCB\xCE\xCC\xE5"));
  EXPECT_EQ(fake_.selectedFont, kOldFont);
  EXPECT_EQ(fake_.mode, OPAQUE);
  EXPECT_EQ(fake_.colour, kOldColour);
}

TEST_F(DrawTextOnWindowTest, OmittedValuesTakeTheirDefaults) {
  DrawTextOnWindow(std::nullopt, "A");

  const std::vector<std::string> expected = {
      "GetForegroundWindow",
      "GetDC 1110",
      "CreateFontIndirectA",
      "SelectObject 3330 4440",
      "SetBkMode 3330 1",
      "SetTextColor 3330 255",
      "TextOutA 3330 0 0 1",
      "SetBkMode 3330 2",
      "SetTextColor 3330 " + std::to_string(kOldColour),
      "SelectObject 3330 5550",
      "DeleteObject 4440",
      "ReleaseDC 1110 3330",
  };
  EXPECT_EQ(fake_.calls, expected);
  ASSERT_EQ(fake_.fonts.size(), 1u);
  ExpectFont(fake_.fonts[0], ExpectedFont(28, DEFAULT_FACE_NAME));
}

TEST_F(DrawTextOnWindowTest, GivenValuesAreUsedAsTheyAre) {
  // A given null window is the screen, not the foreground window.
  DrawTextOnWindow(HWND{}, "", std::string("Arial"), -12, RGB(0, 0, 255), -5, 7);

  EXPECT_EQ(fake_.calls.front(), "GetDC 0");
  EXPECT_EQ(fake_.calls.back(), "ReleaseDC 0 3330");
  EXPECT_EQ(fake_.calls[4], "SetTextColor 3330 " + std::to_string(RGB(0, 0, 255)));
  EXPECT_EQ(fake_.calls[5], "TextOutA 3330 -5 7 0");
  ASSERT_EQ(fake_.fonts.size(), 1u);
  ExpectFont(fake_.fonts[0], ExpectedFont(-12, "Arial"));
}

TEST_F(DrawTextOnWindowTest, RunsEveryStepWithoutDcOrFont) {
  fake_.dcToGive = nullptr;
  fake_.fontToGive = nullptr;
  DrawTextOnWindow(kGiven, "x");

  const std::vector<std::string> expected = {
      "GetDC 2220",         "CreateFontIndirectA", "SelectObject 0 0",
      "SetBkMode 0 1",      "SetTextColor 0 255",  "TextOutA 0 0 0 1",
      "SetBkMode 0 0",      "SetTextColor 0 " + std::to_string(CLR_INVALID),
      "SelectObject 0 0",   "DeleteObject 0",      "ReleaseDC 2220 0",
  };
  EXPECT_EQ(fake_.calls, expected);
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST(MakeTextFont, CutsALongFaceNameAtACharacterBoundary) {
  const std::string a29(29, 'a'), a30(30, 'a'), a31(31, 'a');
  const std::string wide = "\xCB\xCE";
  const struct {
    std::string face;
    std::string kept;
  } cases[] = {
      {"", ""},
      {a31, a31},
      {a31 + "b", a31},
      {a29 + wide, a29 + wide},         // ends exactly at 31
      {a30 + wide, a30},                // the character would need byte 32
      {a29 + wide + "c", a29 + wide},
      {Repeat(wide, 16), Repeat(wide, 15)},
      {a30 + "\xCB", a30 + "\xCB"},    // a lone lead byte at the end is one byte
  };
  for (const auto& c : cases) {
    const LOGFONTA font = MakeTextFont(c.face, 8);
    EXPECT_EQ(font.lfFaceName[sizeof font.lfFaceName - 1], '\0') << c.face;
    EXPECT_EQ(std::string(font.lfFaceName), c.kept) << c.face;
  }
}

// The real functions, with the created font and its face kept for the test to look at.
DrawTextApi g_realApi{};
HFONT g_createdFont = nullptr;
LOGFONTW g_createdLogFont{};
HFONT WINAPI SpyCreateFontIndirectA(const LOGFONTA* font) {
  g_createdFont = g_realApi.CreateFontIndirectA(font);
  GetObjectW(g_createdFont, sizeof g_createdLogFont, &g_createdLogFont);
  return g_createdFont;
}

TEST(DrawTextOnWindowReal, OwnDcKeepsItsStateAcrossTheDrawing) {
  // A class DC keeps what is selected into it between GetDC calls, so a missed restore shows.
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DrawTextOwnDcTest";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 100, 60,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  HFONT ownFont = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HDC dc = GetDC(window);
  SelectObject(dc, ownFont);
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, RGB(10, 20, 30));
  ReleaseDC(window, dc);

  g_realApi = g_drawTextApi;
  g_drawTextApi.CreateFontIndirectA = SpyCreateFontIndirectA;
  DrawTextOnWindow(window, "\xA1\xF6", std::nullopt, 8, std::nullopt, 10, 10);
  g_drawTextApi = g_realApi;

  dc = GetDC(window);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), ownFont);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetTextColor(dc), RGB(10, 20, 30));
  ReleaseDC(window, dc);
  ASSERT_NE(g_createdFont, nullptr);
  EXPECT_EQ(GetObjectType(g_createdFont), 0u) << "the mark's font was not deleted";
  // The face reaches Windows as 宋体 whatever the system's ANSI code page.
  EXPECT_EQ(std::wstring(g_createdLogFont.lfFaceName), L"\u5B8B\u4F53");
  EXPECT_EQ(g_createdLogFont.lfHeight, 8);
  EXPECT_EQ(g_createdLogFont.lfCharSet, GB2312_CHARSET);

  DestroyWindow(window);
  DeleteObject(ownFont);
  UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
