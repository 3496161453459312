// Times how soon zorvane.exe, run as a process, ends after it is told to close, and how soon
// its UI thread answers again after one of its modal windows closes: the about window, the
// configuration window and the message box. Each way of closing is timed from the moment it
// is made (a key sent, a click sent, a message posted) to:
//   hidden   the window no longer visible,
//   gone     the window destroyed (for the main window: the process ended),
//   answers  the first WM_NULL sent to the main window after "gone" has come back,
// and, while that goes on, the longest that one WM_NULL round trip to the main window took.
//
// Under Wine the result depends on the prefix's "HKCU\Software\Wine\X11 Driver" value
// "Managed", which the header line shows. Needs a display and the mouse and keyboard to
// itself, like the end-to-end tests.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kRuns = 5;
constexpr DWORD kAnswerTimeoutMs = 10000;
constexpr double kDeadlineMs = 15000;

double NowMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string ManagedSetting() {
  char value[16] = {};
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", "Managed", RRF_RT_REG_SZ,
                   nullptr, value, &size) != ERROR_SUCCESS) {
    return "not set (Wine's default: Y)";
  }
  return std::string("\"") + value + "\"";
}

enum class CloseBy { EscKey, CloseBox, CloseMessage };

const char* Name(CloseBy how) {
  switch (how) {
    case CloseBy::EscKey: return "Esc";
    case CloseBy::CloseBox: return "close box";
    case CloseBy::CloseMessage: return "WM_CLOSE";
  }
  return "";
}

// What a close needs, found before the clock starts: the window in front with the focus
// where a person's key would go, and the close box at the right end of the kit's caption bar
// (the child that shows the window's caption).
struct CloseAction {
  HWND window = nullptr;
  CloseBy how = CloseBy::CloseMessage;
  POINT closeBox = {};
};

bool Prepare(HWND window, CloseBy how, const std::string& caption, HWND focusFirst,
             CloseAction* action) {
  *action = {window, how, {}};
  if (how == CloseBy::CloseMessage) return true;
  if (how == CloseBy::CloseBox) {
    HWND bar = AppDriver::ChildWithText(window, caption);
    if (bar == nullptr) return false;
    const RECT rect = WindowRect(bar);
    action->closeBox = {rect.right - 12, (rect.top + rect.bottom) / 2};
    SetCursorPos(action->closeBox.x, action->closeBox.y);
  }
  if (focusFirst != nullptr) AppDriver::Click(focusFirst);
  SetForegroundWindow(window);
  return WaitFor([&] { return GetForegroundWindow() == window; }, 5000);
}

void Close(const CloseAction& action) {
  switch (action.how) {
    case CloseBy::EscKey: AppDriver::PressKey(VK_ESCAPE); break;
    case CloseBy::CloseBox: AppDriver::ClickAt(action.closeBox); break;
    case CloseBy::CloseMessage: PostMessageW(action.window, WM_CLOSE, 0, 0); break;
  }
}

// Sends WM_NULL to the window over and over on a thread of its own and keeps every round trip.
class Pinger {
 public:
  explicit Pinger(HWND window) : window_(window), thread_([this] { Run(); }) {}
  ~Pinger() {
    stop_ = true;
    thread_.join();
  }
  // The first round trip sent at or after the time; false when there is none yet.
  bool TripSentFrom(double time, double* back) {
    std::lock_guard<std::mutex> lock(lock_);
    for (const Trip& trip : trips_) {
      if (trip.sent >= time) {
        *back = trip.back;
        return true;
      }
    }
    return false;
  }
  double LongestUpTo(double time) {
    std::lock_guard<std::mutex> lock(lock_);
    double longest = 0;
    for (const Trip& trip : trips_) {
      if (trip.sent <= time) longest = std::max(longest, trip.back - trip.sent);
    }
    return longest;
  }

 private:
  struct Trip {
    double sent, back;
  };
  void Run() {
    while (!stop_) {
      const double sent = NowMs();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result);
      const double back = NowMs();
      std::lock_guard<std::mutex> lock(lock_);
      trips_.push_back({sent, back});
    }
  }
  HWND window_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Trip> trips_;
  std::thread thread_;
};

struct Times {
  std::vector<double> hidden, gone, answers, longestStall;
  int failures = 0;
};

void PrintCell(const std::vector<double>& values) {
  if (values.empty()) {
    std::printf(" %8s", "-");
  } else {
    std::printf(" %8.0f", Median(values));
  }
}

void PrintRow(const char* window, CloseBy how, const Times& times) {
  std::printf("%-14s %-10s |", window, Name(how));
  PrintCell(times.hidden);
  PrintCell(times.gone);
  PrintCell(times.answers);
  std::printf(" |");
  PrintCell(times.longestStall);
  if (times.failures > 0) std::printf("  (%d runs failed)", times.failures);
  std::printf("\n");
}

// Caption and close box of the main window; the process-name box takes the focus first for
// Esc, as it leaves Esc to the window.
bool TimeProgramEnd(CloseBy how, Times* times) {
  AppDriver app;
  if (!app.Start()) return false;
  HWND main = app.main();
  // Started means shown; it must also be idle, or the clock would count the start-up.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result);
  CloseAction action;
  HWND focus = how == CloseBy::EscKey ? app.MainControl("编辑框EX1") : nullptr;
  if (!Prepare(main, how, "Zorvane V1.1", focus, &action)) return false;
  const double start = NowMs();
  Close(action);
  double hidden = -1;
  DWORD exitCode = 0;
  for (;;) {
    if (hidden < 0 && !IsWindowVisible(main)) hidden = NowMs() - start;
    if (app.WaitForExit(1, &exitCode)) break;
    if (NowMs() - start > kDeadlineMs) return false;
  }
  const double gone = NowMs() - start;
  times->hidden.push_back(hidden < 0 ? gone : hidden);
  times->gone.push_back(gone);
  return exitCode == 0;
}

struct ModalWindow {
  const char* label;
  const char* caption;
  const char* opener;       // the main window's button that opens it
  const char* processName;  // put in the process-name box first; nullptr to leave it
};

// Opens the modal window and waits until it and the main window are idle.
HWND Open(const AppDriver& app, const ModalWindow& modal) {
  HWND button = app.MainControl(modal.opener);
  if (!WaitFor([&] { return IsWindowEnabled(app.main()) && IsWindowEnabled(button); })) {
    return nullptr;
  }
  if (modal.processName != nullptr) {
    AppDriver::SetText(app.MainControl("编辑框EX1"), modal.processName);
  }
  AppDriver::Click(button);
  HWND window = app.WaitForWindow(modal.caption);
  if (window == nullptr) return nullptr;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(app.main(), WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result);
  return window;
}

bool TimeModalClose(const AppDriver& app, const ModalWindow& modal, CloseBy how, Times* times) {
  HWND window = Open(app, modal);
  CloseAction action;
  if (window == nullptr || !Prepare(window, how, modal.caption, nullptr, &action)) return false;
  Pinger pinger(app.main());
  const double start = NowMs();
  Close(action);
  double hidden = -1, gone = -1, answers = -1;
  for (;;) {
    const double now = NowMs();
    if (now - start > kDeadlineMs) return false;
    if (hidden < 0 && !IsWindowVisible(window)) hidden = now;
    if (gone < 0 && !IsWindow(window)) gone = now;
    if (gone >= 0 && pinger.TripSentFrom(gone, &answers)) break;
    Sleep(1);
  }
  times->hidden.push_back(hidden - start);
  times->gone.push_back(gone - start);
  times->answers.push_back(answers - start);
  times->longestStall.push_back(pinger.LongestUpTo(answers));
  return true;
}

}  // namespace

int main() {
  std::printf("zorvane.exe as a process; Wine X11 driver \"Managed\": %s\n",
              ManagedSetting().c_str());
  std::printf("Medians of %d runs, ms from the close being made\n", kRuns);
  std::printf("%-14s %-10s | %8s %8s %8s | %8s\n", "window", "closed by", "hidden", "gone",
              "answers", "stall");

  const CloseBy ways[] = {CloseBy::EscKey, CloseBy::CloseBox, CloseBy::CloseMessage};
  for (const CloseBy how : ways) {
    Times times;
    for (int run = 0; run < kRuns; ++run) {
      if (!TimeProgramEnd(how, &times)) ++times.failures;
    }
    PrintRow("main (ends)", how, times);
  }

  // One program for every modal window: a fresh start would put its start-up in the way.
  const ModalWindow modals[] = {
      {"about", "关于...", "超级按钮EX4", nullptr},
      {"configuration", "配置", "超级按钮EX3", nullptr},
      {"message box", "提示 :", "超级按钮EX1", "no-such-game.exe"},
  };
  AppDriver app;
  if (!app.Start()) {
    std::printf("the program did not start\n");
    return 1;
  }
  for (const ModalWindow& modal : modals) {
    for (const CloseBy how : ways) {
      Times times;
      for (int run = 0; run < kRuns; ++run) {
        if (!TimeModalClose(app, modal, how, &times)) ++times.failures;
      }
      PrintRow(modal.label, how, times);
    }
  }
  return 0;
}
