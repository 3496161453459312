// Drives zorvane.exe from a test as a person would: starts it in a fresh folder, finds its
// windows and controls, clicks, types keys, reads and writes texts, closes it.
//
// Finding a control by name: the run time gives the control at position n of its window's
// template the child-window id 100 + n, so ControlId(template, name) (platform/runtime/
// window.h) and GetDlgItem find it from any process. Top-level windows are found by their
// caption among the visible windows of the program's process.
//
// Texts cross the process boundary as UTF-16 (WM_GETTEXT/WM_SETTEXT sent with the W
// functions) and are GBK strings on this side, like the program's own.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/window.h"
#include "tests/support/test_support.h"

class AppDriver {
 public:
  // Makes a fresh folder and copies zorvane.exe from the build's bin folder into it, so that
  // "alink.ini" and "link.EDB" land there.
  AppDriver();
  // Ends the program if it still runs.
  ~AppDriver();
  AppDriver(const AppDriver&) = delete;
  AppDriver& operator=(const AppDriver&) = delete;

  const TempFolder& folder() const { return folder_; }
  std::string ExePath() const { return exePath_.empty() ? folder_.File("zorvane.exe") : exePath_; }

  // From now on runs the zorvane.exe at that path, which keeps its files beside it.
  void RunExeAt(const std::string& path) { exePath_ = path; }
  // From now on runs the other driver's zorvane.exe, as a second copy in that folder.
  void RunCopyOf(const AppDriver& other) { RunExeAt(other.ExePath()); }

  // Starts the program, with the given current directory (empty: its own folder), and waits
  // until its main window shows. False when it did not.
  bool Start(const std::string& currentDirectory = "");

  // The main window (caption "Zorvane V1.1"); nullptr before Start.
  HWND main() const { return main_; }

  // The control of the main window that holds the program's keyboard focus (a box's lies in
  // the edit inside it), the main window itself, or nullptr.
  HWND FocusedControl() const;

  // Waits for a visible top-level window of the program with that caption; nullptr on timeout.
  HWND WaitForWindow(const std::string& caption, DWORD timeoutMs = 10000) const;

  // The named control of a window built from the template; nullptr when there is none.
  static HWND Control(HWND window, const WindowTemplate& layout, const char* name);
  // The named control of the main window. This and Log() know the main window's template,
  // so they come with app/ (app_driver_main_window.cpp).
  HWND MainControl(const char* name) const;

  // Brings the control's window to the front and clicks the left button at its centre.
  static void Click(HWND control);
  // Clicks the left button at the screen point.
  static void ClickAt(POINT point);
  // Moves the cursor to the screen point and presses the left button there, moves by the
  // offset with the button held, and lets go.
  static void Drag(POINT from, POINT offset);
  // Presses and releases a key, to whatever window has the keyboard focus.
  static void PressKey(WORD virtualKey);

  static std::string Text(HWND window);
  // The first child window (at any depth) that shows exactly the text; nullptr when none does.
  static HWND ChildWithText(HWND window, const std::string& text);
  static void SetText(HWND window, const std::string& text);
  // The log box's whole text.
  std::string Log() const;

  // Waits for the program to end; true when it did, with its exit code.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode) const;
  DWORD processId() const { return processId_; }

 private:
  TempFolder folder_;
  std::string exePath_;
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HWND main_ = nullptr;
};

// What the screen shows in a window's rectangle, as 0x00RRGGBB pixels, row by row.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Screenshot CaptureWindow(HWND window);
// Writes the picture as a 24-bit .bmp file; for looking at a failure.
bool SaveBitmap(const Screenshot& picture, const std::string& path);
