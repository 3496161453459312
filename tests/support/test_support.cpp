#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Handle values are multiples of 4 from 4 upwards; a test's processes hold a few hundred at
// most. Wine's list of every process's handles (NtQuerySystemInformation with
// SystemHandleInformation) is not used: Wine 8's server can crash making it while other
// processes start and end.
constexpr uintptr_t kLastHandleValue = 0x4000;

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x = {}, y = {};
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

TempFolder::TempFolder(bool enter) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  static LONG counter = 0;
  std::ostringstream name;
  name << base << "zorvane-test-" << GetCurrentProcessId() << "-"
       << InterlockedIncrement(&counter) << "-" << GetTickCount();
  path_ = name.str();
  CreateDirectoryA(path_.c_str(), nullptr);
  if (enter) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    previousDirectory_ = current;
    SetCurrentDirectoryA(path_.c_str());
  }
}

TempFolder::~TempFolder() {
  if (!previousDirectory_.empty()) SetCurrentDirectoryA(previousDirectory_.c_str());
  RemoveTree(path_);
}

namespace {

const DWORD g_executableStart = GetTickCount();

// The budget that CTest names, in seconds; INFINITE where it names none.
DWORD WaitBudgetMs() {
  static const DWORD budget = [] {
    char value[16] = {};
    const DWORD length = GetEnvironmentVariableA("ZORVANE_WAIT_BUDGET", value, sizeof value);
    if (length == 0 || length >= sizeof value) return DWORD{INFINITE};
    return static_cast<DWORD>(strtoul(value, nullptr, 10)) * 1000;
  }();
  return budget;
}

}  // namespace

DWORD WaitTimeLeft(DWORD wantedMs) {
  const DWORD budget = WaitBudgetMs();
  if (budget == INFINITE) return wantedMs;
  const DWORD spent = GetTickCount() - g_executableStart;
  return std::min(wantedMs, spent < budget ? budget - spent : 0);
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  const DWORD allowed = WaitTimeLeft(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start > allowed) break;
    // Keep this thread's own windows alive while we wait.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
  if (condition()) return true;
  if (allowed < timeoutMs) {
    ADD_FAILURE() << "a wait of " << timeoutMs << " ms was cut short after " << allowed
                  << " ms: this test executable's waits have had the " << WaitBudgetMs() / 1000
                  << " s that ZORVANE_WAIT_BUDGET gives them, inside CTest's time-out";
  }
  return false;
}

std::string ExecutableFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\'));
}

std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

UniqueHandle FileHandleHeldBy(DWORD processId, const std::string& path) {
  // Opened for no data at all, which no share mode forbids: only to know the file again.
  UniqueHandle wanted(CreateFileA(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!wanted.valid()) return {};
  UniqueHandle owner(OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId));
  if (!owner.valid()) return {};
  for (uintptr_t value = 4; value <= kLastHandleValue; value += 4) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(owner.get(), reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy,
                         0, FALSE, DUPLICATE_SAME_ACCESS)) {
      continue;
    }
    UniqueHandle candidate(copy);
    if (GetFileType(copy) == FILE_TYPE_DISK && SameFile(copy, wanted.get())) return candidate;
  }
  return {};
}

std::string ReadFileHeldBy(DWORD processId, const std::string& path) {
  const UniqueHandle file = FileHandleHeldBy(processId, path);
  if (!file.valid()) return ReadWholeFile(path);
  std::string content;
  char chunk[4096];
  for (;;) {
    // At offsets, so where the holder left the file position does not matter.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(content.size());
    DWORD read = 0;
    if (!ReadFile(file.get(), chunk, sizeof chunk, &read, &at) || read == 0) break;
    content.append(chunk, read);
  }
  return content;
}

HeldFileView::HeldFileView(DWORD processId, const std::string& path) {
  const UniqueHandle file = FileHandleHeldBy(processId, path);
  if (!file.valid()) return;
  mapping_.reset(CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (mapping_.valid()) view_ = MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0);
}

void HeldFileView::Close() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  view_ = nullptr;
  mapping_.reset();
}

// Wine answers with the position it was last told for 100 ms after a move, and with where
// the display has the pointer after that; under load the display can lag behind, and a
// program that reads the cursor then sees the old place. The cursor is placed once the
// display's own answer is the point.
// Wine moves the display's pointer only when the position it was last told changes: telling it
// the same point again does nothing there. A move that the display did not take (one Wine
// refuses while another program holds the pointer, or one the display has not yet caught up
// with), or a window that opened under the pointer's earlier place and set the position Wine
// was last told to the very point, would then never be repeated, and the display's answer would
// stay elsewhere for good. So every retry goes by a neighbouring point first.
bool PlaceCursorAt(POINT point, const std::function<bool(HWND under)>& isTarget) {
  constexpr DWORD kTold = 150;  // past Wine's 100 ms
  DWORD moved = GetTickCount();
  SetCursorPos(point.x, point.y);
  POINT now = {};
  HWND under = nullptr;
  if (WaitFor([&] {
        GetCursorPos(&now);
        under = nullptr;
        if (now.x != point.x || now.y != point.y) {
          moved = GetTickCount();
          SetCursorPos(point.x + (point.x > 0 ? -1 : 1), point.y);
          SetCursorPos(point.x, point.y);
          return false;
        }
        under = WindowFromPoint(now);
        return GetTickCount() - moved > kTold && isTarget(under);
      })) {
    return true;
  }
  // What stood in the way, for the failure that follows.
  char className[64] = {};
  GetClassNameA(under, className, sizeof className);
  DWORD owner = 0;
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(under, &owner), &thread);
  const RECT rect = WindowRect(under);
  fprintf(
      stderr,
      "PlaceCursorAt: the cursor would not stay at (%ld, %ld): last at (%ld, %ld), over window "
      "%p (class \"%s\", process %lu, at %ld,%ld-%ld,%ld; its thread's capture %p, flags %lx)\n",
      point.x, point.y, now.x, now.y, static_cast<void*>(under), className, owner, rect.left,
      rect.top, rect.right, rect.bottom, static_cast<void*>(thread.hwndCapture), thread.flags);
  return false;
}

RECT WindowRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

bool FreePoint(HWND control, HWND cover, POINT* point) {
  const RECT rect = WindowRect(control), covered = WindowRect(cover);
  for (int y = rect.bottom - 3; y > rect.top; y -= 4) {
    for (int x = rect.right - 3; x > rect.left; x -= 4) {
      if (!PtInRect(&covered, {x, y})) {
        *point = {x, y};
        return true;
      }
    }
  }
  return false;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

HWND CreateMessageWindow(const char* className, WNDPROC procedure) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         windowClass.hInstance, nullptr);
}
