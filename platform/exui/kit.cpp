/*
 * Holds the shared plumbing for the kit's custom-drawn controls: class registration, repaint and
 * text helpers, mouse-leave tracking, and the dispatch that builds a child window from a control
 * template. CreateKitControl sends each ControlKind to its own creator, and the window part
 * receives the caption height that KitCaptionHeight derives from the template. The controls'
 * window procedures call Repaint, SetTextAndRepaint, MousePoint and TrackMouseLeave from their
 * message handlers.
 */
#include "platform/exui/kit.h"

#include <algorithm>

#include "platform/exui/controls.h"
#include "platform/exui/theme.h"
#include "platform/runtime/wide_text.h"

bool RegisterKitClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  // Registration is idempotent: a class already known to this module returns true without
  // registering again, so every creator can call this before each CreateWindowExW.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return true;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // A null cursor falls back to a system cursor loaded by id.
  windowClass.hCursor = cursor != nullptr ? cursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) != 0;
}

// FALSE leaves the background unerased, because the controls repaint every pixel themselves.
void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

LRESULT SetTextAndRepaint(HWND window, WPARAM wParam, LPARAM lParam) {
  // Default processing stores the text first, so the repaint that follows reads the new text;
  // DefWindowProcW's result is passed back unchanged.
  const LRESULT result = DefWindowProcW(window, WM_SETTEXT, wParam, lParam);
  Repaint(window);
  return result;
}

void TellParentOfEnable(HWND window, bool enabled) {
  // Only disabling is reported: the control id goes in the low word and EXN_DISABLED in the high
  // word.
  if (enabled) return;
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), EXN_DISABLED),
               reinterpret_cast<LPARAM>(window));
}

POINT MousePoint(LPARAM lParam) {
  // Casting through short keeps coordinates left of or above the window negative while the mouse
  // is captured, e.g. LOWORD 0xFFFB becomes -5, not 65531.
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

void TrackMouseLeave(HWND window, bool* tracking) {
  // The flag stays set until the WM_MOUSELEAVE handler clears it, so one request is made per
  // hover; it records whether TrackMouseEvent succeeded.
  if (*tracking) return;
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
  *tracking = TrackMouseEvent(&track) != FALSE;
}

std::wstring TemplateText(const ControlTemplate& control) {
  // A null text becomes empty before the GBK-to-UTF-16 conversion.
  return GbkToWide(control.text != nullptr ? control.text : "");
}

HWND CreateKitControl(HWND parent, const ControlTemplate& control, int id, int captionHeight,
                      int iconResource) {
  switch (control.kind) {
    case ControlKind::WindowEx:
      return CreateWindowPart(parent, id, captionHeight, iconResource);
    case ControlKind::SuperbuttonEx:
    case ControlKind::ButtonEx:
      return CreateKitButton(parent, control, id);
    case ControlKind::LabelEx:
      return CreateKitLabel(parent, control, id);
    case ControlKind::EditboxEx:
      return CreateKitEditbox(parent, control, id);
    case ControlKind::ProgressbarEx:
      return CreateKitProgressbar(parent, control, id);
  }
  // A kind with no case yields nullptr.
  return nullptr;
}

bool KitControlTakesFocus(ControlKind kind) {
  return kind == ControlKind::SuperbuttonEx || kind == ControlKind::ButtonEx ||
         kind == ControlKind::EditboxEx;
}

int KitCaptionHeight(const WindowTemplate& window) {
  // Starting from the window height gives a bar of 32 when there is no other control; e.g. a
  // topmost control at 30 gives 22, clamped to 24, and one at 36 gives 28.
  int top = window.height;
  for (const ControlTemplate& control : window.controls) {
    if (control.kind != ControlKind::WindowEx) top = std::min(top, static_cast<int>(control.top));
  }
  // A gap of 8 pixels below the bar where there is room, a bar of 24 to 32 pixels.
  return std::max(24, std::min(32, top - 8));
}

void PaintKitWindow(HWND window, HDC dc) {
  RECT rect;
  GetClientRect(window, &rect);
  // The frame is drawn last, over the outermost pixel ring of the fill.
  FillSolid(dc, rect, kKitWindowBack);
  FrameSolid(dc, rect, kAccent);
}
