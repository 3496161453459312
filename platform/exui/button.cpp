// SuperbuttonEx (text and picture on a light face) and ButtonEx (text on the accent colour):
// hover, pressed, focused and disabled looks; a click by mouse, Space or Enter tells the
// parent with WM_COMMAND/BN_CLICKED.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"
#include "platform/runtime/wide_text.h"

namespace {

const wchar_t kSuperbuttonClass[] = L"ExuiSuperbuttonEx";
const wchar_t kButtonClass[] = L"ExuiButtonEx";

struct Button {
  bool super = false;
  HFONT font = nullptr;
  HICON picture = nullptr;
  int pictureSize = 0;
  bool hot = false;
  bool pressed = false;  // held by the mouse or by Space
  bool tracking = false;
};

int PictureResource(ButtonPicture picture) {
  switch (picture) {
    case ButtonPicture::Sweep: return 101;
    case ButtonPicture::Clock: return 102;
    case ButtonPicture::Gear: return 103;
    case ButtonPicture::Info: return 104;
    case ButtonPicture::None: break;
  }
  return 0;
}

void OnPaint(HWND window, Button* button) {
  BufferedPaint paint(window);
  HDC dc = paint.dc();
  const RECT& rect = paint.rect();
  FillSolid(dc, rect, kKitWindowBack);

  const bool enabled = IsWindowEnabled(window) != FALSE;
  const bool focused = GetFocus() == window;
  COLORREF face, border, text;
  if (button->super) {
    face = !enabled ? kDisabledBack : button->pressed ? kAccentPressed
                                    : button->hot     ? kAccentLight
                                                      : kWhite;
    border = !enabled ? kBorder : (button->hot || button->pressed || focused) ? kAccent : kBorder;
    text = enabled ? kText : kTextDisabled;
  } else {
    face = !enabled ? kDisabledBack : button->pressed ? kAccentDark
                                    : button->hot     ? kAccentHover
                                                      : kAccent;
    border = !enabled ? kBorder : face;
    text = enabled ? kWhite : kTextDisabled;
  }
  FillRounded(dc, rect, face, border);
  if (focused && enabled) {
    const RECT ring = {rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    FrameSolid(dc, ring, button->super ? kAccentPressed : kAccentLight);
  }

  const std::wstring caption = WindowTextOf(window);
  HGDIOBJ oldFont = SelectObject(dc, button->font);
  SIZE textSize = {};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize);
  const int gap = button->picture != nullptr ? 8 : 0;
  const int pictureWidth = button->picture != nullptr ? button->pictureSize : 0;
  const int groupWidth = pictureWidth + gap + textSize.cx;
  const int left = (rect.right - groupWidth) / 2;
  if (button->picture != nullptr) {
    DrawKitIcon(dc, button->picture, left, (rect.bottom - button->pictureSize) / 2,
                button->pictureSize, !enabled);
  }
  const int shift = button->pressed ? 1 : 0;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  RECT textRect = {left + pictureWidth + gap + shift, shift, rect.right, rect.bottom + shift};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

void SetLook(HWND window, Button* button, bool hot, bool pressed) {
  if (button->hot == hot && button->pressed == pressed) return;
  button->hot = hot;
  button->pressed = pressed;
  InvalidateRect(window, nullptr, FALSE);
}

// The parent learns of the click after the button has let go of the mouse, so that the
// handler may run message loops of its own (modal windows, waits).
void Click(HWND window) {
  SendMessageW(GetParent(window), WM_COMMAND,
               MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED), reinterpret_cast<LPARAM>(window));
}

bool ContainsPoint(HWND window, LPARAM lParam) {
  const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT rect;
  GetClientRect(window, &rect);
  return PtInRect(&rect, point) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Button* button = StateOf<Button>(window);
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const auto* control = static_cast<const ControlTemplate*>(create->lpCreateParams);
      auto* created = new Button();
      created->super = control->kind == ControlKind::SuperbuttonEx;
      const bool big = create->cy >= 56;
      created->font = CreateKitFont(big ? 18 : 14, big);
      created->pictureSize = big ? 32 : 16;
      const int resource = PictureResource(control->picture);
      if (resource != 0) created->picture = LoadKitIcon(resource, created->pictureSize);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      break;
    }
    case WM_NCDESTROY:
      if (button != nullptr) {
        DeleteObject(button->font);
        if (button->picture != nullptr) DestroyIcon(button->picture);
        delete button;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint(window, button);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, FALSE);
      return result;
    }
    case WM_ENABLE:
      button->pressed = false;
      button->hot = false;
      if (GetCapture() == window) ReleaseCapture();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (message == WM_KILLFOCUS && button->pressed && GetCapture() != window) {
        button->pressed = false;
      }
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window);
      SetCapture(window);
      SetLook(window, button, true, true);
      return 0;
    case WM_MOUSEMOVE: {
      if (!button->tracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
        button->tracking = TrackMouseEvent(&track) != FALSE;
      }
      const bool inside = ContainsPoint(window, lParam);
      SetLook(window, button, inside, GetCapture() == window && inside);
      return 0;
    }
    case WM_MOUSELEAVE:
      button->tracking = false;
      if (GetCapture() != window) SetLook(window, button, false, false);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != window) return 0;
      const bool inside = ContainsPoint(window, lParam);
      ReleaseCapture();
      SetLook(window, button, inside, false);
      if (inside) Click(window);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (button->pressed) SetLook(window, button, button->hot, false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && (lParam & 0x40000000) == 0) SetLook(window, button, button->hot, true);
      if (wParam == VK_RETURN) Click(window);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && button->pressed) {
        SetLook(window, button, button->hot, false);
        Click(window);
      }
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateKitButton(HWND parent, const ControlTemplate& control, int id) {
  const bool super = control.kind == ControlKind::SuperbuttonEx;
  const wchar_t* className = super ? kSuperbuttonClass : kButtonClass;
  RegisterKitClass(className, ButtonProc, LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
  return CreateWindowExW(0, className, GbkToWide(control.text != nullptr ? control.text : "").c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP, control.left, control.top,
                         control.width, control.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), const_cast<ControlTemplate*>(&control));
}
