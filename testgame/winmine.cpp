// A small minesweeper that keeps its state where the real game keeps it, so the assistant
// can be tested against it.
//
//   winmine.exe WIDTH HEIGHT MINES SEED|MINELIST [LOGFILE]
//
// WIDTH 1..30, HEIGHT 1..24. SEED is a decimal number that places MINES mines at random;
// MINELIST names the mines as "x:y" pairs separated by commas (columns and rows from 1), and
// MINES is then only the number stored in memory. Every mouse message the window receives is
// appended to LOGFILE as one line: message, wParam and lParam in hex.
//
// A left-button release over an unopened cell opens that cell alone (no flood fill, so every
// opened cell shows one click that arrived). Opening a mine loses the game; opening the last
// safe cell wins it. The timer counts seconds from the start until the game ends; like the
// real game's, its tick repaints the counter alone.
//
// Exit codes: 0 closed, 1 bad command line, 2 the state section is not at its address, 3 its
// window could not be made.

#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testgame/game_layout.h"

using namespace game_layout;

namespace {

__attribute__((section(".gamemem"))) uint8_t g_memory[kMemorySize];

int32_t& MemoryInt(uint32_t address) {
  return *reinterpret_cast<int32_t*>(&g_memory[address - kMemoryBase]);
}

uint8_t& Cell(int32_t x, int32_t y) { return g_memory[CellAddress(x, y) - kMemoryBase]; }

int32_t Width() { return MemoryInt(kWidthAddress); }
int32_t Height() { return MemoryInt(kHeightAddress); }

HANDLE g_log = INVALID_HANDLE_VALUE;
HFONT g_cellFont = nullptr;
HFONT g_counterFont = nullptr;
int32_t g_pressedX = 0;  // the cell drawn pressed while the left button is down; 0 for none
int32_t g_pressedY = 0;
constexpr UINT_PTR kSecondTimer = 1;

// ---- the board ----

void ClearBoard(int32_t width, int32_t height) {
  for (int32_t y = 0; y <= kMaxHeight + 1; ++y) {
    for (uint32_t x = 0; x < kRowBytes; ++x) Cell(static_cast<int32_t>(x), y) = kUnopened;
  }
  for (uint32_t x = 0; x < kRowBytes; ++x) {
    Cell(static_cast<int32_t>(x), 0) = kBorder;
    Cell(static_cast<int32_t>(x), height + 1) = kBorder;
  }
  for (int32_t y = 1; y <= height; ++y) {
    Cell(0, y) = kBorder;
    Cell(width + 1, y) = kBorder;
  }
}

void PlaceRandomMines(int32_t count, uint32_t seed) {
  std::vector<int32_t> free;
  for (int32_t i = 0; i < Width() * Height(); ++i) free.push_back(i);
  uint32_t state = seed;
  for (int32_t placed = 0; placed < count && !free.empty(); ++placed) {
    state = state * 1103515245u + 12345u;
    size_t pick = (state >> 8) % free.size();
    int32_t index = free[pick];
    free[pick] = free.back();
    free.pop_back();
    Cell(index % Width() + 1, index / Width() + 1) = kUnopenedMine;
  }
}

// "x:y,x:y,..."; false on anything else or a cell off the board.
bool PlaceListedMines(const std::string& list) {
  const char* p = list.c_str();
  while (*p) {
    char* end = nullptr;
    long x = strtol(p, &end, 10);
    if (end == p || *end != ':') return false;
    p = end + 1;
    long y = strtol(p, &end, 10);
    if (end == p || (*end != ',' && *end != '\0')) return false;
    if (x < 1 || x > Width() || y < 1 || y > Height()) return false;
    Cell(static_cast<int32_t>(x), static_cast<int32_t>(y)) = kUnopenedMine;
    p = *end ? end + 1 : end;
  }
  return true;
}

bool ParseNumber(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  *value = strtol(text, &end, 10);
  return end != text && *end == '\0' && *value >= low && *value <= high;
}

bool StartGame(int argc, char** argv) {
  if (argc < 5 || argc > 6) return false;
  long width, height, mines;
  if (!ParseNumber(argv[1], 1, kMaxWidth, &width) ||
      !ParseNumber(argv[2], 1, kMaxHeight, &height) ||
      !ParseNumber(argv[3], 0, kMaxWidth * kMaxHeight, &mines)) {
    return false;
  }
  memset(g_memory, 0, sizeof g_memory);
  MemoryInt(kWidthAddress) = static_cast<int32_t>(width);
  MemoryInt(kHeightAddress) = static_cast<int32_t>(height);
  MemoryInt(kMineCountAddress) = static_cast<int32_t>(mines);
  MemoryInt(kStatusAddress) = kPlaying;
  ClearBoard(static_cast<int32_t>(width), static_cast<int32_t>(height));
  const std::string placement = argv[4];
  if (placement.find(':') != std::string::npos) {
    if (!PlaceListedMines(placement)) return false;
  } else {
    long seed;
    if (!ParseNumber(argv[4], 0, LONG_MAX, &seed)) return false;
    PlaceRandomMines(static_cast<int32_t>(mines), static_cast<uint32_t>(seed));
  }
  if (argc == 6) {
    g_log = CreateFileA(argv[5], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE |
                        FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) return false;
  }
  return true;
}

bool OnBoard(int32_t x, int32_t y) { return x >= 1 && x <= Width() && y >= 1 && y <= Height(); }

int32_t MinesAround(int32_t x, int32_t y) {
  int32_t count = 0;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx || dy) && OnBoard(x + dx, y + dy) && (Cell(x + dx, y + dy) & kMineBit)) ++count;
    }
  }
  return count;
}

bool AnySafeCellLeft() {
  for (int32_t y = 1; y <= Height(); ++y) {
    for (int32_t x = 1; x <= Width(); ++x) {
      if (Cell(x, y) == kUnopened) return true;
    }
  }
  return false;
}

void OpenCell(int32_t x, int32_t y) {
  if (MemoryInt(kStatusAddress) != kPlaying || !OnBoard(x, y)) return;
  uint8_t& cell = Cell(x, y);
  if (cell == kUnopenedMine) {
    cell = kExplodedMine;
    MemoryInt(kStatusAddress) = kLost;
  } else if (cell == kUnopened) {
    cell = static_cast<uint8_t>(kOpened + MinesAround(x, y));
    if (!AnySafeCellLeft()) MemoryInt(kStatusAddress) = kWon;
  }
}

// The cell under a client point; false off the board.
bool CellAt(LPARAM lParam, int32_t* x, int32_t* y) {
  const int32_t px = GET_X_LPARAM(lParam) - kBoardLeft;
  const int32_t py = GET_Y_LPARAM(lParam) - kBoardTop;
  if (px < 0 || py < 0) return false;
  *x = px / kCellPitch + 1;
  *y = py / kCellPitch + 1;
  return OnBoard(*x, *y);
}

// ---- drawing: greys and dark number colours only, so red marks drawn on top stand out ----

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);

int32_t ClientWidth() { return 2 * kBoardLeft + Width() * kCellPitch; }
int32_t ClientHeight() { return kBoardTop + Height() * kCellPitch + kBoardLeft; }

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT r = {left, top, right, bottom};
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A frame of the given thickness: topLeft on the upper and left edges, bottomRight below.
void Bevel(HDC dc, RECT r, int thickness, COLORREF topLeft, COLORREF bottomRight) {
  for (int i = 0; i < thickness; ++i) {
    Fill(dc, r.left + i, r.top + i, r.right - i, r.top + i + 1, topLeft);
    Fill(dc, r.left + i, r.top + i, r.left + i + 1, r.bottom - i, topLeft);
    Fill(dc, r.left + i + 1, r.bottom - i - 1, r.right - i, r.bottom - i, bottomRight);
    Fill(dc, r.right - i - 1, r.top + i + 1, r.right - i, r.bottom - i, bottomRight);
  }
}

void DrawMine(HDC dc, int left, int top) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, left + 4, top + 4, left + 13, top + 13);
  MoveToEx(dc, left + 8, top + 2, nullptr);
  LineTo(dc, left + 8, top + 15);
  MoveToEx(dc, left + 2, top + 8, nullptr);
  LineTo(dc, left + 15, top + 8);
  Fill(dc, left + 6, top + 6, left + 8, top + 8, kLight);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void DrawCell(HDC dc, int32_t x, int32_t y) {
  static const COLORREF kNumberColours[9] = {
      0,                  RGB(0, 0, 255),   RGB(0, 128, 0),     RGB(128, 0, 128),
      RGB(0, 0, 128),     RGB(128, 128, 0), RGB(0, 128, 128),   RGB(0, 0, 0),
      RGB(96, 96, 96)};
  const int left = kBoardLeft + (x - 1) * kCellPitch;
  const int top = kBoardTop + (y - 1) * kCellPitch;
  const uint8_t cell = Cell(x, y);
  const bool lost = MemoryInt(kStatusAddress) == kLost;
  const bool pressed = x == g_pressedX && y == g_pressedY && !(cell & kOpened);

  if ((cell & kOpened) || pressed || (lost && cell == kUnopenedMine)) {
    Fill(dc, left, top, left + kCellPitch, top + kCellPitch, kFace);
    Fill(dc, left, top, left + kCellPitch, top + 1, kShadow);
    Fill(dc, left, top, left + 1, top + kCellPitch, kShadow);
    if (cell == kExplodedMine) {
      Fill(dc, left + 1, top + 1, left + kCellPitch, top + kCellPitch, RGB(255, 255, 160));
      DrawMine(dc, left, top);
    } else if (cell == kUnopenedMine) {
      DrawMine(dc, left, top);
    } else if (cell & kOpened) {
      const int n = cell - kOpened;
      if (n > 0 && n <= 8) {
        wchar_t digit = static_cast<wchar_t>(L'0' + n);
        RECT r = {left + 1, top + 1, left + kCellPitch, top + kCellPitch};
        SetTextColor(dc, kNumberColours[n]);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, g_cellFont);
        DrawTextW(dc, &digit, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
    }
    return;
  }
  Fill(dc, left, top, left + kCellPitch, top + kCellPitch, kFace);
  Bevel(dc, {left, top, left + kCellPitch, top + kCellPitch}, 2, kLight, kShadow);
}

void DrawCounter(HDC dc, int left, int top, int32_t value) {
  wchar_t text[8];
  if (value > 999) value = 999;
  if (value < -99) value = -99;
  swprintf(text, 8, L"%03d", static_cast<int>(value));
  Bevel(dc, {left - 1, top - 1, left + 42, top + 26}, 1, kShadow, kLight);
  Fill(dc, left, top, left + 41, top + 25, RGB(0, 0, 0));
  RECT r = {left, top, left + 41, top + 25};
  SetTextColor(dc, RGB(255, 200, 0));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, g_counterFont);
  DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

RECT TimerCounterRect() {
  const int right = ClientWidth() - kTimerCounterRightGap;
  return {right - kTimerCounterWidth, kTimerCounterTop, right,
          kTimerCounterTop + kTimerCounterHeight};
}

void Paint(HDC dc) {
  const int w = ClientWidth();
  const int h = ClientHeight();
  Fill(dc, 0, 0, w, h, kFace);
  Bevel(dc, {0, 0, w, h}, 3, kLight, kShadow);
  Bevel(dc, {kBoardLeft - 3, 9, w - kBoardLeft + 3, kBoardTop - 9}, 2, kShadow, kLight);
  DrawCounter(dc, kBoardLeft + 4, 15, MemoryInt(kMineCountAddress));
  const RECT timer = TimerCounterRect();
  DrawCounter(dc, timer.left + 1, timer.top + 1, MemoryInt(kTimerAddress));
  Bevel(dc, {kBoardLeft - 3, kBoardTop - 3, w - kBoardLeft + 3, h - kBoardLeft + 3}, 3,
        kShadow, kLight);
  for (int32_t y = 1; y <= Height(); ++y) {
    for (int32_t x = 1; x <= Width(); ++x) DrawCell(dc, x, y);
  }
}

void InvalidateCell(HWND hwnd, int32_t x, int32_t y) {
  if (!OnBoard(x, y)) return;
  RECT r = {kBoardLeft + (x - 1) * kCellPitch, kBoardTop + (y - 1) * kCellPitch, 0, 0};
  r.right = r.left + kCellPitch;
  r.bottom = r.top + kCellPitch;
  InvalidateRect(hwnd, &r, FALSE);
}

// ---- the window ----

void LogMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_log == INVALID_HANDLE_VALUE) return;
  char line[64];
  int length = snprintf(line, sizeof line, "%04X %08llX %08llX\r\n", message,
                        static_cast<unsigned long long>(wParam),
                        static_cast<unsigned long long>(static_cast<ULONG_PTR>(lParam)));
  DWORD written = 0;
  WriteFile(g_log, line, static_cast<DWORD>(length), &written, nullptr);
}

bool IsMouseMessage(UINT message) {
  return (message >= 0x200 && message <= 0x20E) || message == WM_CONTEXTMENU ||
         message == WM_MOUSEHOVER || message == WM_MOUSELEAVE;
}

void SetPressed(HWND hwnd, int32_t x, int32_t y) {
  if (x == g_pressedX && y == g_pressedY) return;
  InvalidateCell(hwnd, g_pressedX, g_pressedY);
  g_pressedX = x;
  g_pressedY = y;
  InvalidateCell(hwnd, x, y);
}

void OnLeftButton(HWND hwnd, bool down, LPARAM lParam) {
  int32_t x = 0, y = 0;
  const bool onCell = CellAt(lParam, &x, &y);
  const bool playing = MemoryInt(kStatusAddress) == kPlaying;
  if (down) {
    if (onCell && playing) SetPressed(hwnd, x, y);
    return;
  }
  SetPressed(hwnd, 0, 0);
  if (onCell && playing) {
    OpenCell(x, y);
    // A lost game shows every mine, so the whole board changes.
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void OnMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (!(wParam & MK_LBUTTON) || !g_pressedX) return;
  int32_t x = 0, y = 0;
  if (CellAt(lParam, &x, &y)) {
    SetPressed(hwnd, x, y);
  } else {
    SetPressed(hwnd, 0, 0);
  }
}

void OnTimer(HWND hwnd) {
  if (MemoryInt(kStatusAddress) != kPlaying) return;
  int32_t& seconds = MemoryInt(kTimerAddress);
  if (seconds >= 999) return;
  ++seconds;
  // Like the real game, only the counter: whatever another program drew on the board stays.
  const RECT timer = TimerCounterRect();
  InvalidateRect(hwnd, &timer, FALSE);
}

LRESULT CALLBACK GameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsMouseMessage(message)) {
    LogMouseMessage(message, wParam, lParam);
    // Handled here and not passed on, so no message is made up from another (the default
    // procedure would answer a right-button release with WM_CONTEXTMENU).
    switch (message) {
      case WM_LBUTTONDOWN: OnLeftButton(hwnd, true, lParam); break;
      case WM_LBUTTONUP: OnLeftButton(hwnd, false, lParam); break;
      case WM_MOUSEMOVE: OnMouseMove(hwnd, wParam, lParam); break;
    }
    return 0;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (wParam == kSecondTimer) OnTimer(hwnd);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kSecondTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HFONT BoldFont(int height) {
  LOGFONTW font = {};
  font.lfHeight = -height;
  font.lfWeight = FW_BOLD;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = NONANTIALIASED_QUALITY;
  wcscpy(font.lfFaceName, L"Tahoma");
  return CreateFontIndirectW(&font);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (reinterpret_cast<uintptr_t>(g_memory) != kMemoryBase) return 2;
  if (!StartGame(__argc, __argv)) return 1;

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = GameWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);

  g_cellFont = BoldFont(12);
  g_counterFont = BoldFont(18);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, ClientWidth(), ClientHeight()};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, kWindowClass, L"扫雷", style, kWindowX, kWindowY,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, instance, nullptr);
  // Told apart from a refused command line, so that whoever started the game can say which.
  if (!hwnd) return 3;
  SetTimer(hwnd, kSecondTimer, 1000, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DeleteObject(g_cellFont);
  DeleteObject(g_counterFont);
  if (g_log != INVALID_HANDLE_VALUE) CloseHandle(g_log);
  return 0;
}
