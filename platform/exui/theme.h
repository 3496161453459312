// The kit's look and the drawing helpers its controls share.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

constexpr COLORREF kAccent = RGB(0x2B, 0x6C, 0xC4);
constexpr COLORREF kAccentDark = RGB(0x1F, 0x55, 0xA3);
constexpr COLORREF kAccentHover = RGB(0x3A, 0x7D, 0xD6);
constexpr COLORREF kAccentLight = RGB(0xE6, 0xEF, 0xFB);
constexpr COLORREF kAccentPressed = RGB(0xD0, 0xE0, 0xF6);
constexpr COLORREF kBorder = RGB(0xC5, 0xCD, 0xD8);
constexpr COLORREF kText = RGB(0x26, 0x2B, 0x33);
constexpr COLORREF kTextDisabled = RGB(0xA3, 0xA9, 0xB2);
constexpr COLORREF kDisabledBack = RGB(0xEE, 0xF0, 0xF3);
constexpr COLORREF kCloseHover = RGB(0xE0, 0x3B, 0x3B);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// The kit's font: "宋体" (GBK face names allowed), em height in pixels.
HFONT CreateKitFont(const char* faceName, int emHeight, bool bold, bool antialiased);
inline HFONT CreateKitFont(int emHeight, bool bold = false) {
  return CreateKitFont("宋体", emHeight, bold, true);
}

// Owns a GDI object and deletes it on every path.
class GdiObject {
 public:
  explicit GdiObject(HGDIOBJ object = nullptr) : object_(object) {}
  ~GdiObject() { reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  HGDIOBJ get() const { return object_; }
  void reset(HGDIOBJ object = nullptr) {
    if (object_ != nullptr) DeleteObject(object_);
    object_ = object;
  }

 private:
  HGDIOBJ object_;
};

// WM_PAINT drawn off screen and copied at once, so nothing flickers.
class BufferedPaint {
 public:
  explicit BufferedPaint(HWND window);
  ~BufferedPaint();
  BufferedPaint(const BufferedPaint&) = delete;
  BufferedPaint& operator=(const BufferedPaint&) = delete;
  HDC dc() const { return memory_; }
  const RECT& rect() const { return rect_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_;
  HDC target_;
  HDC memory_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_;
  RECT rect_;
};

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
void FrameSolid(HDC dc, const RECT& rect, COLORREF colour);
// A rectangle with corners cut by one pixel: fill, then a one-pixel border.
void FillRounded(HDC dc, const RECT& rect, COLORREF fill, COLORREF border);

// Clears the rectangle to an ARGB colour over what the DC already holds, alpha included:
// alpha 0 leaves it untouched, 255 covers it.
void BlendArgb(HDC dc, const RECT& rect, uint32_t argb);

// The window's text as UTF-16.
std::wstring WindowTextOf(HWND window);

// One of the program's icon resources at the given size; nullptr when there is none.
HICON LoadKitIcon(int resourceId, int size);
// Draws the icon, or a faded grey copy of it for the disabled look.
void DrawKitIcon(HDC dc, HICON icon, int x, int y, int size, bool disabled);
