#include "platform/runtime/program.h"

#include <windows.h>

#include <cstdio>

namespace {

void ShowFatalErrorBox(const std::string& message) {
  MessageBoxA(nullptr, message.c_str(), "Zorvane", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

FatalErrorReporter g_fatalErrorReporter = ShowFatalErrorBox;

}  // namespace

void SetFatalErrorReporter(FatalErrorReporter reporter) {
  g_fatalErrorReporter = reporter != nullptr ? reporter : ShowFatalErrorBox;
}

void FatalRuntimeError(int32_t code, const std::string& text) {
  (void)code;
  g_fatalErrorReporter("运行时出错!\r\n" + text);
  ExitProcess(static_cast<UINT>(-1));
}

// The rest of the run time's program life is not built yet.
void StartApplication(ProgramEntryRoutine entry) { ExitProcess(static_cast<UINT>(entry())); }
void ProgramStartInit() {}
void SetExitRoutine(ExitRoutine) {}
void EndProgram(int32_t exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }
void RunMessageLoop() {}
void ProcessEventsFor(int32_t) {}
void RunOnUiThread(const std::function<void()>& operation) { operation(); }
