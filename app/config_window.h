// The configuration window "配置": edits and saves the seven values.
#pragma once
#include "platform/runtime/window.h"

// The window's own icon (a gear), in the program's resources.
constexpr int CONFIG_WINDOW_ICON = 200;

extern const WindowTemplate ConfigWindow;

// The click handler of the main window's "配置": opens ConfigWindow modally over it.
void OnConfigureClick();
// Fills edit box n with field n of g_config.
void OnConfigWindowCreated();
// "保存": writes the seven boxes to "alink.ini" exactly as typed, reloads g_config from the
// file and closes the window. The file is replaced in one step; when that fails a message box
// says why, and the old file, g_config and the window with its edits stay as they were.
void OnSaveClick();
