// The about window "关于...".
#pragma once
#include "platform/runtime/window.h"

// The window's own icon (an information sign), in the program's resources.
constexpr int ABOUT_WINDOW_ICON = 201;

extern const WindowTemplate AboutWindow;

// The click handler of the main window's "关于...": opens AboutWindow modally over it.
void OnAboutClick();
// Gives the about label its background colour, which stays fully transparent.
void OnAboutWindowCreated();
