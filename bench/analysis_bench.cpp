// Times one analysis of the fixture game's board, split into what the walk is made of: the
// process calls it must make for every byte (open, read, close, trim), the records it writes
// (the table and the progress bar), its 1-ms message waits, and the rest, which is our own.
// Then the time from an F1 press to the last click of a sweep over 381 records, and the floor
// of the machine: one read of the whole board region.
//
// Runs the program's main window in this process, with the fixture game beside it; needs a
// display and the mouse and keyboard to itself, like the end-to-end tests.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/auto_mark.h"
#include "app/auto_sweep.h"
#include "app/log.h"
#include "app/game_process.h"
#include "app/main_window.h"
#include "app/working_table.h"
#include "hotkeys/hotkey_class.h"
#include "platform/runtime/file.h"
#include "platform/runtime/program.h"
#include "platform/runtime/window.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/test_support.h"

namespace {

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

double Ms(LONGLONG ticks) {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  return static_cast<double>(ticks) / perMs;
}

// Where one analysis spent its time, in performance-counter ticks.
struct Split {
  LONGLONG processCalls = 0;  // inside the game-process table's kernel calls
  LONGLONG records = 0;       // from a cell's second read to its trim, less the wait
  LONGLONG waits = 0;         // from the wait's first dispatch to the trim after it
  int32_t waitCount = 0;
  int32_t byteReads = 0;
  LONGLONG firstRead = 0;       // when the walk's first byte read started
  LONGLONG lastTrimEnd = 0;     // when its last trim ended
  LONGLONG walkProcessCalls = 0;  // the process calls between those two
  LONGLONG setupProcessCalls = 0;  // before the walk: the process lookup and three int reads
};

// Times the analysis through the game-process table, which all its kernel calls go through.
// A message kept pending from the first byte read after a wait marks the next wait: the walk
// dispatches nothing but in its waits.
class SplitTimer {
 public:
  SplitTimer() : saved_(g_gameProcessApi) {
    window_ = CreateMessageWindow("AnalysisBenchWaits", Procedure);
    active_ = this;
    g_gameProcessApi.CreateToolhelp32Snapshot = Snapshot;
    g_gameProcessApi.Process32FirstW = First;
    g_gameProcessApi.Process32NextW = Next;
    g_gameProcessApi.OpenProcess = Open;
    g_gameProcessApi.CloseHandle = Close;
    g_gameProcessApi.ReadProcessMemory = Read;
    g_gameProcessApi.SetProcessWorkingSetSize = Trim;
  }
  ~SplitTimer() {
    g_gameProcessApi = saved_;
    active_ = nullptr;
    DestroyWindow(window_);
  }

  Split Take() {
    Split s = split_;
    split_ = Split();
    return s;
  }

 private:
  template <typename Call>
  auto Timed(Call call) {
    const LONGLONG start = Now().QuadPart;
    auto result = call();
    split_.processCalls += Now().QuadPart - start;
    return result;
  }

  static HANDLE WINAPI Snapshot(DWORD flags, DWORD process) {
    return active_->Timed([&] { return active_->saved_.CreateToolhelp32Snapshot(flags, process); });
  }
  static BOOL WINAPI First(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return active_->Timed([&] { return active_->saved_.Process32FirstW(snapshot, entry); });
  }
  static BOOL WINAPI Next(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return active_->Timed([&] { return active_->saved_.Process32NextW(snapshot, entry); });
  }
  static HANDLE WINAPI Open(DWORD access, BOOL inherit, DWORD id) {
    return active_->Timed([&] { return active_->saved_.OpenProcess(access, inherit, id); });
  }
  // A read's handle is closed after it: the read's process calls end here.
  static BOOL WINAPI Close(HANDLE handle) {
    const BOOL ok = active_->Timed([&] { return active_->saved_.CloseHandle(handle); });
    active_->lastReadEnd_ = Now().QuadPart;
    return ok;
  }
  static BOOL WINAPI Read(HANDLE process, LPCVOID address, LPVOID buffer, SIZE_T size,
                          SIZE_T* done) {
    if (size == 1) {
      if (active_->split_.byteReads++ == 0) {
        active_->split_.firstRead = Now().QuadPart;
        active_->processCallsBeforeWalk_ = active_->split_.processCalls;
        active_->split_.setupProcessCalls = active_->split_.processCalls;
      }
      if (!active_->pending_) {
        active_->pending_ = PostMessageA(active_->window_, WM_APP, 0, 0) != FALSE;
      }
    }
    const BOOL ok = active_->Timed(
        [&] { return active_->saved_.ReadProcessMemory(process, address, buffer, size, done); });
    active_->lastReadEnd_ = Now().QuadPart;
    return ok;
  }
  // Every cell ends with its trim: the time since its second read went to its record, if any,
  // and to the wait that followed the record, if one did.
  static BOOL WINAPI Trim(HANDLE process, SIZE_T minimum, SIZE_T maximum) {
    const LONGLONG start = Now().QuadPart;
    Split& s = active_->split_;
    if (active_->waitStart_ != 0) {
      s.waits += start - active_->waitStart_;
      s.records += active_->waitStart_ - active_->lastReadEnd_;
      active_->waitStart_ = 0;
    } else {
      s.records += start - active_->lastReadEnd_;
    }
    const BOOL ok = active_->Timed(
        [&] { return active_->saved_.SetProcessWorkingSetSize(process, minimum, maximum); });
    s.lastTrimEnd = Now().QuadPart;
    s.walkProcessCalls = s.processCalls - active_->processCallsBeforeWalk_;
    return ok;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP || active_ == nullptr) {
      return DefWindowProcA(window, message, wParam, lParam);
    }
    active_->pending_ = false;
    active_->waitStart_ = Now().QuadPart;
    ++active_->split_.waitCount;
    return 0;
  }

  static SplitTimer* active_;
  const GameProcessApi saved_;
  HWND window_ = nullptr;
  bool pending_ = false;
  LONGLONG lastReadEnd_ = 0;
  LONGLONG waitStart_ = 0;
  LONGLONG processCallsBeforeWalk_ = 0;
  Split split_;
};
SplitTimer* SplitTimer::active_ = nullptr;

// One ReadProcessMemory of the board region with the border rows, with its open and close.
double OneBoardRead(DWORD processId, int32_t height) {
  std::vector<uint8_t> buffer((height + 2) * game_layout::kRowBytes);
  const int kRuns = 200;
  const LARGE_INTEGER start = Now();
  for (int i = 0; i < kRuns; ++i) {
    HANDLE process = OpenProcess(0x1F0FFF, FALSE, processId);
    ReadProcessMemory(process,
                      reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(game_layout::kBoardAddress)),
                      buffer.data(), buffer.size(), nullptr);
    CloseHandle(process);
  }
  return Ms(Now().QuadPart - start.QuadPart) / kRuns;
}

struct Board {
  int32_t width, height, mines;
};

}  // namespace

int main() {
  TempFolder folder(true);  // "alink.ini" and "link.EDB" go here
  // The program's start-up, less the message loop, which the analysis's waits stand in for.
  g_hotkeys = new 热键类();
  InitHotkeyList();
  LoadStartupWindow(MainWindow);
  if (GetWindowHandle(MainWindow) == nullptr) {
    std::printf("the main window did not load\n");
    return 1;
  }

  const int kRuns = 5;
  std::printf("One analysis, mean of %d runs (ms): the walk's time split into its parts, the\n"
              "time before its first byte read and after its last trim, and one read of the\n"
              "whole board region for comparison\n", kRuns);
  std::printf("%-6s %7s %6s %7s | %7s %7s %7s %7s %8s | %6s %9s %6s | %8s\n",
              "board", "records", "reads", "total", "process", "records", "waits", "(count)",
              "own", "before", "(process)", "after", "one read");
  for (const Board board : {Board{9, 9, 10}, Board{16, 16, 40}, Board{30, 16, 99}}) {
    GameOptions options;
    options.width = board.width;
    options.height = board.height;
    options.mines = board.mines;
    GameDriver game(options);
    if (!game.Started()) {
      std::printf("the fixture game did not start\n");
      return 1;
    }
    const size_t safeCells = game.SafeCells().size();
    double total = 0, process = 0, records = 0, waits = 0, before = 0, after = 0, walk = 0;
    double setupProcess = 0;
    Split last;
    for (int run = 0; run < kRuns; ++run) {
      EmptyWorkingTable();
      SplitTimer timer;
      const LARGE_INTEGER start = Now();
      OnAnalyseClick();
      const LARGE_INTEGER end = Now();
      total += Ms(end.QuadPart - start.QuadPart);
      last = timer.Take();
      process += Ms(last.walkProcessCalls);
      records += Ms(last.records);
      waits += Ms(last.waits);
      before += Ms(last.firstRead - start.QuadPart);
      setupProcess += Ms(last.setupProcessCalls);
      after += Ms(end.QuadPart - last.lastTrimEnd);
      walk += Ms(last.lastTrimEnd - last.firstRead);
    }
    if (static_cast<size_t>(GetRecordCount()) != safeCells) {
      std::printf("the analysis recorded %d of %zu safe cells\n", GetRecordCount(), safeCells);
      return 1;
    }
    total /= kRuns, process /= kRuns, records /= kRuns, waits /= kRuns;
    before /= kRuns, after /= kRuns, walk /= kRuns, setupProcess /= kRuns;
    const double own = walk - process - records - waits;
    char name[16];
    std::snprintf(name, sizeof name, "%dx%d", board.width, board.height);
    std::printf(
        "%-6s %7zu %6d %7.1f | %7.1f %7.1f %7.1f %7d %4.1f %2.0f%% | %6.1f %9.1f %6.1f | %8.3f\n",
                name, safeCells, last.byteReads, total, process, records, waits, last.waitCount,
                own, 100.0 * own / walk, before, setupProcess, after,
                OneBoardRead(game.ProcessId(), board.height));
  }

  // The mandated steps around the walk, one by one.
  {
    const int kSteps = 20;
    struct Step {
      const char* name;
      void (*run)();
    };
    const Step steps[] = {
        {"find the game (process snapshot)", [] { FindProcessByName("winmine.exe"); }},
        {"a log line", [] { AppendLogLine("开始分析扫雷数据..."); }},
        {"delete, create and open the table", [] {
           RemoveFile(SAFE_CELL_FILE);
           CreateTable(SAFE_CELL_TABLE, SafeCellFieldList());
           OpenTable(SAFE_CELL_TABLE);
         }},
        {"bar position and maximum", [] {
           WriteProperty(MainWindow, "进度条EX1", Property::Position, 0);
           WriteProperty(MainWindow, "进度条EX1", Property::Maximum, 100);
         }},
        {"register F1 and F2", [] {
           g_hotkeys->Register(GetWindowHandle(MainWindow), {}, VK_F1, AutoSweepThreadProc);
           g_hotkeys->Register(GetWindowHandle(MainWindow), {}, VK_F2, AutoMarkThreadProc);
         }},
    };
    GameDriver game;
    std::printf("\nSteps around the walk, mean of %d (ms)\n", kSteps);
    for (const Step& step : steps) {
      const LARGE_INTEGER start = Now();
      for (int i = 0; i < kSteps; ++i) step.run();
      std::printf("%-36s %8.3f\n", step.name, Ms(Now().QuadPart - start.QuadPart) / kSteps);
    }
  }

  // F1 over 381 records: the expert board with its 99 mines.
  std::printf("\nF1 press to the last click posted, 381 records (ms)\n");
  std::printf("%5s %9s\n", "run", "F1 (ms)");
  for (int run = 1; run <= 3; ++run) {
    GameOptions options;
    options.width = 30;
    options.height = 16;
    options.mines = 99;
    options.seed = run;
    GameDriver game(options);
    EmptyWorkingTable();
    OnAnalyseClick();
    const int32_t recorded = GetRecordCount();
    if (!game.PlaceCursorOnCell(1, 1)) {
      std::printf("%5d the cursor would not stay on the game's first cell\n", run);
      continue;
    }
    const LARGE_INTEGER start = Now();
    AppDriver::PressKey(VK_F1);
    // The press reaches the main window through this thread's messages; the sweep deletes
    // each record right after posting its click.
    bool swept = false;
    while (!(swept = GetRecordCount() == 0) && Ms(Now().QuadPart - start.QuadPart) < 10000) {
      ProcessEventsFor(0);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    const double ms = Ms(Now().QuadPart - start.QuadPart);
    if (recorded != 381 || !swept) {
      std::printf("%5d %9s (%d records, swept: %d)\n", run, "-", recorded, swept);
      continue;
    }
    std::printf("%5d %9.1f\n", run, ms);
    ProcessEventsFor(50);  // let the sweep's last log line land before the game goes
  }
  return 0;
}
