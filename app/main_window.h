// The program's spine: start-up, the main window and shutdown.
#pragma once
#include <cstdint>

#include "platform/runtime/window.h"

class 热键类;

extern const WindowTemplate MainWindow;

// The program's one hotkey object, created first at start-up and destroyed at exit.
extern 热键类* g_hotkeys;

// The outer size MainWindow was created with; the size lock gives it back after any change.
extern int32_t g_mainWindowWidth;
extern int32_t g_mainWindowHeight;

// The first two lines of the log.
extern const char WELCOME_LINE[];
extern const char CREDIT_LINE[];

// Start-up, then the message loop; 0 when the loop ends. Run by StartApplication.
int32_t ProgramEntry();

void InitGlobals();
void CreateProgramGlobals();
// The exit routine: ReleaseGlobals, then FreeHotkeyList.
void OnProgramExit();
void ReleaseGlobals();

void OnMainWindowCreated();
void OnMainWindowSizeChanged();
void OnMainWindowDestroying();
