// EditboxEx: a flat framed box around the system's edit control, which does the editing.
// The box answers for it: WM_SETTEXT/WM_GETTEXT reach the edit, the focus passes to it.
// Every box keeps its text exactly, line breaks included; a multi-line box (the log) shows
// its newest line after every change of text.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"

namespace {

const wchar_t kClass[] = L"ExuiEditboxEx";
const wchar_t kEditSubclass[] = L"ExuiEditboxEx.Procedure";

struct Editbox {
  HWND edit = nullptr;
  GdiObject font;
  GdiObject background;
  GdiObject disabledBackground;
  bool multiline = false;
  bool focused = false;
};

// A single-line box keeps Enter out, as the system's single-line edit does.
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditSubclass));
  if ((message == WM_CHAR && (wParam == L'\r' || wParam == L'\n')) ||
      (message == WM_KEYDOWN && wParam == VK_RETURN)) {
    return 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(edit, kEditSubclass);
  }
  return CallWindowProcW(previous, edit, message, wParam, lParam);
}

void Layout(HWND window, Editbox* box) {
  RECT rect;
  GetClientRect(window, &rect);
  if (box->multiline) {
    MoveWindow(box->edit, 5, 4, rect.right - 6, rect.bottom - 5, TRUE);
    return;
  }
  HDC dc = GetDC(box->edit);
  HGDIOBJ old = SelectObject(dc, box->font.get());
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box->edit, dc);
  const int lineHeight = metrics.tmHeight + 1;
  const int top = (rect.bottom - lineHeight) / 2;
  MoveWindow(box->edit, 6, top > 1 ? top : 1, rect.right - 12, lineHeight, TRUE);
}

void ShowNewestLine(Editbox* box) {
  if (box->multiline) SendMessageW(box->edit, WM_VSCROLL, SB_BOTTOM, 0);
}

// A text that only adds to the end of a multi-line box's text (the log's every append) is
// added at the end: the edit control then lays out the new lines only, not the whole log.
LRESULT OnSetText(Editbox* box, const wchar_t* text) {
  const std::wstring wanted = text != nullptr ? text : L"";
  if (box->multiline) {
    const std::wstring current = WindowTextOf(box->edit);
    if (wanted.size() > current.size() && wanted.compare(0, current.size(), current) == 0) {
      const WPARAM end = current.size();
      SendMessageW(box->edit, EM_SETSEL, end, static_cast<LPARAM>(end));
      SendMessageW(box->edit, EM_REPLACESEL, FALSE,
                   reinterpret_cast<LPARAM>(wanted.c_str() + current.size()));
      ShowNewestLine(box);
      return TRUE;
    }
  }
  const LRESULT result = SendMessageW(box->edit, WM_SETTEXT, 0,
                                      reinterpret_cast<LPARAM>(wanted.c_str()));
  ShowNewestLine(box);
  return result;
}

LRESULT OnPaint(HWND window, Editbox* box) {
  BufferedPaint paint(window);
  const bool enabled = IsWindowEnabled(window) != FALSE;
  FillRounded(paint.dc(), paint.rect(), enabled ? kWhite : kDisabledBack,
              box->focused ? kAccent : kBorder);
  // The pixels just outside the corners belong to the window's background.
  const RECT& r = paint.rect();
  for (const POINT corner : {POINT{0, 0}, POINT{r.right - 1, 0}, POINT{0, r.bottom - 1},
                             POINT{r.right - 1, r.bottom - 1}}) {
    SetPixelV(paint.dc(), corner.x, corner.y, kKitWindowBack);
  }
  return 0;
}

LRESULT OnCreate(HWND window, Editbox* box, const CREATESTRUCTW& create) {
  const auto* control = static_cast<const ControlTemplate*>(create.lpCreateParams);
  box->multiline = control->multiline;
  box->font.reset(CreateKitFont(14));
  box->background.reset(CreateSolidBrush(kWhite));
  box->disabledBackground.reset(CreateSolidBrush(kDisabledBack));
  // Multi-line underneath in every box, so that a text with line breaks is kept whole.
  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_NOHIDESEL;
  style |= box->multiline ? (ES_AUTOVSCROLL | WS_VSCROLL) : ES_AUTOHSCROLL;
  if (control->readOnly) style |= ES_READONLY;
  box->edit = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 10, 10, window, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (box->edit == nullptr) return -1;
  SendMessageW(box->edit, WM_SETFONT, reinterpret_cast<WPARAM>(box->font.get()), FALSE);
  SendMessageW(box->edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  SendMessageW(box->edit, EM_SETLIMITTEXT, 0, 0);
  if (!box->multiline) {
    SetPropW(box->edit, kEditSubclass,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(box->edit, GWLP_WNDPROC)));
    SetWindowLongPtrW(box->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
  }
  SetWindowTextW(box->edit, TemplateText(*control).c_str());
  Layout(window, box);
  return 0;
}

LRESULT OnSize(HWND window, Editbox* box) {
  if (box->edit != nullptr) Layout(window, box);
  return 0;
}

LRESULT OnEnable(HWND window, Editbox* box, bool enabled) {
  EnableWindow(box->edit, enabled);
  Repaint(window);
  TellParentOfEnable(window, enabled);
  return 0;
}

// The frame shows the accent colour while the edit inside has the focus.
LRESULT OnCommand(HWND window, Editbox* box, WPARAM wParam, LPARAM lParam) {
  const UINT code = HIWORD(wParam);
  if (reinterpret_cast<HWND>(lParam) == box->edit &&
      (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
    box->focused = code == EN_SETFOCUS;
    Repaint(window);
  }
  return 0;
}

LRESULT OnControlColour(HWND window, Editbox* box, HDC dc) {
  const bool enabled = IsWindowEnabled(window) != FALSE;
  SetTextColor(dc, enabled ? kText : kTextDisabled);
  SetBkColor(dc, enabled ? kWhite : kDisabledBack);
  return reinterpret_cast<LRESULT>(enabled ? box->background.get()
                                           : box->disabledBackground.get());
}

LRESULT CALLBACK EditboxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Editbox* box = StateOf<Editbox>(window);
  switch (message) {
    case WM_NCCREATE: AttachState(window, new Editbox()); break;
    case WM_CREATE: return OnCreate(window, box, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_NCDESTROY: FreeState<Editbox>(window); break;
    case WM_SIZE: return OnSize(window, box);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(window, box);
    case WM_SETTEXT: return OnSetText(box, reinterpret_cast<const wchar_t*>(lParam));
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return SendMessageW(box->edit, message, wParam, lParam);
    case WM_SETFOCUS: SetFocus(box->edit); return 0;
    case WM_ENABLE: return OnEnable(window, box, wParam != FALSE);
    case WM_COMMAND: return OnCommand(window, box, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return OnControlColour(window, box, reinterpret_cast<HDC>(wParam));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateKitEditbox(HWND parent, const ControlTemplate& control, int id) {
  HCURSOR beam = LoadCursorW(nullptr, MAKEINTRESOURCEW(32513));
  if (!RegisterKitClass(kClass, EditboxProc, beam)) return nullptr;
  return CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN,
                         control.left, control.top, control.width, control.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), const_cast<ControlTemplate*>(&control));
}
