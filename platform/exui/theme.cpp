/*
 * Provides the GDI helpers the kit's controls share: font creation with a small-size face
 * substitution, double-buffered painting, solid and bordered fills, ARGB blending and icon
 * drawing. A control opens a BufferedPaint in its WM_PAINT handler and draws into that object's
 * memory DC with these fills and text calls. The destructor then copies the result to the screen
 * and ends painting. BlendArgb lays translucent colour over what is already drawn, for label
 * backgrounds and disabled icons.
 */
#include "platform/exui/theme.h"

#include <vector>

#include "platform/runtime/wide_text.h"

namespace {

HFONT CreateFace(const std::wstring& face, int emHeight, bool bold, bool antialiased) {
  // A negative height requests the character (em) height instead of the cell height, e.g. 14
  // becomes -14.
  return CreateFontW(-emHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// The full name of the font that the system really selects for the face asked for (the
// family name would be the substitute's, under Wine the name asked for).
std::wstring FullNameOf(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring family;
  // A call with no buffer returns the size needed; 0 for a non-outline font leaves the name empty.
  const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
  if (size > 0) {
    std::vector<BYTE> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(dc, size, metrics) != 0) {
      // After the call, otmpFullName holds an offset from the start of the structure, not a
      // pointer, so it is added to the buffer's base.
      family = reinterpret_cast<const wchar_t*>(buffer.data() +
                                                reinterpret_cast<UINT_PTR>(metrics->otmpFullName));
    }
  }
  // The caller's font is deselected before the screen DC is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return family;
}

}  // namespace

HFONT CreateKitFont(const char* faceName, int emHeight, bool bold, bool antialiased) {
  // A null face name becomes the empty string.
  HFONT font = CreateFace(GbkToWide(faceName != nullptr ? faceName : ""), emHeight, bold,
                          antialiased);
  // Where "宋体" is stood in for by WenQuanYi Zen Hei (Wine on Linux), that face loses
  // strokes below 16 pixels; its bitmap sibling draws those sizes cleanly.
  if (font == nullptr || emHeight >= 16) return font;
  GdiObject zenHei(CreateFace(L"WenQuanYi Zen Hei", emHeight, bold, antialiased));
  HFONT sharp = CreateFace(L"WenQuanYi Zen Hei Sharp", emHeight, bold, antialiased);
  const std::wstring name = FullNameOf(font);
  // The sharp face is used only when the requested face resolves to the same full name as Zen Hei
  // and the Sharp face really resolves to a name containing "Sharp"; the empty-name check stops
  // two fonts that both return no name from matching. zenHei is deleted by GdiObject on every
  // return.
  if (!name.empty() && name == FullNameOf(static_cast<HFONT>(zenHei.get())) &&
      FullNameOf(sharp).find(L"Sharp") != std::wstring::npos) {
    DeleteObject(font);
    return sharp;
  }
  DeleteObject(sharp);
  return font;
}

BufferedPaint::BufferedPaint(HWND window) : window_(window) {
  // BeginPaint validates the update region and supplies the screen DC that everything is finally
  // copied into.
  target_ = BeginPaint(window, &paint_);
  GetClientRect(window, &rect_);
  memory_ = CreateCompatibleDC(target_);
  // At least 1 by 1, so a zero-sized window still gets a valid bitmap.
  bitmap_ = CreateCompatibleBitmap(target_, rect_.right > 0 ? rect_.right : 1,
                                   rect_.bottom > 0 ? rect_.bottom : 1);
  oldBitmap_ = SelectObject(memory_, bitmap_);
}

BufferedPaint::~BufferedPaint() {
  // The whole client area is copied; BeginPaint's clipping limits what actually changes on screen.
  BitBlt(target_, 0, 0, rect_.right, rect_.bottom, memory_, 0, 0, SRCCOPY);
  SelectObject(memory_, oldBitmap_);
  // The bitmap is deselected first, since a bitmap still selected into a DC cannot be deleted.
  DeleteObject(bitmap_);
  DeleteDC(memory_);
  // EndPaint comes last, after the copy to the screen DC.
  EndPaint(window_, &paint_);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  const COLORREF old = SetBkColor(dc, colour);
  // ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour,
  // without a brush.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF colour) {
  // Four one-pixel strips, all inside the rectangle.
  FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillSolid(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void FillRounded(HDC dc, const RECT& rect, COLORREF fill, COLORREF border) {
  const RECT inner = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  FillSolid(dc, inner, fill);
  // Each border strip stops one pixel short of the corners, so the four corner pixels keep
  // whatever was beneath.
  FillSolid(dc, {rect.left + 1, rect.top, rect.right - 1, rect.top + 1}, border);
  FillSolid(dc, {rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom}, border);
  FillSolid(dc, {rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, border);
  FillSolid(dc, {rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, border);
}

void BlendArgb(HDC dc, const RECT& rect, uint32_t argb) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const uint32_t alpha = argb >> 24;
  if (width <= 0 || height <= 0 || alpha == 0) return;
  // AlphaBlend takes premultiplied colour: without it an invisible colour would still add
  // its red, green and blue to the picture.
  const uint32_t red = ((argb >> 16) & 0xFF) * alpha / 255;
  // e.g. 0x80FF0000 gives alpha 128 and red 255*128/255 = 128.
  const uint32_t green = ((argb >> 8) & 0xFF) * alpha / 255;
  const uint32_t blue = (argb & 0xFF) * alpha / 255;
  const uint32_t pixel = (alpha << 24) | (red << 16) | (green << 8) | blue;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiObject bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap.get() == nullptr || bits == nullptr) return;
  uint32_t* pixels = static_cast<uint32_t*>(bits);
  // Every pixel holds the same premultiplied value.
  for (int i = 0; i < width * height; ++i) pixels[i] = pixel;

  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap.get());
  // AC_SRC_ALPHA uses each pixel's alpha; the constant 255 adds no further fading.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, rect.left, rect.top, width, height, source, 0, 0, width, height, blend);
  // The bitmap is deselected before GdiObject deletes it on return.
  SelectObject(source, old);
  DeleteDC(source);
}

std::wstring WindowTextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  // The count actually copied is used, since the length may be larger than the text returned.
  const int got = GetWindowTextW(window, buffer.data(), length + 1);
  // A failed read (0) yields an empty string.
  return std::wstring(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

HICON LoadKitIcon(int resourceId, int size) {
  // The caller owns the returned icon and destroys it with DestroyIcon.
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void DrawKitIcon(HDC dc, HICON icon, int x, int y, int size, bool disabled) {
  if (icon == nullptr) return;
  DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
  // The disabled look covers the icon with kDisabledBack's red, green and blue at alpha 0xB0 of
  // 255.
  if (disabled) BlendArgb(dc, {x, y, x + size, y + size}, 0xB0000000u | 0x00EEF0F3u);
}
