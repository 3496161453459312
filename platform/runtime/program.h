// The program's life: start, the UI thread's message loop, the exit routine and the end.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

using ProgramEntryRoutine = int32_t (*)();
using ExitRoutine = void (*)();

// Runs the program: calls entry on this thread (the UI thread) and ends the process with
// its result, running the exit routine first. Called once, from WinMain.
[[noreturn]] void StartApplication(ProgramEntryRoutine entry);

// Makes the folder of the program's own .exe the current directory.
void ProgramStartInit();

// The routine that runs once, on the UI thread, when the program ends in order.
void SetExitRoutine(ExitRoutine routine);

// Ends the program: no handler runs again, the exit routine runs once, and the process ends
// with every thread and the given code. Does not return.
[[noreturn]] void EndProgram(int32_t exitCode);

// Dispatches the UI thread's messages until the quit message arrives.
void RunMessageLoop();

// Dispatches pending messages, and goes on dispatching (waiting without spinning) until more
// than the given milliseconds have passed since the call.
void ProcessEventsFor(int32_t milliseconds);

// Runs the operation on the UI thread as one whole and returns when it is done; called on
// the UI thread itself it simply runs it.
void RunOnUiThread(const std::function<void()>& operation);

// Hands the operation to the UI thread and returns at once, for a caller that must not wait
// for it; it runs when the UI thread next dispatches its messages. False when it could not be
// handed over (no UI thread, or its queue is full): then it never runs.
bool PostToUiThread(std::function<void()> operation);

// The run time's fatal error: a message box whose text begins "运行时出错!", then the
// process ends with exit code -1 and without the exit routine.
[[noreturn]] void FatalRuntimeError(int32_t code, const std::string& text);

// How a fatal error is shown; tests replace the message box with something that cannot block.
using FatalErrorReporter = void (*)(const std::string& message);
void SetFatalErrorReporter(FatalErrorReporter reporter);
