// Windows built from templates, their controls' properties and their events.
// A loaded window is addressed by its template and a control by its name (GBK).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/window_template.h"

enum class Property { Content, Disabled, Position, Maximum, Width, Height, BackgroundColour };

// Every window: no event while it is being built; then created, position changed and size
// changed (each only while the window still exists); then the window shows. Afterwards
// position changed on every WM_MOVE, size changed on every WM_SIZE, will be destroyed at
// WM_DESTROY. Esc closes a window, Tab moves the focus through its boxes and buttons.
// The window part (WindowEx) spans the caption strip whatever the template's size for it.

// Builds the start-up window, shows it and raises its first events before it returns; a
// window that cannot be built is the fatal error "载入启动窗口失败". Its destruction ends
// the message loop.
void LoadStartupWindow(const WindowTemplate& window);

// Builds and shows a window, owned by the parent's (or, modal without a parent, by the
// active window); modal, it returns only when the window has been destroyed and every other
// window of the program takes no input meanwhile. False when it cannot be built or a window
// of that template is already loaded.
bool LoadWindow(const WindowTemplate& window, const WindowTemplate* parent, bool modal);

// Destroys a loaded window, without a close query, once the UI thread next handles its
// messages.
void UnloadWindow(const WindowTemplate& window);

// The handle of the loaded window; nullptr when it is not loaded.
HWND GetWindowHandle(const WindowTemplate& window);

// The child-window id of the named control: 100 + its position in the template, so another
// process finds it with GetDlgItem. 0 when the template has no such control.
int ControlId(const WindowTemplate& window, const char* control);

// control nullptr stands for the window itself. From any thread: a call on another thread
// is carried out on the UI thread. An unknown window or control reads 0 or "" and takes no write.
// Content is a control's text (the caption for the window); Width and Height are outer sizes
// (a write keeps the left and top edges); Disabled is 1 or 0; Position and Maximum belong to
// progress bars, BackgroundColour (ARGB) to labels.
int32_t ReadProperty(const WindowTemplate& window, const char* control, Property property);
std::string ReadTextProperty(const WindowTemplate& window, const char* control, Property property);
void WriteProperty(const WindowTemplate& window, const char* control, Property property,
                   int32_t value);
void WriteProperty(const WindowTemplate& window, const char* control, Property property,
                   const std::string& value);
