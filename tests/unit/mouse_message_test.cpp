/*
 * Tests PostMouseMessage by swapping g_mouseMessageApi for fakes that record posted messages,
 * window searches and cursor reads. A click posts a move followed by button messages whose lParam
 * packs the client x and y. Right-button calls also post WM_CONTEXTMENU with screen coordinates,
 * and the wheel posts only WM_MOUSEWHEEL. A null window is resolved to the desktop list view
 * through three lookups, and each omitted coordinate is read from the cursor in the target window.
 */
#include "app/mouse_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// wParam and lParam are held as uint64_t, so the expected values compare the same whatever the
// pointer width.
struct Posted {
  HWND window;
  UINT message;
  uint64_t wParam;
  uint64_t lParam;
  // Needed for EXPECT_EQ on vectors of Posted.
  bool operator==(const Posted& o) const {
    return window == o.window && message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

// gtest calls this on a mismatch to print the message and parameters in hex.
void PrintTo(const Posted& p, std::ostream* os) {
  *os << "{" << p.window << ", 0x" << std::hex << p.message << ", 0x" << p.wParam << ", 0x"
      << p.lParam << std::dec << "}";
}

std::vector<Posted> g_posted;
std::vector<std::string> g_searches;  // "class/title" of every FindWindow step
std::vector<HWND> g_cursorWindows;    // the window of every cursor reading
bool g_desktopPresent = true;
const ScreenPoint kCursor = {300, 200};

HWND const W = reinterpret_cast<HWND>(0x1234);
HWND const kProgman = reinterpret_cast<HWND>(0x100);
HWND const kDefView = reinterpret_cast<HWND>(0x200);
HWND const kListView = reinterpret_cast<HWND>(0x300);

// lParam goes through ULONG_PTR, so it is stored without sign extension; the expected values are
// unsigned words.
BOOL WINAPI RecordPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_posted.push_back({window, message, static_cast<uint64_t>(wParam),
                      static_cast<uint64_t>(static_cast<ULONG_PTR>(lParam))});
  return TRUE;
}

std::string Text(LPCSTR s) { return s ? s : "(none)"; }

HWND WINAPI FakeFindWindow(LPCSTR cls, LPCSTR title) {
  g_searches.push_back(Text(cls) + "/" + Text(title));
  return g_desktopPresent ? kProgman : nullptr;
}

// Only a first match (after is null) can succeed, along the chain Progman to SHELLDLL_DefView to
// SysListView32. Any other parent, including null, gives null.
HWND WINAPI FakeFindWindowEx(HWND parent, HWND after, LPCSTR cls, LPCSTR title) {
  g_searches.push_back(Text(cls) + "/" + Text(title));
  if (after != nullptr) return nullptr;
  if (parent == kProgman && Text(cls) == "SHELLDLL_DefView") return kDefView;
  if (parent == kDefView && Text(cls) == "SysListView32") return kListView;
  return nullptr;
}

// Answers kCursor whatever the window, recording the window the reading was asked for.
ScreenPoint FakeCursor(HWND window) {
  g_cursorWindows.push_back(window);
  return kCursor;
}

// Packs two 16-bit words with y on top; for example, L(82, 76) is 76 * 65536 + 82.
uint64_t L(uint32_t xWord, uint32_t yWord) { return (yWord << 16) | xWord; }

class MouseMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_mouseMessageApi;
    g_mouseMessageApi = {RecordPost, FakeFindWindow, FakeFindWindowEx, FakeCursor};
    g_posted.clear();
    g_searches.clear();
    g_cursorWindows.clear();
    g_desktopPresent = true;
  }
  void TearDown() override { g_mouseMessageApi = saved_; }
  MouseMessageApi saved_;
};

TEST_F(MouseMessage, SweepClickIsMoveDownUp) {
  PostMouseMessage(W, 82, 76, BUTTON_LEFT);
  const uint64_t l = L(82, 76);
  EXPECT_EQ(g_posted, (std::vector<Posted>{{W, WM_MOUSEMOVE, 2, l},
                                           {W, WM_LBUTTONDOWN, 1, l},
                                           {W, WM_LBUTTONUP, 0, l}}));
  EXPECT_TRUE(g_searches.empty());
  EXPECT_TRUE(g_cursorWindows.empty());  // both coordinates given: the cursor is not read
}

// The lParam is x + y * 65536 taken in 32 bits. For example, -1 + 5 * 65536 is 0x4FFFF, so the x
// word is 0xFFFF and the y word 4. For INT32_MIN and INT32_MAX, the sum wraps to 0x7FFF0000.
TEST_F(MouseMessage, ClientLParamIsXPlusYTimes65536InThirtyTwoBits) {
  struct Case {
    int32_t x, y;
    uint64_t lParam;
  } const cases[] = {
      {-1, 5, L(0xFFFF, 4)},          // x borrows from the y word
      {65537, 5, L(1, 6)},            // and carries into it
      {10, -2, L(10, 0xFFFE)},        // as MAKELPARAM would
      {0, 0, 0},
      {-1, 0, 0xFFFFFFFFu},           // zero-extended, not sign-extended
      {INT32_MIN, INT32_MAX, L(0, 0x7FFF)},
  };
  for (const auto& c : cases) {
    g_posted.clear();
    PostMouseMessage(W, c.x, c.y, BUTTON_LEFT, ACTION_DOWN);
    ASSERT_EQ(g_posted.size(), 2u) << c.x << "," << c.y;
    EXPECT_EQ(g_posted[0].lParam, c.lParam) << c.x << "," << c.y;
    EXPECT_EQ(g_posted[1].lParam, c.lParam) << c.x << "," << c.y;
  }
}

// The screen point 667,459 is the client point 82,76 plus 0x249,0x17F. Every right-button case
// ends with the context menu, even for the unknown action 7. An unknown button or action posts
// only the move. The wheel's upper word is +120 or -120 (0xFF88).
TEST_F(MouseMessage, ButtonAndActionTable) {
  const uint64_t l = L(82, 76);
  const uint64_t screen = L(667, 459);
  const Posted move = {W, WM_MOUSEMOVE, 2, l};
  const Posted menu = {W, WM_CONTEXTMENU, CONTEXT_MENU_WPARAM, screen};
  struct Case {
    const char* label;
    int32_t button, action;
    std::vector<Posted> expected;
  } const cases[] = {
      {"omitted button and action", 0, 0,
       {move, {W, WM_LBUTTONDOWN, 1, l}, {W, WM_LBUTTONUP, 0, l}}},
      {"left double click", BUTTON_LEFT, ACTION_DOUBLE_CLICK,
       {move, {W, WM_LBUTTONDOWN, 1, l}, {W, WM_LBUTTONUP, 0, l}, {W, WM_LBUTTONDBLCLK, 0, l}}},
      {"left up", BUTTON_LEFT, ACTION_UP, {move, {W, WM_LBUTTONUP, 0, l}}},
      {"right click", BUTTON_RIGHT, ACTION_CLICK,
       {move, {W, WM_RBUTTONDOWN, 2, l}, {W, WM_RBUTTONUP, 2, l}, menu}},
      {"right double click", BUTTON_RIGHT, ACTION_DOUBLE_CLICK,
       {move, {W, WM_RBUTTONDOWN, 2, l}, {W, WM_RBUTTONUP, 2, l}, {W, WM_RBUTTONDBLCLK, 0, l},
        menu}},
      {"right down", BUTTON_RIGHT, ACTION_DOWN, {move, {W, WM_RBUTTONDOWN, 2, l}, menu}},
      {"right up", BUTTON_RIGHT, ACTION_UP, {move, {W, WM_RBUTTONUP, 2, l}, menu}},
      {"right with action 7", BUTTON_RIGHT, 7, {move, menu}},
      {"middle click", BUTTON_MIDDLE, 0,
       {move, {W, WM_MBUTTONDOWN, 0x10, l}, {W, WM_MBUTTONUP, 0, l}}},
      {"middle double click", BUTTON_MIDDLE, ACTION_DOUBLE_CLICK,
       {move, {W, WM_MBUTTONDOWN, 0x10, l}, {W, WM_MBUTTONUP, 0, l}, {W, WM_MBUTTONDBLCLK, 0, l}}},
      {"middle down", BUTTON_MIDDLE, ACTION_DOWN, {move, {W, WM_MBUTTONDOWN, 0x10, l}}},
      {"left with action -1", BUTTON_LEFT, -1, {move}},
      {"wheel forward ignores the action", BUTTON_WHEEL_FORWARD, ACTION_DOUBLE_CLICK,
       {{W, WM_MOUSEWHEEL, 0x00780010, screen}}},
      {"wheel backward", BUTTON_WHEEL_BACKWARD, 0, {{W, WM_MOUSEWHEEL, 0xFF880010, screen}}},
      {"button 6", 6, ACTION_CLICK, {move}},
      {"button -1", -1, ACTION_CLICK, {move}},
  };
  for (const auto& c : cases) {
    g_posted.clear();
    PostMouseMessage(W, 82, 76, c.button, c.action);
    EXPECT_EQ(g_posted, c.expected) << c.label;
  }
}

// 0xFFFF + 0xFFFF * 65536 is 0xFFFFFFFF, and adding 0x017F0249 wraps to 0x017F0248.
TEST_F(MouseMessage, ScreenOffsetCarriesFromTheXWordAndWrapsAt32Bits) {
  PostMouseMessage(W, 0xFFFF, 0xFFFF, BUTTON_RIGHT, 0);
  ASSERT_EQ(g_posted.size(), 4u);
  // 0xFFFFFFFF + 0x017F0249 modulo 2^32
  EXPECT_EQ(g_posted[3].lParam, 0x017F0248u);
}

TEST_F(MouseMessage, WindowZeroIsTheDesktopListView) {
  PostMouseMessage(nullptr, 1);  // y omitted: the cursor is read in the list view
  EXPECT_EQ(g_searches, (std::vector<std::string>{"Progman/Program Manager",
                                                   "SHELLDLL_DefView/(none)",
                                                   "SysListView32/(none)"}));
  EXPECT_EQ(g_cursorWindows, std::vector<HWND>{kListView});
  ASSERT_EQ(g_posted.size(), 3u);
  for (const auto& p : g_posted) EXPECT_EQ(p.window, kListView);
}

// Without Progman, the later lookups still run with a null parent. The cursor is read for, and
// every message posted to, a null window.
TEST_F(MouseMessage, WindowZeroWithoutDesktopPostsToNoWindow) {
  g_desktopPresent = false;
  PostMouseMessage(nullptr, 1);
  EXPECT_EQ(g_searches.size(), 3u);  // every step runs, a 0 handed on
  EXPECT_EQ(g_cursorWindows, std::vector<HWND>{nullptr});
  ASSERT_EQ(g_posted.size(), 3u);
  for (const auto& p : g_posted) EXPECT_EQ(p.window, nullptr);
}

// Each nullopt coordinate is replaced by the cursor's value on its own. Given coordinates, even 0,
// are kept.
TEST_F(MouseMessage, OnlyAnOmittedCoordinateIsTheCursors) {
  struct Case {
    std::optional<int32_t> x, y;
    uint64_t lParam;
  } const cases[] = {
      {std::nullopt, 0, L(kCursor.x, 0)},
      {7, std::nullopt, L(7, kCursor.y)},
      {std::nullopt, std::nullopt, L(kCursor.x, kCursor.y)},
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    g_posted.clear();
    PostMouseMessage(W, c.x, c.y);
    ASSERT_EQ(g_posted.size(), 3u);
    EXPECT_EQ(g_posted[0].lParam, c.lParam);
  }
}

}  // namespace
