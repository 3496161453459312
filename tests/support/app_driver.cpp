#include "tests/support/app_driver.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/wide_text.h"

namespace {

// How long a text read or written across the process boundary may wait for the program. A
// program starved of the processor (an emulated machine under load) can leave its messages for
// seconds, and Wine then takes it for hung: such a read must wait, not give an empty text. A
// hung program's reads still end inside the waits' budget (WaitTimeLeft); never 0, which would
// not wait at all.
DWORD SendTimeoutMs() { return std::max<DWORD>(WaitTimeLeft(30000), 1); }

struct WindowSearch {
  DWORD processId;
  std::wstring caption;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t caption[256] = {};
  GetWindowTextW(window, caption, 256);
  if (search->caption != caption) return TRUE;
  search->found = window;
  return FALSE;
}

// Every mouse input carries the point it happens at: a button pressed right after a move
// must not land where the cursor was before.
void SendMouse(POINT point, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof(input));
}

void MoveCursor(POINT point) {
  SendMouse(point, 0);
  WaitFor(
      [&] {
        POINT now = {};
        GetCursorPos(&now);
        return now.x == point.x && now.y == point.y;
      },
      2000);
}

}  // namespace

AppDriver::AppDriver() {
  const std::string built = ExecutableFolder() + "\\zorvane.exe";
  if (!CopyFileA(built.c_str(), ExePath().c_str(), FALSE)) {
    fprintf(stderr, "AppDriver: %s was not copied, error %lu\n", built.c_str(), GetLastError());
  }
}

AppDriver::~AppDriver() {
  if (process_ != nullptr) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
}

bool AppDriver::Start(const std::string& currentDirectory) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  std::string commandLine = "\"" + ExePath() + "\"";
  const std::string directory = currentDirectory.empty() ? folder_.path() : currentDirectory;
  if (!CreateProcessA(ExePath().c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &startup, &info)) {
    fprintf(stderr, "AppDriver: %s did not start, error %lu\n", ExePath().c_str(), GetLastError());
    return false;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  processId_ = info.dwProcessId;
  main_ = WaitForWindow("Zorvane V1.1", 20000);
  return main_ != nullptr;
}

HWND AppDriver::WaitForWindow(const std::string& caption, DWORD timeoutMs) const {
  WindowSearch search = {processId_, GbkToWide(caption), nullptr};
  WaitFor(
      [&] {
        search.found = nullptr;
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

HWND AppDriver::Control(HWND window, const WindowTemplate& layout, const char* name) {
  const int id = ControlId(layout, name);
  return id == 0 ? nullptr : GetDlgItem(window, id);
}

void AppDriver::Click(HWND control) {
  HWND root = GetAncestor(control, GA_ROOT);
  if (IsWindowEnabled(root)) SetForegroundWindow(root);
  RECT rect;
  GetWindowRect(control, &rect);
  ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void AppDriver::ClickAt(POINT point) {
  MoveCursor(point);
  SendMouse(point, MOUSEEVENTF_LEFTDOWN);
  SendMouse(point, MOUSEEVENTF_LEFTUP);
}

HWND AppDriver::FocusedControl() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) return nullptr;
  HWND focus = info.hwndFocus;
  while (focus != nullptr && focus != main_ && GetParent(focus) != main_) {
    focus = GetParent(focus);
  }
  return focus;
}

void AppDriver::Drag(POINT from, POINT offset) {
  MoveCursor(from);
  SendMouse(from, MOUSEEVENTF_LEFTDOWN);
  // In steps, as a hand would move it.
  POINT at = from;
  for (int step = 1; step <= 4; ++step) {
    at = {from.x + offset.x * step / 4, from.y + offset.y * step / 4};
    MoveCursor(at);
  }
  SendMouse(at, MOUSEEVENTF_LEFTUP);
}

void AppDriver::PressKey(WORD virtualKey) {
  INPUT inputs[2] = {};
  inputs[0].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = virtualKey;
  inputs[1] = inputs[0];
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

std::string AppDriver::Text(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, SendTimeoutMs(), &length)) {
    return {};
  }
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                      SMTO_NORMAL, SendTimeoutMs(), &got);
  text.resize(static_cast<size_t>(got));
  return WideToGbk(text);
}

namespace {

struct ChildSearch {
  std::string text;
  HWND found;
};

BOOL CALLBACK MatchChildText(HWND child, LPARAM search) {
  auto* s = reinterpret_cast<ChildSearch*>(search);
  if (AppDriver::Text(child) != s->text) return TRUE;
  s->found = child;
  return FALSE;
}

}  // namespace

HWND AppDriver::ChildWithText(HWND window, const std::string& text) {
  ChildSearch search{text, nullptr};
  EnumChildWindows(window, MatchChildText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void AppDriver::SetText(HWND window, const std::string& text) {
  const std::wstring wide = GbkToWide(text);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL,
                      SendTimeoutMs(), &result);
}

bool AppDriver::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
  if (process_ == nullptr ||
      !WaitFor([&] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }, timeoutMs)) {
    return false;
  }
  GetExitCodeProcess(process_, exitCode);
  return true;
}

Screenshot CaptureWindow(HWND window) {
  Screenshot picture;
  RECT rect;
  GetWindowRect(window, &rect);
  picture.width = rect.right - rect.left;
  picture.height = rect.bottom - rect.top;
  if (picture.width <= 0 || picture.height <= 0) return picture;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  picture.pixels.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height);
  for (uint32_t& pixel : picture.pixels) pixel &= 0x00FFFFFFu;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

bool SaveBitmap(const Screenshot& picture, const std::string& path) {
  const int rowBytes = (picture.width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = picture.width;
  header.biHeight = -picture.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(rowBytes) * picture.height;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&header), sizeof(header));
  for (int y = 0; y < picture.height; ++y) {
    std::string row(static_cast<size_t>(rowBytes), '\0');
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t pixel = picture.At(x, y);
      row[static_cast<size_t>(x) * 3] = static_cast<char>(pixel & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((pixel >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>((pixel >> 16) & 0xFF);
    }
    bytes += row;
  }
  WriteWholeFile(path, bytes);
  return ReadWholeFile(path).size() == bytes.size();
}
