// ProgressbarEx: Position within 0..Maximum as a filled bar with its percentage; a position
// beyond the maximum shows full, one below 0 (or a maximum of 0 or less) empty.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"

#include <string>

namespace {

// RegisterKitClass registers this class on the first bar only.
const wchar_t kClass[] = L"ExuiProgressbarEx";

// Position and maximum are stored unclamped; Fraction limits them only when they are shown.
struct Progressbar {
  int32_t position = 0;
  int32_t maximum = 100;
  GdiObject font;
};

// e.g. position 30 of 120 gives 0.25, 150 of 120 gives 1.0, and -5 gives 0.
double Fraction(const Progressbar* bar) {
  if (bar->maximum <= 0 || bar->position <= 0) return 0.0;
  if (bar->position >= bar->maximum) return 1.0;
  return static_cast<double>(bar->position) / static_cast<double>(bar->maximum);
}

std::wstring PercentText(const Progressbar* bar) {
  // The percentage is truncated, so 2 of 3 (66.67) shows "66%", and 100% appears only once the
  // position reaches the maximum.
  return std::to_wstring(static_cast<int>(Fraction(bar) * 100.0)) + L"%";
}

LRESULT OnPaint(HWND window, Progressbar* bar) {
  BufferedPaint paint(window);
  HDC dc = paint.dc();
  const RECT& rect = paint.rect();
  FillSolid(dc, rect, kKitWindowBack);
  FillRounded(dc, rect, kWhite, kBorder);
  // The track lies 3 pixels inside the rounded border.
  const RECT track = {rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3};
  // The width is truncated, e.g. a track 194 wide at 0.25 fills 48 pixels.
  const int filled = static_cast<int>((track.right - track.left) * Fraction(bar));
  if (filled > 0) {
    FillSolid(dc, {track.left, track.top, track.left + filled, track.bottom},
              IsWindowEnabled(window) ? kAccent : kTextDisabled);
  }
  // The percentage in dark letters over the empty part and white ones over the filled part.
  const std::wstring text = PercentText(bar);
  HGDIOBJ oldFont = SelectObject(dc, bar->font.get());
  SetBkMode(dc, TRANSPARENT);
  RECT textRect = rect;
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  SetTextColor(dc, kText);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, format);
  if (filled > 0) {
    // The second, white drawing is clipped to the filled part, so each letter changes colour
    // exactly at the edge of the fill.
    HRGN clip = CreateRectRgn(track.left, track.top, track.left + filled, track.bottom);
    SelectClipRgn(dc, clip);
    SetTextColor(dc, kWhite);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, format);
    // The clip is removed before the region is deleted; SelectClipRgn kept its own copy.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
  }
  SelectObject(dc, oldFont);
  return 0;
}

Progressbar* NewProgressbar() {
  auto* bar = new Progressbar();
  // The bar uses the bold 14-pixel kit font.
  bar->font.reset(CreateKitFont(14, true));
  return bar;
}

// The bar's text is its percentage, copied as the system's controls copy theirs: as much as
// fits, always terminated.
LRESULT OnGetText(Progressbar* bar, WPARAM wParam, LPARAM lParam) {
  const std::wstring text = PercentText(bar);
  auto* buffer = reinterpret_cast<wchar_t*>(lParam);
  const size_t capacity = static_cast<size_t>(wParam);
  // A null or zero-length buffer receives nothing, and 0 is returned.
  if (buffer == nullptr || capacity == 0) return 0;
  // Longer text is cut to leave room for the terminator, e.g. "66%" with a capacity of 3 copies
  // "66".
  const size_t count = text.size() < capacity ? text.size() : capacity - 1;
  text.copy(buffer, count);
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

LRESULT SetValue(HWND window, int32_t* value, WPARAM wanted) {
  *value = static_cast<int32_t>(wanted);
  Repaint(window);
  return 0;
}

LRESULT CALLBACK ProgressbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Progressbar* bar = StateOf<Progressbar>(window);
  switch (message) {
    case WM_NCCREATE: AttachState(window, NewProgressbar()); break;
    case WM_NCDESTROY: FreeState<Progressbar>(window); break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(window, bar);
    case WM_ENABLE: Repaint(window); return 0;
    // The length matches what WM_GETTEXT copies when the buffer is large enough.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(PercentText(bar).size());
    case WM_GETTEXT: return OnGetText(bar, wParam, lParam);
    // Returning FALSE reports that the text was not set.
    case WM_SETTEXT: return FALSE;  // the bar shows its position, not a text of its own
    case EXM_GETPOSITION: return bar->position;
    case EXM_SETPOSITION: return SetValue(window, &bar->position, wParam);
    case EXM_GETMAXIMUM: return bar->maximum;
    case EXM_SETMAXIMUM: return SetValue(window, &bar->maximum, wParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateKitProgressbar(HWND parent, const ControlTemplate& control, int id) {
  if (!RegisterKitClass(kClass, ProgressbarProc)) return nullptr;
  // No template is passed on, so every bar starts at 0 of 100, whatever the template holds.
  return CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, control.left, control.top,
                         control.width, control.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}
