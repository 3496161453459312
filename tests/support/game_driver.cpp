#include "tests/support/game_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/runtime/wide_text.h"

namespace {

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindGameWindow(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  if (owner == search->processId && IsWindowVisible(hwnd) &&
      wcscmp(className, game_layout::kWindowClass) == 0) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

std::string Placement(const GameOptions& options) {
  if (options.mineList.empty()) return std::to_string(options.seed);
  std::string list;
  for (const SafeCell& mine : options.mineList) {
    if (!list.empty()) list += ",";
    list += std::to_string(mine.X) + ":" + std::to_string(mine.Y);
  }
  return list;
}

}  // namespace

bool operator==(const LoggedMessage& a, const LoggedMessage& b) {
  return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

GameDriver::GameDriver(const GameOptions& options) : logPath_(folder_.File("messages.log")) {
  const std::string executable =
      options.executable.empty() ? ExecutableFolder() + "\\winmine.exe" : options.executable;
  std::string commandLine = "\"" + executable + "\" " + std::to_string(options.width) + " " +
                            std::to_string(options.height) + " " +
                            std::to_string(options.mines) + " " + Placement(options) + " \"" +
                            logPath_ + "\"";
  // Paths are GBK texts, like the program's own, whatever the system's code page.
  std::wstring wideCommandLine = GbkToWide(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(GbkToWide(executable).c_str(), &wideCommandLine[0], nullptr, nullptr,
                      FALSE, 0, nullptr, GbkToWide(folder_.path()).c_str(), &startup, &info)) {
    const DWORD error = GetLastError();
    // Wine's answer when the new process ended inside Wine's own start-up, before it told
    // Wine's server it had started: none of the game's code ran.
    const char* meaning = error == ERROR_INTERNAL_ERROR
                              ? " (the process ended while Wine was still starting it)"
                              : "";
    fprintf(stderr, "GameDriver: %s did not start, error %lu%s\n", executable.c_str(), error,
            meaning);
    return;
  }
  CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  processId_ = info.dwProcessId;
  WindowSearch search = {processId_, nullptr};
  const DWORD began = GetTickCount();
  WaitFor([&] {
    EnumWindows(FindGameWindow, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr ||
           WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
  });
  window_ = search.found;
  if (window_ == nullptr) {
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.get(), &exitCode);
    // The fixture's exit statuses (testgame/winmine.cpp).
    const char* const meanings[] = {"", " (a command line it refuses)",
                                    " (its memory not at the real game's addresses)",
                                    " (its window could not be made)"};
    const char* meaning = exitCode < 4 ? meanings[exitCode] : "";
    if (exitCode == STILL_ACTIVE) meaning = " (still running)";
    fprintf(stderr, "GameDriver: no window of the game after %lu ms; its exit code %lu%s\n",
            GetTickCount() - began, exitCode, meaning);
  }
}

GameDriver::~GameDriver() { Kill(); }

ScreenPoint GameDriver::FirstCellScreen() const { return CellScreen(1, 1); }

ScreenPoint GameDriver::CellScreen(int32_t x, int32_t y) const {
  POINT p = {game_layout::kFirstCellCentreX + (x - 1) * game_layout::kCellPitch,
             game_layout::kFirstCellCentreY + (y - 1) * game_layout::kCellPitch};
  ClientToScreen(window_, &p);
  return {p.x, p.y};
}

bool GameDriver::PlaceCursorOnCell(int32_t x, int32_t y) const {
  const ScreenPoint cell = CellScreen(x, y);
  return PlaceCursorAt({cell.x, cell.y}, [this](HWND under) { return under == window_; });
}

std::vector<LoggedMessage> GameDriver::Messages() const {
  std::vector<LoggedMessage> messages;
  std::istringstream lines(ReadWholeFile(logPath_));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string message, wParam, lParam;
    if (!(fields >> message >> wParam >> lParam)) continue;
    messages.push_back({static_cast<uint32_t>(strtoul(message.c_str(), nullptr, 16)),
                        strtoull(wParam.c_str(), nullptr, 16),
                        strtoull(lParam.c_str(), nullptr, 16)});
  }
  return messages;
}

bool GameDriver::MessagesBeforeMarker(std::vector<LoggedMessage>* before) const {
  const LoggedMessage marker = {WM_MOUSEMOVE, MK_MBUTTON, 0x00010001};
  const auto markers = [&marker](const std::vector<LoggedMessage>& messages) {
    return std::count(messages.begin(), messages.end(), marker);
  };
  const auto earlier = markers(Messages());
  PostMessageA(window_, marker.message, marker.wParam, marker.lParam);
  std::vector<LoggedMessage> messages;
  const bool arrived = WaitFor([&] {
    messages = Messages();
    return markers(messages) > earlier;
  });
  if (arrived) {
    // Up to the newest marker, which is the one just posted.
    messages.erase(std::find_end(messages.begin(), messages.end(), &marker, &marker + 1),
                   messages.end());
  }
  *before = messages;
  return arrived;
}

int32_t GameDriver::ReadInt(uint32_t address) const {
  int32_t value = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process_.get(), reinterpret_cast<LPCVOID>(uintptr_t{address}), &value,
                         sizeof value, &read) ||
      read != sizeof value) {
    return 0;
  }
  return value;
}

uint8_t GameDriver::ReadByte(uint32_t address) const {
  uint8_t value = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process_.get(), reinterpret_cast<LPCVOID>(uintptr_t{address}), &value,
                         1, &read) ||
      read != 1) {
    return 0;
  }
  return value;
}

std::vector<SafeCell> GameDriver::SafeCells() const {
  std::vector<SafeCell> cells;
  const int32_t width = ReadInt(game_layout::kWidthAddress);
  const int32_t height = ReadInt(game_layout::kHeightAddress);
  for (int32_t y = 1; y <= height; ++y) {
    for (int32_t x = 1; x <= width; ++x) {
      if (Cell(x, y) == game_layout::kUnopened) cells.push_back({x, y});
    }
  }
  return cells;
}

void GameDriver::Kill() {
  if (!process_.valid()) return;
  TerminateProcess(process_.get(), 1);
  WaitForSingleObject(process_.get(), 10000);
  // Held, the ended process would keep its id from ever going to another.
  process_.reset();
}

PinnedPages::PinnedPages(uint32_t address, uint32_t pageCount) : pageCount_(pageCount) {
  // Reservations start on 64 KB boundaries: take the whole stretch from the one below.
  const uintptr_t start = address & ~uintptr_t{0xFFFF};
  const SIZE_T size = address - start + SIZE_T{pageCount} * 4096;
  region_ = VirtualAlloc(reinterpret_cast<void*>(start), size, MEM_RESERVE | MEM_COMMIT,
                         PAGE_READWRITE);
  if (region_ != reinterpret_cast<void*>(start)) {
    if (region_) VirtualFree(region_, 0, MEM_RELEASE);
    region_ = nullptr;
    return;
  }
  base_ = reinterpret_cast<void*>(uintptr_t{address});
}

PinnedPages::~PinnedPages() {
  if (region_) VirtualFree(region_, 0, MEM_RELEASE);
}

bool PinnedPages::Forbid(uint32_t page) {
  DWORD old = 0;
  return base_ && page < pageCount_ &&
         VirtualProtect(bytes() + page * 4096, 4096, PAGE_NOACCESS, &old) != FALSE;
}
