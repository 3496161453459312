#include "app/cursor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

// Found by argument lookup, so beside ScreenPoint in the global namespace.
bool operator==(const ScreenPoint& a, const ScreenPoint& b) { return a.x == b.x && a.y == b.y; }
std::ostream& operator<<(std::ostream& out, const ScreenPoint& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// --- A recording stand-in for Windows: which calls, in which order, with what.

const HWND kGame = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1010));
const HWND kFocus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2020));
const HWND kFront = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x3030));

struct Fake {
  std::vector<std::string> calls;
  POINT cursor = {500, 400};
  bool cursorFails = false;
  bool clientFails = false;
  HWND focus = kFocus;
  HWND front = kFront;
} g_fake;

std::string Name(HWND w) {
  return w == kGame ? "game" : w == kFocus ? "focus" : w == kFront ? "front" : w ? "?" : "0";
}

BOOL WINAPI FakeGetCursorPos(LPPOINT p) {
  g_fake.calls.push_back("GetCursorPos");
  if (g_fake.cursorFails) return FALSE;  // without writing the point
  *p = g_fake.cursor;
  return TRUE;
}
HWND WINAPI FakeWindowFromPoint(POINT p) {
  g_fake.calls.push_back("WindowFromPoint " + std::to_string(p.x) + "," + std::to_string(p.y));
  return kGame;
}
BOOL WINAPI FakeClientToScreen(HWND w, LPPOINT p) {
  g_fake.calls.push_back("ClientToScreen " + Name(w));
  if (g_fake.clientFails || w == nullptr) return FALSE;
  // Like Windows: adds the origin to whatever point it is given.
  const LONG base = w == kGame ? 100 : w == kFocus ? 200 : 300;
  p->x += base;
  p->y += base + 1;
  return TRUE;
}
HWND WINAPI FakeGetFocus() {
  g_fake.calls.push_back("GetFocus");
  return g_fake.focus;
}
HWND WINAPI FakeGetForegroundWindow() {
  g_fake.calls.push_back("GetForegroundWindow");
  return g_fake.front;
}

class CursorCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_cursorApi;
    // The routines here never ask who owns a window or how large its client area is.
    g_cursorApi = {FakeGetCursorPos, FakeWindowFromPoint,     FakeClientToScreen,
                   FakeGetFocus,     FakeGetForegroundWindow, nullptr,
                   nullptr};
    g_fake = Fake();
  }
  void TearDown() override { g_cursorApi = saved_; }
  CursorApi saved_;
};

TEST_F(CursorCalls, SequencesAndResults) {
  using Calls = std::vector<std::string>;
  const struct {
    const char* label;
    ScreenPoint (*routine)(HWND);
    HWND window;
    Calls calls;
    ScreenPoint result;
  } cases[] = {
      {"client pos of a window: origin first, then the cursor", GetCursorClientPos, kGame,
       {"ClientToScreen game", "GetCursorPos"}, {400, 299}},
      {"client pos for window 0: the screen position, no focus asked", GetCursorClientPos,
       nullptr, {"GetCursorPos"}, {500, 400}},
      {"foreground client pos of a window", GetCursorClientPosForeground, kGame,
       {"ClientToScreen game", "GetCursorPos"}, {400, 299}},
      {"foreground client pos for window 0: no foreground asked", GetCursorClientPosForeground,
       nullptr, {"GetCursorPos"}, {500, 400}},
      {"origin of a window", GetClientOrigin, kGame, {"ClientToScreen game"}, {100, 101}},
      {"origin for window 0 is the focus window's", GetClientOrigin, nullptr,
       {"GetFocus", "ClientToScreen focus"}, {200, 201}},
      {"foreground origin of a window", GetClientOriginForeground, kGame,
       {"ClientToScreen game"}, {100, 101}},
      {"foreground origin for window 0 is the foreground window's", GetClientOriginForeground,
       nullptr, {"GetForegroundWindow", "ClientToScreen front"}, {300, 301}},
  };
  for (const auto& c : cases) {
    g_fake.calls.clear();
    EXPECT_EQ(c.routine(c.window), c.result) << c.label;
    EXPECT_EQ(g_fake.calls, c.calls) << c.label;
  }

  g_fake.calls.clear();
  EXPECT_EQ(GetWindowUnderCursor(), kGame);
  EXPECT_EQ(g_fake.calls, (Calls{"GetCursorPos", "WindowFromPoint 500,400"}));
}

TEST_F(CursorCalls, FailuresLeaveZeroPoints) {
  g_fake.cursorFails = true;
  EXPECT_EQ(GetCursorPoint(), (ScreenPoint{0, 0}));
  EXPECT_EQ(GetCursorClientPos(kGame), (ScreenPoint{-100, -101}));  // the negated origin
  EXPECT_EQ(GetCursorClientPosForeground(nullptr), (ScreenPoint{0, 0}));

  g_fake.cursorFails = false;
  g_fake.clientFails = true;
  EXPECT_EQ(GetClientOrigin(kGame), (ScreenPoint{0, 0}));
  EXPECT_EQ(GetCursorClientPos(kGame), (ScreenPoint{500, 400}));
  EXPECT_EQ(GetCursorClientPosForeground(kGame), (ScreenPoint{500, 400}));

  // No focus or foreground window: ClientToScreen on 0 fails and the origin is (0, 0).
  g_fake.clientFails = false;
  g_fake.focus = nullptr;
  g_fake.front = nullptr;
  EXPECT_EQ(GetClientOrigin(), (ScreenPoint{0, 0}));
  EXPECT_EQ(GetClientOriginForeground(), (ScreenPoint{0, 0}));
}

// --- The real functions, on the virtual display.

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A plain top-level window with a frame. Wine on a display without a window manager takes
// about two seconds to hide or destroy a window that has a caption or was ever active, so
// only the test that needs an active window gets one.
HWND MakeWindow(int x, int y, int width, int height, bool activatable) {
  static ATOM atom = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZorvaneCursorTest";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    return RegisterClassA(&wc);
  }();
  (void)atom;
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | (activatable ? 0 : WS_EX_NOACTIVATE),
                              "ZorvaneCursorTest", "cursor test", WS_POPUP | WS_DLGFRAME, x, y,
                              width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
  ShowWindow(hwnd, activatable ? SW_SHOW : SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd);
  return hwnd;
}

ScreenPoint RealOrigin(HWND hwnd) {
  POINT p = {0, 0};
  ClientToScreen(hwnd, &p);
  return ScreenPoint{p.x, p.y};
}

bool PutCursor(int x, int y) {
  SetCursorPos(x, y);
  return WaitFor([x, y] {
    POINT p;
    return GetCursorPos(&p) && p.x == x && p.y == y;
  });
}

class CursorOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = MakeWindow(200, 150, 320, 240, false);
    ASSERT_NE(window_, nullptr);
    origin_ = RealOrigin(window_);
    RECT client;
    GetClientRect(window_, &client);
    width_ = client.right;
    height_ = client.bottom;
    ASSERT_GT(origin_.x, 200);  // inside the frame
    ASSERT_GT(width_, 0);
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HWND window_ = nullptr;
  ScreenPoint origin_;
  int width_ = 0, height_ = 0;
};

TEST_F(CursorOnScreen, ClientCoordinatesAreExactAndUnclamped) {
  const struct {
    const char* label;
    int dx, dy;  // from the client origin
  } cases[] = {
      {"inside", 10, 20},
      {"left of and above the client area", -7, -30},
      {"beyond the right and bottom edges", width_ + 25, height_ + 3},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PutCursor(origin_.x + c.dx, origin_.y + c.dy)) << c.label;
    EXPECT_EQ(GetCursorPoint(), (ScreenPoint{origin_.x + c.dx, origin_.y + c.dy})) << c.label;
    EXPECT_EQ(GetCursorClientPos(window_), (ScreenPoint{c.dx, c.dy})) << c.label;
    EXPECT_EQ(GetCursorClientPosForeground(window_), (ScreenPoint{c.dx, c.dy})) << c.label;
  }
}

TEST_F(CursorOnScreen, WindowZeroGivesTheScreenPosition) {
  ASSERT_TRUE(PutCursor(origin_.x + 5, origin_.y + 6));
  const ScreenPoint screen{origin_.x + 5, origin_.y + 6};
  EXPECT_EQ(GetCursorClientPos(), screen);
  EXPECT_EQ(GetCursorClientPos(nullptr), screen);
  EXPECT_EQ(GetCursorClientPosForeground(), screen);
}

TEST_F(CursorOnScreen, WindowUnderCursor) {
  ASSERT_TRUE(PutCursor(origin_.x + width_ / 2, origin_.y + height_ / 2));
  EXPECT_EQ(GetWindowUnderCursor(), window_);
}

TEST_F(CursorOnScreen, DestroyedWindowHasOriginZero) {
  const HWND gone = window_;
  DestroyWindow(window_);
  window_ = nullptr;
  ASSERT_TRUE(PutCursor(300, 250));
  EXPECT_EQ(GetClientOrigin(gone), (ScreenPoint{0, 0}));
  EXPECT_EQ(GetClientOriginForeground(gone), (ScreenPoint{0, 0}));
  EXPECT_EQ(GetCursorClientPos(gone), (ScreenPoint{300, 250}));
}

TEST_F(CursorOnScreen, WindowPartlyOffScreenHasNegativeOrigin) {
  SetWindowPos(window_, nullptr, -150, -120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const ScreenPoint origin = RealOrigin(window_);
  ASSERT_LT(origin.x, 0);
  ASSERT_LT(origin.y, 0);
  EXPECT_EQ(GetClientOrigin(window_), origin);
  ASSERT_TRUE(PutCursor(3, 4));
  EXPECT_EQ(GetCursorClientPos(window_), (ScreenPoint{3 - origin.x, 4 - origin.y}));
}

TEST(CursorOnActiveWindow, WindowZeroFallsBackToFocusAndForeground) {
  const HWND window = MakeWindow(240, 180, 200, 150, true);
  ASSERT_NE(window, nullptr);
  const ScreenPoint origin = RealOrigin(window);
  SetForegroundWindow(window);
  SetFocus(window);
  ASSERT_TRUE(WaitFor([window] { return GetForegroundWindow() == window; }));
  ASSERT_EQ(GetFocus(), window);
  EXPECT_EQ(GetClientOrigin(), origin);
  EXPECT_EQ(GetClientOriginForeground(), origin);

  // A thread that owns no window has no focus window; the foreground is everyone's.
  ScreenPoint focusOrigin{-1, -1}, frontOrigin{-1, -1};
  std::thread([&] {
    focusOrigin = GetClientOrigin();
    frontOrigin = GetClientOriginForeground();
  }).join();
  EXPECT_EQ(focusOrigin, (ScreenPoint{0, 0}));
  EXPECT_EQ(frontOrigin, origin);
  DestroyWindow(window);
}

}  // namespace
