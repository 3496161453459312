#include <windows.h>

#include "app/main_window.h"
#include "platform/runtime/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { StartApplication(ProgramEntry); }
