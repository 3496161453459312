// Shared by the tests: temporary folders and waiting for a condition with a deadline.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/unique_handle.h"

// A fresh, empty folder under the system's temporary folder, removed with all it holds
// when the object goes. With enter = true it is also the current directory meanwhile.
class TempFolder {
 public:
  explicit TempFolder(bool enter = false);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
  std::string previousDirectory_;
};

// Polls the condition until it holds or the deadline passes; true when it held. The default
// deadline is no speed target: it leaves room for a machine several times slower than ours (an
// emulated one runs the suite about five times slower, and a whole 720-cell analysis there
// takes over ten seconds).
// CTest ends a test executable at its time-out, and the test it was in then shows no assertion:
// a few failing waits of 30 s are enough. So the waits of one executable share a budget that
// CTest gives in ZORVANE_WAIT_BUDGET (seconds from the executable's start, well inside the
// time-out; none when it is not set): a wait that would run past it is cut short, and fails
// saying so, and the executable ends with every failure shown.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 30000);

// The wanted time in ms, or less where the budget of the waits has less left; for a blocking
// call of the tests that waits with a time-out of its own.
DWORD WaitTimeLeft(DWORD wantedMs);

// The folder that holds the running test executable (zorvane.exe and winmine.exe lie there).
std::string ExecutableFolder();

// The whole content of a file as bytes in a string; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Writes the bytes of the string as the file's whole content.
void WriteWholeFile(const std::string& path, const std::string& content);

// The names in the folder, sorted, "." and ".." left out.
std::vector<std::string> FolderContents(const std::string& folder);

// A duplicate, with the same access, of the handle by which the process (this one included)
// holds the file open; invalid when it holds none. A file held unshared is seen through it.
UniqueHandle FileHandleHeldBy(DWORD processId, const std::string& path);

// The whole content of the file as the process that holds it open sees it, read at offsets
// through such a duplicate; the file read directly when the process does not hold it.
std::string ReadFileHeldBy(DWORD processId, const std::string& path);

// A read-only view of a file that the process holds open, mapped through the process's own
// handle: while it stands, the file cannot be shortened.
class HeldFileView {
 public:
  HeldFileView(DWORD processId, const std::string& path);
  ~HeldFileView() { Close(); }
  HeldFileView(const HeldFileView&) = delete;
  HeldFileView& operator=(const HeldFileView&) = delete;
  bool valid() const { return view_ != nullptr; }
  void Close();

 private:
  UniqueHandle mapping_;
  void* view_ = nullptr;
};

// A message-only window of a class of its own with the given procedure, for tests that watch
// what the code under test dispatches.
HWND CreateMessageWindow(const char* className, WNDPROC procedure);

// The window's rectangle on the screen.
RECT WindowRect(HWND window);

// Puts the cursor on the screen point and waits until it stays there, over a window that
// isTarget accepts; false when it would not.
bool PlaceCursorAt(POINT point, const std::function<bool(HWND under)>& isTarget);

// A point of the control that the covering window leaves free; false when it covers it all.
bool FreePoint(HWND control, HWND cover, POINT* point);

// How often part occurs in text, overlapping occurrences included.
size_t CountOf(const std::string& text, const std::string& part);
