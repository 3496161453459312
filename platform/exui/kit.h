// The control kit: custom-drawn child windows for the run time's window templates. Every
// control is a real child window that answers WM_GETTEXT/WM_SETTEXT (UTF-16) with its text,
// takes the keyboard focus where it can be operated, and tells its parent of a click with
// WM_COMMAND/BN_CLICKED, like the system's buttons.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/runtime/window_template.h"

// Kit messages understood by the controls (others ignore them and answer 0).
constexpr UINT EXM_GETPOSITION = WM_USER + 101;    // progress bar
constexpr UINT EXM_SETPOSITION = WM_USER + 102;    // wParam: the new position
constexpr UINT EXM_GETMAXIMUM = WM_USER + 103;
constexpr UINT EXM_SETMAXIMUM = WM_USER + 104;
constexpr UINT EXM_GETBACKCOLOUR = WM_USER + 105;  // label: ARGB
constexpr UINT EXM_SETBACKCOLOUR = WM_USER + 106;

// WM_COMMAND code with which a control that takes the focus tells its parent that it has been
// disabled: the system takes the focus from a control it disables and leaves it nowhere, so
// the parent passes it on.
constexpr WORD EXN_DISABLED = 0x7E01;

// The window background every control is drawn over.
constexpr COLORREF kKitWindowBack = RGB(0xF4, 0xF6, 0xF9);

// Creates the control as a child of parent with the given id. The window part ignores the
// template's size: it spans the parent's width and the caption height, and shows the icon
// resource (0: the program's icon). nullptr on failure.
HWND CreateKitControl(HWND parent, const ControlTemplate& control, int id, int captionHeight,
                      int iconResource);

// True for the kinds that take the keyboard focus (buttons and edit boxes).
bool KitControlTakesFocus(ControlKind kind);

// The height of the caption strip of a window: what its topmost control leaves free.
int KitCaptionHeight(const WindowTemplate& window);

// Paints a window's client area: background and one-pixel frame.
void PaintKitWindow(HWND window, HDC dc);
