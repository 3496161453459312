// The run time's program life: the exit routine, the end, the fatal error and the timed wait.
#include "platform/runtime/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/runtime/ui_thread.h"
#include "platform/runtime/window.h"
#include "tests/support/test_support.h"

namespace {

DWORD g_uiThread = 0;
int g_exitRoutineRuns = 0;

// Says on stderr how it ran; a second run ends the process with 99.
void ReportingExitRoutine() {
  if (++g_exitRoutineRuns > 1) ExitProcess(99);
  std::fprintf(stderr, GetCurrentThreadId() == g_uiThread ? "exit routine on the UI thread\n"
                                                          : "exit routine on another thread\n");
  std::fflush(stderr);
}

// Ran after a fatal error, it would change the exit code.
void ForbiddenExitRoutine() { ExitProcess(7); }

void ReportToStderr(const std::string& message) {
  std::fprintf(stderr, "reported: %s\n", message.c_str());
  std::fflush(stderr);
}

void BindThisThread() {
  BindUiThread();
  g_uiThread = GetCurrentThreadId();
}

int32_t EntryReturningFour() { return 4; }

int32_t EntryEndingWithFive() {
  SetExitRoutine(ReportingExitRoutine);
  EndProgram(5);
}

TEST(ProgramDeathTest, TheExitRoutineRunsOnceOnTheUiThreadWithTheExitCode) {
  // ProgramEntry returns: its result is the exit code.
  EXPECT_EXIT(
      {
        g_uiThread = GetCurrentThreadId();
        SetExitRoutine(ReportingExitRoutine);
        StartApplication(EntryReturningFour);
      },
      ::testing::ExitedWithCode(4), "exit routine on the UI thread");
  // EndProgram inside ProgramEntry.
  EXPECT_EXIT(
      {
        g_uiThread = GetCurrentThreadId();
        StartApplication(EntryEndingWithFive);
      },
      ::testing::ExitedWithCode(5), "exit routine on the UI thread");
  // EndProgram on another thread hands the end to the UI thread.
  EXPECT_EXIT(
      {
        BindThisThread();
        SetExitRoutine(ReportingExitRoutine);
        std::thread([] { EndProgram(6); }).detach();
        for (;;) ProcessEventsFor(100);
      },
      ::testing::ExitedWithCode(6), "exit routine on the UI thread");
}

TEST(ProgramDeathTest, FatalErrorsEndWithMinusOneAndWithoutTheExitRoutine) {
  EXPECT_EXIT(
      {
        SetFatalErrorReporter(ReportToStderr);
        SetExitRoutine(ForbiddenExitRoutine);
        FatalRuntimeError(1, "heap exhausted");
      },
      ::testing::ExitedWithCode(-1), "reported: 运行时出错!");
  // A start-up window that cannot be built.
  static const WindowTemplate Unbuildable = {
      "broken", 200, 100, 0, {{"x", static_cast<ControlKind>(99), 0, 0, 10, 10}}};
  EXPECT_EXIT(
      {
        SetFatalErrorReporter(ReportToStderr);
        SetExitRoutine(ForbiddenExitRoutine);
        LoadStartupWindow(Unbuildable);
      },
      ::testing::ExitedWithCode(-1), "载入启动窗口失败");
  // A UI thread without the window that other threads reach it through: its class name is
  // taken already.
  EXPECT_EXIT(
      {
        SetFatalErrorReporter(ReportToStderr);
        SetExitRoutine(ForbiddenExitRoutine);
        WNDCLASSEXW taken = {};
        taken.cbSize = sizeof(taken);
        taken.lpfnWndProc = DefWindowProcW;
        taken.hInstance = GetModuleHandleW(nullptr);
        taken.lpszClassName = L"ZorvaneRunTime";
        RegisterClassExW(&taken);
        BindUiThread();
      },
      ::testing::ExitedWithCode(-1), "注册界面线程的消息窗口失败");
}

// A message-only window that counts what is posted to it.
int g_delivered = 0;
HANDLE g_firstDelivered = nullptr;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 7 && ++g_delivered == 1) SetEvent(g_firstDelivered);
  return DefWindowProcW(window, message, wParam, lParam);
}

double Milliseconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<double>(value.QuadPart) / 10000.0;
}

double ThreadCpuMs() {
  FILETIME created, ended, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  return Milliseconds(kernel) + Milliseconds(user);
}

TEST(ProcessEventsFor, DispatchesWhileItWaitsWithoutSpinning) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ProcessEventsForTest";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, L"ProcessEventsForTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);

  // Posted before the call, and during it from another thread once the first has been
  // dispatched, so the second can only arrive while the wait is under way.
  g_firstDelivered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  PostMessageW(window, WM_APP + 7, 0, 0);
  std::thread poster([window] {
    WaitForSingleObject(g_firstDelivered, 5000);
    PostMessageW(window, WM_APP + 7, 0, 0);
  });
  const DWORD start = GetTickCount();
  const double cpuBefore = ThreadCpuMs();
  ProcessEventsFor(300);
  const double cpu = ThreadCpuMs() - cpuBefore;
  const DWORD elapsed = GetTickCount() - start;
  poster.join();
  CloseHandle(g_firstDelivered);

  EXPECT_EQ(g_delivered, 2);
  EXPECT_GE(elapsed, 290u);  // the tick count's own grain
  EXPECT_LT(cpu, 150.0);

  // A quit message seen during the wait is left for the loop further up.
  PostQuitMessage(3);
  ProcessEventsFor(10);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(window);
}

}  // namespace
