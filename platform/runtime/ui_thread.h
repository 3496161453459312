// The run time's own bookkeeping of the UI thread, shared by its program and window parts.
#pragma once
#include <windows.h>

// Makes the calling thread the UI thread, once; later calls change nothing. A thread that
// cannot get the message-only window through which other threads reach it is a fatal error.
void BindUiThread();

// True on the UI thread, and on any thread while none is bound yet.
bool IsUiThread();

// True from the moment the program starts to end: no event handler runs any more.
bool ProgramIsEnding();

// Every message loop of the run time dispatches through this: the windows' own keys (Tab
// moves the focus, Esc closes) first, then the usual translation and dispatch.
void DispatchUiMessage(MSG& msg);

// Handles Tab and Esc for the run time's windows; true when the message was used up.
bool TranslateWindowKeys(const MSG& msg);
