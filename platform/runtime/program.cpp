#include "platform/runtime/program.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>

#include "platform/runtime/ui_thread.h"
#include "platform/runtime/wide_text.h"

namespace {

constexpr UINT kRunOperation = WM_APP + 1;
constexpr UINT kRunPostedOperation = WM_APP + 3;  // WM_APP + 2 unloads a window
const wchar_t kRunWindowClass[] = L"ZorvaneRunTime";

std::atomic<DWORD> g_uiThreadId{0};
std::atomic<HWND> g_runWindow{nullptr};
std::atomic<bool> g_ending{false};
ExitRoutine g_exitRoutine = nullptr;

void ShowFatalErrorBox(const std::string& message) {
  MessageBoxW(nullptr, GbkToWide(message).c_str(), L"Zorvane",
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

FatalErrorReporter g_fatalErrorReporter = ShowFatalErrorBox;

LRESULT CALLBACK RunWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunOperation) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  if (message == kRunPostedOperation) {
    const std::unique_ptr<std::function<void()>> operation(
        reinterpret_cast<std::function<void()>*>(lParam));
    (*operation)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void BindUiThread() {
  if (g_uiThreadId.load() != 0) return;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = RunWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kRunWindowClass;
  // A message-only window: other threads hand their operations to it, and it lives as
  // long as the UI thread does. Without it every call from another thread would be lost
  // without a word, so the program does not start.
  if (RegisterClassExW(&windowClass) == 0) FatalRuntimeError(0, "注册界面线程的消息窗口失败");
  g_runWindow = CreateWindowExW(0, kRunWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (g_runWindow.load() == nullptr) FatalRuntimeError(0, "创建界面线程的消息窗口失败");
  g_uiThreadId = GetCurrentThreadId();
}

bool IsUiThread() {
  const DWORD id = g_uiThreadId.load();
  return id == 0 || id == GetCurrentThreadId();
}

bool ProgramIsEnding() { return g_ending.load(); }

void DispatchUiMessage(MSG& msg) {
  if (TranslateWindowKeys(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void RunOnUiThread(const std::function<void()>& operation) {
  if (IsUiThread()) {
    operation();
    return;
  }
  SendMessageW(g_runWindow.load(), kRunOperation, 0, reinterpret_cast<LPARAM>(&operation));
}

bool PostToUiThread(std::function<void()> operation) {
  auto posted = std::make_unique<std::function<void()>>(std::move(operation));
  const HWND runWindow = g_runWindow.load();
  if (runWindow == nullptr ||
      !PostMessageW(runWindow, kRunPostedOperation, 0, reinterpret_cast<LPARAM>(posted.get()))) {
    return false;
  }
  posted.release();  // the UI thread deletes it once it has run
  return true;
}

void StartApplication(ProgramEntryRoutine entry) {
  BindUiThread();
  EndProgram(entry());
}

void ProgramStartInit() {
  BindUiThread();
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos) return;
  SetCurrentDirectoryW(path.substr(0, slash).c_str());
}

void SetExitRoutine(ExitRoutine routine) { g_exitRoutine = routine; }

void EndProgram(int32_t exitCode) {
  if (!IsUiThread()) {
    // The exit routine belongs to the UI thread; this thread waits there until the end.
    RunOnUiThread([exitCode] { EndProgram(exitCode); });
    ExitProcess(static_cast<UINT>(exitCode));
  }
  if (!g_ending.exchange(true) && g_exitRoutine != nullptr) g_exitRoutine();
  ExitProcess(static_cast<UINT>(exitCode));
}

void RunMessageLoop() {
  BindUiThread();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchUiMessage(msg);
}

void ProcessEventsFor(int32_t milliseconds) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const double limit = milliseconds < 0 ? 0.0 : static_cast<double>(milliseconds);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The loop that waits for it further up must still see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      DispatchUiMessage(msg);
    }
    QueryPerformanceCounter(&now);
    const double elapsed = static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
                           static_cast<double>(frequency.QuadPart);
    if (elapsed > limit) return;
    const DWORD wait = static_cast<DWORD>(limit - elapsed) + 1;
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void SetFatalErrorReporter(FatalErrorReporter reporter) {
  g_fatalErrorReporter = reporter != nullptr ? reporter : ShowFatalErrorBox;
}

void FatalRuntimeError(int32_t code, const std::string& text) {
  (void)code;
  g_ending = true;
  g_fatalErrorReporter("运行时出错!\r\n" + text);
  ExitProcess(static_cast<UINT>(-1));
}
