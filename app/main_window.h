// The program's spine: start-up, the main window and shutdown.
#pragma once
#include <cstdint>

#include "platform/runtime/window.h"

class 热键类;

extern const WindowTemplate MainWindow;

// The program's one hotkey object, created first at start-up and destroyed at exit.
extern 热键类* g_hotkeys;

extern int32_t g_mainWindowWidth;
extern int32_t g_mainWindowHeight;

int32_t ProgramEntry();
