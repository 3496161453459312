#include "app/draw_text.h"

#include <cstddef>
#include <cstring>

#include "platform/runtime/text.h"

const char DEFAULT_FACE_NAME[] = "宋体";

namespace {

// CreateFontIndirectA reads the face name in the system's ANSI code page, which turns "宋体"
// into another name wherever that page is not GBK. Our texts are GBK whatever the system.
HFONT WINAPI CreateFontIndirectGbk(const LOGFONTA* font) {
  static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LOGFONTW, lfFaceName),
                "LOGFONTA and LOGFONTW agree up to the face name");
  LOGFONTW wide;
  std::memcpy(&wide, font, offsetof(LOGFONTA, lfFaceName));
  std::memset(wide.lfFaceName, 0, sizeof wide.lfFaceName);
  const int length = static_cast<int>(strnlen(font->lfFaceName, LF_FACESIZE - 1));
  MultiByteToWideChar(936, 0, font->lfFaceName, length, wide.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&wide);
}

// The longest GBK prefix of the text that fits in limit bytes without splitting a
// two-byte character.
size_t FittingLength(const std::string& text, size_t limit) {
  size_t length = 0;
  while (length < text.size()) {
    const bool lead = static_cast<unsigned char>(text[length]) >= 0x80;
    const size_t step = lead && length + 1 < text.size() ? 2 : 1;
    if (length + step > limit) break;
    length += step;
  }
  return length;
}

}  // namespace

DrawTextApi g_drawTextApi = {
    ::GetForegroundWindow, ::GetDC,        CreateFontIndirectGbk,
    ::SelectObject,        ::SetBkMode,    ::SetTextColor,
    ::TextOutA,            ::DeleteObject, ::ReleaseDC,
};

LOGFONTA MakeTextFont(const std::string& faceName, int32_t height) {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  font.lfHeight = height;
  font.lfCharSet = GB2312_CHARSET;
  // Keep room for the terminating zero, which the memset already put there.
  const size_t length = FittingLength(faceName, sizeof font.lfFaceName - 1);
  std::memcpy(font.lfFaceName, faceName.data(), length);
  return font;
}

bool DrawTextOnWindow(std::optional<HWND> window, const std::string& text,
                      std::optional<std::string> faceName, std::optional<int32_t> height,
                      std::optional<COLORREF> colour, int32_t x, int32_t y) {
  const DrawTextApi& api = g_drawTextApi;
  const HWND target = window ? *window : api.GetForegroundWindow();
  const HDC dc = api.GetDC(target);

  const LOGFONTA logFont =
      MakeTextFont(faceName.value_or(DEFAULT_FACE_NAME), height.value_or(DEFAULT_TEXT_HEIGHT));
  const HFONT font = api.CreateFontIndirectA(&logFont);
  const HGDIOBJ previousFont = api.SelectObject(dc, font);
  const int previousMode = api.SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = api.SetTextColor(dc, colour.value_or(DEFAULT_TEXT_COLOUR));

  const bool drawn = api.TextOutA(dc, x, y, text.data(), GetTextLength(text)) != FALSE;

  api.SetBkMode(dc, previousMode);
  api.SetTextColor(dc, previousColour);
  api.SelectObject(dc, previousFont);
  api.DeleteObject(font);
  api.ReleaseDC(target, dc);
  return drawn;
}
