// Draws one text on a window's client area through the window's device context, and gives
// the device context back its state. Used by auto-mark for its red marks.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

extern const char DEFAULT_FACE_NAME[];  // "宋体"
constexpr int32_t DEFAULT_TEXT_HEIGHT = 28;
constexpr COLORREF DEFAULT_TEXT_COLOUR = 255;  // pure red

// The Win32 calls of the drawing, in one table so tests can record their order.
struct DrawTextApi {
  HWND(WINAPI* GetForegroundWindow)();
  HDC(WINAPI* GetDC)(HWND);
  HFONT(WINAPI* CreateFontIndirectA)(const LOGFONTA*);
  HGDIOBJ(WINAPI* SelectObject)(HDC, HGDIOBJ);
  int(WINAPI* SetBkMode)(HDC, int);
  COLORREF(WINAPI* SetTextColor)(HDC, COLORREF);
  BOOL(WINAPI* TextOutA)(HDC, int, int, LPCSTR, int);
  BOOL(WINAPI* DeleteObject)(HGDIOBJ);
  int(WINAPI* ReleaseDC)(HWND, HDC);
};
// The real functions; CreateFontIndirectA reads the face name as GBK whatever the system.
extern DrawTextApi g_drawTextApi;

// The font DrawTextOnWindow creates: the height as given, GB2312 characters, the face name
// cut at a character boundary to fit the 31 bytes of lfFaceName, every other field 0.
LOGFONTA MakeTextFont(const std::string& faceName, int32_t height);

// Draws the text with its top-left corner at (x, y) of the window's client area, transparent
// background. An omitted window is the foreground window; a given null window is the whole
// screen. Omitted face, height and colour are the defaults above. Every step runs whatever the
// results before it; true when the text was drawn (false, e.g., for a window that has gone).
bool DrawTextOnWindow(std::optional<HWND> window, const std::string& text,
                      std::optional<std::string> faceName = {}, std::optional<int32_t> height = {},
                      std::optional<COLORREF> colour = {}, int32_t x = 0, int32_t y = 0);
