// WindowEx: the caption bar of a kit window — icon, caption, close button — which also
// moves the window when dragged.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"

namespace {

const wchar_t kClass[] = L"ExuiWindowEx";

struct WindowPart {
  HFONT font = nullptr;
  HICON icon = nullptr;
  bool closeHot = false;
  bool closePressed = false;
  bool dragging = false;
  POINT dragOffset = {};  // cursor position within the window when the drag began
  bool tracking = false;
};

RECT CloseButtonRect(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  const int width = rect.bottom + 10;
  return {rect.right - width, 0, rect.right, rect.bottom};
}

void OnPaint(HWND window, WindowPart* part) {
  BufferedPaint paint(window);
  HDC dc = paint.dc();
  const RECT& rect = paint.rect();
  FillSolid(dc, rect, kAccent);

  const int iconSize = 16;
  const int iconTop = (rect.bottom - iconSize) / 2;
  DrawKitIcon(dc, part->icon, 8, iconTop, iconSize, false);

  const RECT close = CloseButtonRect(window);
  if (part->closeHot || part->closePressed) {
    FillSolid(dc, close, part->closePressed ? RGB(0xB8, 0x2A, 0x2A) : kCloseHover);
  }
  // The close cross: two diagonals of 10 pixels, two pixels thick.
  const int cx = (close.left + close.right) / 2;
  const int cy = (close.top + close.bottom) / 2;
  GdiObject pen(CreatePen(PS_SOLID, 2, kWhite));
  HGDIOBJ oldPen = SelectObject(dc, pen.get());
  MoveToEx(dc, cx - 5, cy - 5, nullptr);
  LineTo(dc, cx + 5, cy + 5);
  MoveToEx(dc, cx + 5, cy - 5, nullptr);
  LineTo(dc, cx - 5, cy + 5);
  SelectObject(dc, oldPen);

  const std::wstring caption = WindowTextOf(GetParent(window));
  HGDIOBJ oldFont = SelectObject(dc, part->font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  RECT text = {8 + iconSize + 8, 0, close.left - 4, rect.bottom};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

void SetCloseState(HWND window, WindowPart* part, bool hot, bool pressed) {
  if (part->closeHot == hot && part->closePressed == pressed) return;
  part->closeHot = hot;
  part->closePressed = pressed;
  const RECT close = CloseButtonRect(window);
  InvalidateRect(window, &close, FALSE);
}

LRESULT CALLBACK WindowPartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPart* part = StateOf<WindowPart>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* created = new WindowPart();
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const int captionHeight = create->cy;
      created->font = CreateKitFont(captionHeight >= 30 ? 14 : 13, true);
      const int icon = static_cast<int>(reinterpret_cast<INT_PTR>(create->lpCreateParams));
      created->icon = LoadKitIcon(icon != 0 ? icon : 1, 16);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      break;
    }
    case WM_NCDESTROY:
      if (part != nullptr) {
        DeleteObject(part->font);
        if (part->icon != nullptr) DestroyIcon(part->icon);
        delete part;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint(window, part);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, FALSE);
      return result;
    }
    case WM_LBUTTONDOWN: {
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT close = CloseButtonRect(window);
      SetCapture(window);
      if (PtInRect(&close, point)) {
        SetCloseState(window, part, true, true);
      } else {
        part->dragging = true;
        part->dragOffset = point;
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (!part->tracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
        part->tracking = TrackMouseEvent(&track) != FALSE;
      }
      if (part->dragging) {
        POINT screen = point;
        ClientToScreen(window, &screen);
        SetWindowPos(GetParent(window), nullptr, screen.x - part->dragOffset.x,
                     screen.y - part->dragOffset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      const RECT close = CloseButtonRect(window);
      const bool inside = PtInRect(&close, point) != FALSE;
      SetCloseState(window, part, inside, part->closePressed && inside);
      return 0;
    }
    case WM_MOUSELEAVE:
      part->tracking = false;
      if (GetCapture() != window) SetCloseState(window, part, false, false);
      return 0;
    case WM_LBUTTONUP: {
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT close = CloseButtonRect(window);
      const bool wasPressed = part->closePressed;
      part->dragging = false;
      ReleaseCapture();
      SetCloseState(window, part, PtInRect(&close, point) != FALSE, false);
      if (wasPressed && PtInRect(&close, point)) PostMessageW(GetParent(window), WM_CLOSE, 0, 0);
      return 0;
    }
    case WM_CAPTURECHANGED:
      part->dragging = false;
      SetCloseState(window, part, false, false);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateWindowPart(HWND parent, int id, int captionHeight, int iconResource) {
  RegisterKitClass(kClass, WindowPartProc);
  RECT client;
  GetClientRect(parent, &client);
  const std::wstring caption = WindowTextOf(parent);
  return CreateWindowExW(0, kClass, caption.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                         captionHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr),
                         reinterpret_cast<void*>(static_cast<INT_PTR>(iconResource)));
}
