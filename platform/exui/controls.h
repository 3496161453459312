// The kit's controls, one creator each; kit.cpp picks the one for a template's kind. Also
// the few pieces every control's procedure shares.
#pragma once
#include <windows.h>

#include <string>

#include "platform/runtime/window_template.h"

HWND CreateWindowPart(HWND parent, int id, int captionHeight, int iconResource);
HWND CreateKitButton(HWND parent, const ControlTemplate& control, int id);  // both kinds
HWND CreateKitLabel(HWND parent, const ControlTemplate& control, int id);
HWND CreateKitEditbox(HWND parent, const ControlTemplate& control, int id);
HWND CreateKitProgressbar(HWND parent, const ControlTemplate& control, int id);

// Registers a kit window class once; false when it is not registered, and the control cannot
// be made.
bool RegisterKitClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor = nullptr);

// A control's state lives in its GWLP_USERDATA from WM_NCCREATE (AttachState) to
// WM_NCDESTROY (FreeState); the state's destructor releases what it holds. Both messages
// still go on to DefWindowProcW, which stores and frees the window's text.
template <typename State>
State* StateOf(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
template <typename State>
void AttachState(HWND window, State* state) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
}
template <typename State>
void FreeState(HWND window) {
  delete StateOf<State>(window);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// WM_ENABLE of a control that takes the focus: a disabled one tells its parent (EXN_DISABLED).
void TellParentOfEnable(HWND window, bool enabled);

// Redraws the whole control; the controls paint every pixel, so nothing is erased first.
void Repaint(HWND window);
// WM_SETTEXT for a control that draws its own text: store it, then redraw.
LRESULT SetTextAndRepaint(HWND window, WPARAM wParam, LPARAM lParam);

// The client point of a mouse message.
POINT MousePoint(LPARAM lParam);
// Asks once for WM_MOUSELEAVE; the control clears *tracking when the message comes.
void TrackMouseLeave(HWND window, bool* tracking);

// The template's text (GBK) as UTF-16; empty when it has none.
std::wstring TemplateText(const ControlTemplate& control);
