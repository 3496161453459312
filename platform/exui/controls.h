// The kit's controls, one creator each; kit.cpp picks the one for a template's kind.
#pragma once
#include <windows.h>

#include "platform/runtime/window.h"

HWND CreateWindowPart(HWND parent, int id, int captionHeight, int iconResource);
HWND CreateKitButton(HWND parent, const ControlTemplate& control, int id);  // both kinds
HWND CreateKitLabel(HWND parent, const ControlTemplate& control, int id);
HWND CreateKitEditbox(HWND parent, const ControlTemplate& control, int id);
HWND CreateKitProgressbar(HWND parent, const ControlTemplate& control, int id);

// Registers a kit window class once.
void RegisterKitClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor = nullptr);

// The control state a procedure keeps in GWLP_USERDATA.
template <typename State>
State* StateOf(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
