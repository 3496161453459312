// SuperbuttonEx (text and picture on a light face) and ButtonEx (text on the accent colour):
// hover, pressed, focused and disabled looks; a click by mouse, Space or Enter tells the
// parent with WM_COMMAND/BN_CLICKED.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"
#include "platform/runtime/resource_ids.h"

namespace {

const wchar_t kSuperbuttonClass[] = L"ExuiSuperbuttonEx";
const wchar_t kButtonClass[] = L"ExuiButtonEx";

// Per-window state, created in WM_NCCREATE and deleted in WM_NCDESTROY; its destructor destroys
// the loaded picture. super picks the light-face look, hot means the mouse is over the button, and
// tracking records that WM_MOUSELEAVE has been asked for.
struct Button {
  bool super = false;
  GdiObject font;
  HICON picture = nullptr;
  int pictureSize = 0;
  bool hot = false;
  bool pressed = false;  // held by the mouse or by Space
  bool tracking = false;

  ~Button() {
    if (picture != nullptr) DestroyIcon(picture);
  }
};

// ButtonPicture::None gives 0, and NewButton then loads no picture.
int PictureResource(ButtonPicture picture) {
  switch (picture) {
    case ButtonPicture::Sweep: return SWEEP_PICTURE_ICON;
    case ButtonPicture::Clock: return CLOCK_PICTURE_ICON;
    case ButtonPicture::Gear: return GEAR_PICTURE_ICON;
    case ButtonPicture::Info: return INFO_PICTURE_ICON;
    case ButtonPicture::None: break;
  }
  return 0;
}

LRESULT OnPaint(HWND window, Button* button) {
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
  HGDIOBJ oldFont = SelectObject(dc, button->font.get());
  SIZE textSize = {};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize);
  // The picture, an 8-pixel gap and the text are centred as one group: with a 16-pixel picture,
  // text 60 pixels wide and a 120-pixel button, groupWidth is 84, left is 18 and the text starts
  // at 42.
  const int gap = button->picture != nullptr ? 8 : 0;
  const int pictureWidth = button->picture != nullptr ? button->pictureSize : 0;
  const int groupWidth = pictureWidth + gap + textSize.cx;
  const int left = (rect.right - groupWidth) / 2;
  if (button->picture != nullptr) {
    DrawKitIcon(dc, button->picture, left, (rect.bottom - button->pictureSize) / 2,
                button->pictureSize, !enabled);
  }
  // A pressed button moves its text, but not its picture, one pixel right and one pixel down.
  const int shift = button->pressed ? 1 : 0;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  RECT textRect = {left + pictureWidth + gap + shift, shift, rect.right, rect.bottom + shift};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  return 0;
}

void SetLook(HWND window, Button* button, bool hot, bool pressed) {
  // Repaints only on a real change, so the stream of WM_MOUSEMOVE messages does not redraw the
  // button on every move.
  if (button->hot == hot && button->pressed == pressed) return;
  button->hot = hot;
  button->pressed = pressed;
  Repaint(window);
}

// The parent learns of the click after the button has let go of the mouse, so that the
// handler may run message loops of its own (modal windows, waits). Mouse and key messages
// posted by anyone still reach a disabled button, which clicks nothing.
void Click(HWND window) {
  // A button that is disabled between press and release sends nothing.
  if (!IsWindowEnabled(window)) return;
  SendMessageW(GetParent(window), WM_COMMAND,
               MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED), reinterpret_cast<LPARAM>(window));
}

bool ContainsPoint(HWND window, LPARAM lParam) {
  const POINT point = MousePoint(lParam);
  RECT rect;
  GetClientRect(window, &rect);
  return PtInRect(&rect, point) != FALSE;
}

// The look follows the template: a tall button gets the big font and a 32-pixel picture.
Button* NewButton(const CREATESTRUCTW& create) {
  const auto* control = static_cast<const ControlTemplate*>(create.lpCreateParams);
  auto* button = new Button();
  button->super = control->kind == ControlKind::SuperbuttonEx;
  // A button at least 56 pixels tall is big: it gets 18 instead of 14 for the font and a 32-pixel
  // instead of a 16-pixel picture.
  const bool big = create.cy >= 56;
  button->font.reset(CreateKitFont(big ? 18 : 14, big));
  button->pictureSize = big ? 32 : 16;
  const int resource = PictureResource(control->picture);
  if (resource != 0) button->picture = LoadKitIcon(resource, button->pictureSize);
  return button;
}

// Whether the button is enabled or disabled, the hover and press looks are dropped and any capture
// is released, so a button disabled mid-press neither stays drawn pressed nor clicks on release.
LRESULT OnEnable(HWND window, Button* button, bool enabled) {
  button->pressed = false;
  button->hot = false;
  if (GetCapture() == window) ReleaseCapture();
  Repaint(window);
  TellParentOfEnable(window, enabled);
  return 0;
}

LRESULT OnFocusChange(HWND window, Button* button, bool gained) {
  // Losing the focus while Space holds the button (with no capture) cancels the press, so the
  // later key-up finds pressed false and does not click; a mouse press keeps its look until the
  // mouse button is let go.
  if (!gained && button->pressed && GetCapture() != window) button->pressed = false;
  Repaint(window);
  return 0;
}

LRESULT OnLButtonDown(HWND window, Button* button) {
  SetFocus(window);
  // Capture makes the button-up reach this button even when the mouse is released outside it.
  SetCapture(window);
  SetLook(window, button, true, true);
  return 0;
}

LRESULT OnMouseMove(HWND window, Button* button, LPARAM lParam) {
  TrackMouseLeave(window, &button->tracking);
  const bool inside = ContainsPoint(window, lParam);
  // While captured, the pressed look follows whether the pointer is inside; without capture, a
  // hover alone never shows as pressed.
  SetLook(window, button, inside, GetCapture() == window && inside);
  return 0;
}

LRESULT OnMouseLeave(HWND window, Button* button) {
  button->tracking = false;
  // While captured, leaving is ignored, because WM_MOUSEMOVE keeps arriving and sets the look.
  if (GetCapture() != window) SetLook(window, button, false, false);
  return 0;
}

LRESULT OnLButtonUp(HWND window, Button* button, LPARAM lParam) {
  if (GetCapture() != window) return 0;
  const bool inside = ContainsPoint(window, lParam);
  // Capture is released before the click, so a handler that runs its own message loop gets an
  // uncaptured mouse; the release also sends WM_CAPTURECHANGED, which clears pressed first.
  ReleaseCapture();
  SetLook(window, button, inside, false);
  if (inside) Click(window);
  return 0;
}

LRESULT OnCaptureChanged(HWND window, Button* button) {
  // When another window takes the capture, the press ends without a click, since OnLButtonUp then
  // finds no capture.
  if (button->pressed) SetLook(window, button, button->hot, false);
  return 0;
}

// Space presses the button until it is let go (auto-repeats aside); Enter clicks at once.
LRESULT OnKeyDown(HWND window, Button* button, WPARAM key, LPARAM lParam) {
  // Bit 30 of lParam is the previous key state and is set on auto-repeats, which therefore do not
  // press again.
  const bool repeat = (lParam & 0x40000000) != 0;
  if (key == VK_SPACE && !repeat) SetLook(window, button, button->hot, true);
  if (key == VK_RETURN) Click(window);
  return 0;
}

LRESULT OnKeyUp(HWND window, Button* button, WPARAM key) {
  if (key == VK_SPACE && button->pressed) {
    SetLook(window, button, button->hot, false);
    Click(window);
  }
  return 0;
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Button* button = StateOf<Button>(window);
  switch (message) {
    case WM_NCCREATE:
      AttachState(window, NewButton(*reinterpret_cast<const CREATESTRUCTW*>(lParam)));
      break;
    case WM_NCDESTROY: FreeState<Button>(window); break;
    // OnPaint fills every pixel, so nothing is erased first.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(window, button);
    case WM_SETTEXT: return SetTextAndRepaint(window, wParam, lParam);
    case WM_ENABLE: return OnEnable(window, button, wParam != FALSE);
    case WM_SETFOCUS: return OnFocusChange(window, button, true);
    case WM_KILLFOCUS: return OnFocusChange(window, button, false);
    case WM_GETDLGCODE: return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    // A double click counts as a second press, so quick successive clicks are not lost.
    case WM_LBUTTONDBLCLK: return OnLButtonDown(window, button);
    case WM_MOUSEMOVE: return OnMouseMove(window, button, lParam);
    case WM_MOUSELEAVE: return OnMouseLeave(window, button);
    case WM_LBUTTONUP: return OnLButtonUp(window, button, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged(window, button);
    case WM_KEYDOWN: return OnKeyDown(window, button, wParam, lParam);
    case WM_KEYUP: return OnKeyUp(window, button, wParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateKitButton(HWND parent, const ControlTemplate& control, int id) {
  const bool super = control.kind == ControlKind::SuperbuttonEx;
  const wchar_t* className = super ? kSuperbuttonClass : kButtonClass;
  HCURSOR hand = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));
  if (!RegisterKitClass(className, ButtonProc, hand)) return nullptr;
  // The template's address travels as the creation parameter, which NewButton reads during
  // WM_NCCREATE; the class is chosen by kind, so the two looks get separate window classes.
  return CreateWindowExW(0, className, TemplateText(control).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP, control.left, control.top,
                         control.width, control.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), const_cast<ControlTemplate*>(&control));
}
