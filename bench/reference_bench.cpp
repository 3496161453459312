// The analysis and the F1 sweep side by side with references that make only the calls each
// must make, in one run, so that the machine's load of the moment weighs on both alike.
//
// - Analysis: from the click to the completion line, against a plain walk that disables the
//   button, makes the same process calls (a snapshot lookup, an open, a read and a close for
//   every byte, a trim per cell), writes each record to a file as a blank record and its two
//   fields, moves the progress bar, waits 1 ms after every third record and logs the two
//   lines.
// - Sweep: from the F1 press to the last safe cell open in the game, against a thread that
//   posts the same three messages per safe cell to the same game and keeps nothing on disk.
//
// Per board five games, each with three analyses of each kind and one sweep of each kind;
// the medians are printed. Runs the program's main window in this process beside the
// fixture game; needs a display and the mouse and keyboard to itself, like the end-to-end
// tests.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/analysis.h"
#include "app/config.h"
#include "app/log.h"
#include "app/main_window.h"
#include "app/working_table.h"
#include "hotkeys/hotkey_class.h"
#include "platform/runtime/program.h"
#include "platform/runtime/unique_handle.h"
#include "platform/runtime/window.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/test_support.h"

namespace {

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

double MsSince(LONGLONG start) {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  return static_cast<double>(Now() - start) / perMs;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Lets the UI thread's messages run until the condition holds; false after 20 s.
bool PumpUntil(const std::function<bool()>& condition) {
  const LONGLONG start = Now();
  while (!condition()) {
    if (MsSince(start) > 20000) return false;
    ProcessEventsFor(0);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  return true;
}

// ---- The analysis's reference ----

class ReferenceWalk {
 public:
  explicit ReferenceWalk(DWORD process) : process_(process) {}

  int32_t ReadInt(uint32_t address) {
    int32_t v = 0;
    Read(address, &v, sizeof v);
    return v;
  }
  int32_t ReadByte(uint32_t address) {
    uint8_t v = 0;
    return Read(address, &v, 1) ? v : -1;
  }
  int32_t reads() const { return reads_; }

 private:
  bool Read(uint32_t address, void* buffer, SIZE_T size) {
    ++reads_;
    HANDLE h = OpenProcess(0x1F0FFF, FALSE, process_);
    if (h == nullptr) return false;
    const BOOL ok = ReadProcessMemory(
        h, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)), buffer, size, nullptr);
    CloseHandle(h);
    return ok != FALSE;
  }

  const DWORD process_;
  int32_t reads_ = 0;
};

DWORD FindByName(const char* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
       more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

// The analysis's mandated calls, in its order, with nothing of ours between them; returns the
// byte reads of the walk.
int32_t ReferenceAnalysis() {
  const uint32_t border = ParseHexText(g_config.BorderValue);
  const uint32_t safe = ParseHexText(g_config.SafeValue);
  const DWORD process = FindByName("winmine.exe");
  ReferenceWalk game(process);
  WriteProperty(MainWindow, "超级按钮EX1", Property::Disabled, 1);
  const int32_t height = game.ReadInt(ParseHexText(g_config.HeightAddress));
  const int32_t width = game.ReadInt(ParseHexText(g_config.WidthAddress));
  AppendLogLine("开始分析扫雷数据...");
  DeleteFileA("reference.EDB");
  UniqueHandle file(CreateFileA("reference.EDB", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  WriteProperty(MainWindow, "进度条EX1", Property::Position, 0);
  const int32_t mines = game.ReadInt(ParseHexText(g_config.MineCountAddress));
  WriteProperty(MainWindow, "进度条EX1", Property::Maximum, width * height - mines);

  const int32_t firstRead = game.reads();
  uint32_t address = ParseHexText(g_config.BoardBase);
  int32_t records = 0;
  for (int32_t cell = 0; cell < width * height;) {
    if (static_cast<uint32_t>(game.ReadByte(address)) == border) {
      int32_t byte = 0;
      ++address;
      do {
        byte = game.ReadByte(address++);
      } while (static_cast<uint32_t>(byte) != border && byte != -1);
      if (byte == -1) break;
      continue;
    }
    if (static_cast<uint32_t>(game.ReadByte(address)) == safe) {
      // The three writes that a blank record and its two fields must each make, with no
      // more calls than they need: X lies after the record's flag byte and Y right after X.
      const uint8_t blank[9] = {};
      const int32_t x = cell % width + 1, y = cell / width + 1;
      DWORD written = 0;
      WriteFile(file.get(), blank, sizeof blank, &written, nullptr);
      SetFilePointer(file.get(), -8, nullptr, FILE_CURRENT);
      WriteFile(file.get(), &x, sizeof x, &written, nullptr);
      WriteFile(file.get(), &y, sizeof y, &written, nullptr);
      WriteProperty(MainWindow, "进度条EX1", Property::Position,
                    ReadProperty(MainWindow, "进度条EX1", Property::Position) + 1);
      if (++records % 3 == 0) ProcessEventsFor(1);
    }
    ++address;
    ++cell;
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1),
                             static_cast<SIZE_T>(-1));
  }
  AppendLogLine(
      "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷,或者按F2标记无雷区域.");
  return game.reads() - firstRead;
}

// ---- The sweep's reference ----

// True when no cell of the board is unopened and safe, read in one piece from the game.
bool AllSafeCellsOpen(HANDLE process, int32_t width, int32_t height) {
  std::vector<uint8_t> rows((height + 2) * game_layout::kRowBytes);
  if (!ReadProcessMemory(process,
                         reinterpret_cast<LPCVOID>(
                             static_cast<uintptr_t>(game_layout::kBoardAddress)),
                         rows.data(), rows.size(), nullptr)) {
    return false;
  }
  for (int32_t y = 1; y <= height; ++y) {
    for (int32_t x = 1; x <= width; ++x) {
      if (rows[y * game_layout::kRowBytes + x] == 0x0F) return false;
    }
  }
  return true;
}

// Posts a click per cell to the window: the moves, downs and ups that the sweep posts.
void PostClicks(HWND window, const std::vector<SafeCell>& cells) {
  for (const SafeCell& c : cells) {
    const int32_t x = game_layout::kFirstCellCentreX + 16 * (c.X - 1);
    const int32_t y = game_layout::kFirstCellCentreY + 16 * (c.Y - 1);
    const LPARAM l = MAKELPARAM(x, y);
    PostMessageA(window, WM_MOUSEMOVE, MK_RBUTTON, l);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, l);
    PostMessageA(window, WM_LBUTTONUP, 0, l);
  }
}

struct Board {
  int32_t width, height, mines;
};

struct Times {
  std::vector<double> analysis, analysisReference, sweep, sweepReference;
};

// One run on a fresh game of each kind; false when something did not come out as it must.
bool RunOnce(const Board& board, uint32_t seed, Times* times) {
  GameOptions options;
  options.width = board.width;
  options.height = board.height;
  options.mines = board.mines;
  options.seed = seed;
  std::vector<SafeCell> cells;
  {
    GameDriver game(options);
    if (!game.Started()) return false;
    cells = game.SafeCells();
    UniqueHandle process(OpenProcess(PROCESS_VM_READ, FALSE, game.ProcessId()));

    // The 1-ms waits make single analyses vary widely, so each game gets three of each, and
    // they take turns in going first.
    for (int pair = 0; pair < 3; ++pair) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == ((seed + pair) % 2 == 1)) {
          const LONGLONG start = Now();
          const int32_t reads = ReferenceAnalysis();
          times->analysisReference.push_back(MsSince(start));
          if (reads == 0) return false;
        } else {
          EmptyWorkingTable();
          const LONGLONG start = Now();
          OnAnalyseClick();
          times->analysis.push_back(MsSince(start));
        }
      }
    }
    if (static_cast<size_t>(GetRecordCount()) != cells.size()) {
      std::printf("the analysis recorded %d of %zu safe cells\n", GetRecordCount(),
                  cells.size());
      return false;
    }

    if (!game.PlaceCursorOnCell(1, 1)) {
      std::printf("the cursor would not stay on the game's first cell\n");
      return false;
    }
    const LONGLONG start = Now();
    AppDriver::PressKey(VK_F1);
    if (!PumpUntil([&] { return AllSafeCellsOpen(process.get(), board.width, board.height); })) {
      std::printf("the sweep did not open every safe cell\n");
      return false;
    }
    times->sweep.push_back(MsSince(start));
    // The sweep's end enables the button again through this thread.
    const auto enabled = [] {
      return ReadProperty(MainWindow, "超级按钮EX1", Property::Disabled) == 0;
    };
    if (!PumpUntil(enabled)) return false;
  }
  GameDriver game(options);
  if (!game.Started()) return false;
  UniqueHandle process(OpenProcess(PROCESS_VM_READ, FALSE, game.ProcessId()));
  const HWND window = game.Window();
  const LONGLONG start = Now();
  std::thread poster(PostClicks, window, cells);
  const bool opened =
      PumpUntil([&] { return AllSafeCellsOpen(process.get(), board.width, board.height); });
  const double ms = MsSince(start);
  poster.join();
  if (!opened) {
    std::printf("the reference did not open every safe cell\n");
    return false;
  }
  times->sweepReference.push_back(ms);
  return true;
}

}  // namespace

int main() {
  TempFolder folder(true);  // "alink.ini" and the tables go here
  g_hotkeys = new 热键类();
  InitHotkeyList();
  LoadStartupWindow(MainWindow);
  if (GetWindowHandle(MainWindow) == nullptr) {
    std::printf("the main window did not load\n");
    return 1;
  }
  const int kRuns = 5;
  std::printf("Medians in ms (analysis: %d runs, sweep: %d); ratio: the median of the runs'\n"
              "program / reference\n",
              3 * kRuns, kRuns);
  std::printf("%-6s %6s | %9s %9s %6s | %9s %9s %6s\n", "board", "cells", "analysis",
              "reference", "ratio", "F1 sweep", "reference", "ratio");
  for (const Board board : {Board{9, 9, 10}, Board{16, 16, 40}, Board{30, 16, 99}}) {
    Times times;
    for (int run = 1; run <= kRuns; ++run) {
      if (!RunOnce(board, run, &times)) return 1;
    }
    // Each run's program and reference ran back to back, under the same load: the ratio is
    // the median of the runs' ratios.
    auto ratios = [](const std::vector<double>& program, const std::vector<double>& reference) {
      std::vector<double> r;
      for (size_t i = 0; i < program.size(); ++i) r.push_back(program[i] / reference[i]);
      return Median(r);
    };
    char name[16];
    std::snprintf(name, sizeof name, "%dx%d", board.width, board.height);
    std::printf("%-6s %6d | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f\n", name,
                board.width * board.height - board.mines, Median(times.analysis),
                Median(times.analysisReference), ratios(times.analysis, times.analysisReference),
                Median(times.sweep), Median(times.sweepReference),
                ratios(times.sweep, times.sweepReference));
  }
  return 0;
}
