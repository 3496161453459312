// WindowEx: the caption bar of a kit window — icon, caption, close button — which also
// moves the window when dragged.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"
#include "platform/runtime/resource_ids.h"

namespace {

// RegisterKitClass registers this class on the first caption bar only.
const wchar_t kClass[] = L"ExuiWindowEx";

// closeHot and closePressed set the close button's look; dragging and dragOffset move the parent;
// tracking records a pending mouse-leave request.
struct WindowPart {
  GdiObject font;
  HICON icon = nullptr;
  bool closeHot = false;
  bool closePressed = false;
  bool dragging = false;
  POINT dragOffset = {};  // cursor position within the window when the drag began
  bool tracking = false;

  // The icon belongs to this state and is destroyed with it at WM_NCDESTROY; the font is freed by
  // its GdiObject.
  ~WindowPart() {
    if (icon != nullptr) DestroyIcon(icon);
  }
};

RECT CloseButtonRect(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  // The button sits flush right and is 10 pixels wider than the bar is high, e.g. a bar 28 high
  // gets a button 38 wide.
  const int width = rect.bottom + 10;
  return {rect.right - width, 0, rect.right, rect.bottom};
}

LRESULT OnPaint(HWND window, WindowPart* part) {
  BufferedPaint paint(window);
  HDC dc = paint.dc();
  const RECT& rect = paint.rect();
  FillSolid(dc, rect, kAccent);

  const int iconSize = 16;
  // The icon is centred vertically, e.g. a bar 28 high puts it at y 6.
  const int iconTop = (rect.bottom - iconSize) / 2;
  DrawKitIcon(dc, part->icon, 8, iconTop, iconSize, false);

  const RECT close = CloseButtonRect(window);
  // Pressed uses a darker red than hover; otherwise the button has no fill of its own.
  if (part->closeHot || part->closePressed) {
    FillSolid(dc, close, part->closePressed ? RGB(0xB8, 0x2A, 0x2A) : kCloseHover);
  }
  // The close cross: two diagonals of 10 pixels, two pixels thick.
  const int cx = (close.left + close.right) / 2;
  const int cy = (close.top + close.bottom) / 2;
  // The pen is deselected before its GdiObject deletes it at the end of the function.
  GdiObject pen(CreatePen(PS_SOLID, 2, kWhite));
  HGDIOBJ oldPen = SelectObject(dc, pen.get());
  MoveToEx(dc, cx - 5, cy - 5, nullptr);
  LineTo(dc, cx + 5, cy + 5);
  MoveToEx(dc, cx + 5, cy - 5, nullptr);
  LineTo(dc, cx - 5, cy + 5);
  SelectObject(dc, oldPen);

  // The caption is read from the parent on each paint; this control's own text only triggers the
  // repaint.
  const std::wstring caption = WindowTextOf(GetParent(window));
  HGDIOBJ oldFont = SelectObject(dc, part->font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  // The text runs from past the icon (8+16+8 = 32) to 4 pixels before the close button and ends
  // with an ellipsis if it is too long.
  RECT text = {8 + iconSize + 8, 0, close.left - 4, rect.bottom};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  return 0;
}

void SetCloseState(HWND window, WindowPart* part, bool hot, bool pressed) {
  // Unchanged state causes no invalidation, so ordinary mouse moves do not repaint.
  if (part->closeHot == hot && part->closePressed == pressed) return;
  part->closeHot = hot;
  part->closePressed = pressed;
  const RECT close = CloseButtonRect(window);
  InvalidateRect(window, &close, FALSE);
}

// The creation parameter is the icon resource (0: the program's icon).
WindowPart* NewWindowPart(const CREATESTRUCTW& create) {
  auto* part = new WindowPart();
  // create.cy is the caption height that CreateWindowPart passed; a bar 30 or more high gets the
  // 14-pixel font, otherwise 13.
  const int captionHeight = create.cy;
  part->font.reset(CreateKitFont(captionHeight >= 30 ? 14 : 13, true));
  // The icon id travels as the integer value of the creation parameter.
  const int icon = static_cast<int>(reinterpret_cast<INT_PTR>(create.lpCreateParams));
  part->icon = LoadKitIcon(icon != 0 ? icon : PROGRAM_ICON, 16);
  return part;
}

// A press on the close button arms it; anywhere else it starts a drag of the window.
LRESULT OnLButtonDown(HWND window, WindowPart* part, LPARAM lParam) {
  const POINT point = MousePoint(lParam);
  const RECT close = CloseButtonRect(window);
  // Capture is taken in both cases, so moves and the release outside the bar still arrive here.
  SetCapture(window);
  if (PtInRect(&close, point)) {
    SetCloseState(window, part, true, true);
  } else {
    part->dragging = true;
    // dragOffset is in the bar's client coordinates; MoveDraggedWindow subtracts it from the
    // cursor's screen position.
    part->dragOffset = point;
  }
  return 0;
}

// The dragged window follows the cursor, keeping the point where the drag began under it.
void MoveDraggedWindow(HWND window, const WindowPart* part, POINT point) {
  // e.g. a drag begun at (100,10) with the cursor now at screen (600,400) places the parent at
  // (500,390).
  ClientToScreen(window, &point);
  SetWindowPos(GetParent(window), nullptr, point.x - part->dragOffset.x,
               point.y - part->dragOffset.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnMouseMove(HWND window, WindowPart* part, LPARAM lParam) {
  const POINT point = MousePoint(lParam);
  // Each move requests a leave notification unless one is already pending.
  TrackMouseLeave(window, &part->tracking);
  if (part->dragging) {
    MoveDraggedWindow(window, part, point);
    return 0;
  }
  const RECT close = CloseButtonRect(window);
  // pressed stays true only while the cursor is inside: leaving the button clears it for good, so
  // a release back over the button no longer closes the window.
  const bool inside = PtInRect(&close, point) != FALSE;
  SetCloseState(window, part, inside, part->closePressed && inside);
  return 0;
}

LRESULT OnMouseLeave(HWND window, WindowPart* part) {
  // Clearing the flag lets the next move request tracking again.
  part->tracking = false;
  // While the bar holds the capture, the move and release handlers keep the close state up to
  // date.
  if (GetCapture() != window) SetCloseState(window, part, false, false);
  return 0;
}

// The window closes when the press that armed the close button is let go over it.
LRESULT OnLButtonUp(HWND window, WindowPart* part, LPARAM lParam) {
  const POINT point = MousePoint(lParam);
  const RECT close = CloseButtonRect(window);
  // Saved first, because ReleaseCapture sends WM_CAPTURECHANGED, whose handler clears
  // closePressed.
  const bool wasPressed = part->closePressed;
  // A last move can arrive merged into the release: the window ends where the button was
  // let go.
  if (part->dragging) MoveDraggedWindow(window, part, point);
  part->dragging = false;
  ReleaseCapture();
  // The hover look is restored if the button was let go over the close button.
  SetCloseState(window, part, PtInRect(&close, point) != FALSE, false);
  // The close is posted, so the parent is not destroyed, together with this window, while this
  // handler is still running.
  if (wasPressed && PtInRect(&close, point)) PostMessageW(GetParent(window), WM_CLOSE, 0, 0);
  return 0;
}

// Losing the capture in any way ends the drag and disarms the close button.
LRESULT OnCaptureChanged(HWND window, WindowPart* part) {
  part->dragging = false;
  SetCloseState(window, part, false, false);
  return 0;
}

LRESULT CALLBACK WindowPartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPart* part = StateOf<WindowPart>(window);
  switch (message) {
    case WM_NCCREATE:
      AttachState(window, NewWindowPart(*reinterpret_cast<const CREATESTRUCTW*>(lParam)));
      break;
    case WM_NCDESTROY: FreeState<WindowPart>(window); break;
    // Answering 1 skips the erase, because OnPaint fills the whole bar.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(window, part);
    case WM_SETTEXT: return SetTextAndRepaint(window, wParam, lParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(window, part, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(window, part, lParam);
    case WM_MOUSELEAVE: return OnMouseLeave(window, part);
    case WM_LBUTTONUP: return OnLButtonUp(window, part, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged(window, part);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateWindowPart(HWND parent, int id, int captionHeight, int iconResource) {
  if (!RegisterKitClass(kClass, WindowPartProc)) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  const std::wstring caption = WindowTextOf(parent);
  // The bar sits at the parent's top left, as wide as the parent's client area at creation and
  // captionHeight high; the icon id goes in as the creation parameter.
  return CreateWindowExW(0, kClass, caption.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                         captionHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr),
                         reinterpret_cast<void*>(static_cast<INT_PTR>(iconResource)));
}
