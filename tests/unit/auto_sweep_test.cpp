#include "app/auto_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/analysis.h"
#include "app/cursor.h"
#include "app/mouse_message.h"
#include "app/working_table.h"
#include "platform/runtime/unique_handle.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/fake_game_hold.h"
#include "tests/support/test_support.h"

namespace {

struct Posted {
  HWND window;
  UINT message;
  uint64_t wParam;
  int32_t x, y;  // the lParam's words
  DWORD thread;
};

std::mutex g_postedLock;
std::vector<Posted> g_posted;
void (*g_afterPost)() = nullptr;
size_t g_postsUntilWindowGoes = SIZE_MAX;  // the posts that still find the window

BOOL WINAPI RecordPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool posted = false;
  {
    std::lock_guard<std::mutex> hold(g_postedLock);
    posted = g_posted.size() < g_postsUntilWindowGoes;
    g_posted.push_back({window, message, static_cast<uint64_t>(wParam),
                        static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)),
                        GetCurrentThreadId()});
  }
  if (g_afterPost) g_afterPost();
  return posted;
}

HWND const W = reinterpret_cast<HWND>(0x4242);

// The analysed game's window W and another program's window, both with their client area of
// 200 x 300 at screen (100, 100), and the cursor wherever the case puts it.
constexpr ProcessId kGameProcess = 0x1234;
HWND const kOtherWindow = reinterpret_cast<HWND>(0x5151);
POINT g_cursor = {};
HWND g_underCursor = nullptr;

BOOL WINAPI FakeGetCursorPos(LPPOINT point) {
  *point = g_cursor;
  return TRUE;
}
HWND WINAPI FakeWindowFromPoint(POINT) { return g_underCursor; }
bool IsWindowHere(HWND window) { return window == W || window == kOtherWindow; }
BOOL WINAPI FakeClientToScreen(HWND window, LPPOINT point) {
  if (!IsWindowHere(window)) return FALSE;
  point->x += 100;
  point->y += 100;
  return TRUE;
}
HWND WINAPI NoWindow() { return nullptr; }
DWORD WINAPI FakeGetWindowThreadProcessId(HWND window, LPDWORD process) {
  if (!IsWindowHere(window)) return 0;
  *process = window == W ? kGameProcess : kGameProcess + 4;
  return 1;
}
BOOL WINAPI FakeGetClientRect(HWND window, LPRECT rect) {
  if (!IsWindowHere(window)) return FALSE;
  *rect = {0, 0, 200, 300};
  return TRUE;
}

class Sweep : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_mouseMessageApi;
    g_mouseMessageApi.postMessage = RecordPost;
    g_posted.clear();
    g_afterPost = nullptr;
    g_postsUntilWindowGoes = SIZE_MAX;
    savedCursor_ = g_cursorApi;
    g_cursorApi = {FakeGetCursorPos, FakeWindowFromPoint,          FakeClientToScreen, NoWindow,
                   NoWindow,         FakeGetWindowThreadProcessId, FakeGetClientRect};
    gameHold_.Hold(kGameProcess);
    ProcessTableStore().CloseAll();
    g_cellPitch = 16;
    g_targetWindow = W;
    g_firstCellX = 20;
    g_firstCellY = 64;
  }
  void TearDown() override {
    g_mouseMessageApi = saved_;
    g_cursorApi = savedCursor_;
    ProcessTableStore().CloseAll();
  }

  // A fresh, current "link" holding the cells in this order.
  static void MakeTable(const std::vector<SafeCell>& cells) {
    ProcessTableStore().CloseAll();
    ASSERT_TRUE(CreateTable(SAFE_CELL_TABLE, SafeCellFieldList()));
    ASSERT_TRUE(OpenTable(SAFE_CELL_TABLE));
    for (const auto& c : cells) {
      ASSERT_TRUE(AddBlankRecord());
      ASSERT_TRUE(WriteField("X", c.X));
      ASSERT_TRUE(WriteField("Y", c.Y));
    }
    ASSERT_EQ(GetRecordCount(), static_cast<int32_t>(cells.size()));
  }

  // Record i (from 1) of a table made by Row(n) lies in column i of row 1.
  static std::vector<SafeCell> Row(int32_t n) {
    std::vector<SafeCell> cells;
    for (int32_t i = 1; i <= n; ++i) cells.push_back({i, 1});
    return cells;
  }

  // One press's sweep, on a thread of its own as a hotkey press runs it.
  static void SweepOnNewThread() { std::thread(ClickSafeCells).join(); }

  // The column of every click, checking that each is a whole move-down-up to W.
  static std::vector<int32_t> ClickedColumns(const std::vector<Posted>& posted = g_posted) {
    std::vector<int32_t> columns;
    EXPECT_EQ(posted.size() % 3, 0u);
    for (size_t i = 0; i + 2 < posted.size(); i += 3) {
      const Posted* m = &posted[i];
      EXPECT_EQ(m[0].message, static_cast<UINT>(WM_MOUSEMOVE));
      EXPECT_EQ(m[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
      EXPECT_EQ(m[2].message, static_cast<UINT>(WM_LBUTTONUP));
      EXPECT_EQ(m[0].x, m[2].x);
      columns.push_back((m[0].x - 20) / 16 + 1);
    }
    return columns;
  }

  TempFolder folder_{true};
  MouseMessageApi saved_;
  CursorApi savedCursor_;
  FakeGameHold gameHold_;
};

TEST_F(Sweep, ClickOrderDependsOnlyOnTheRecordCount) {
  const struct {
    int32_t n;
    std::vector<int32_t> order;
  } cases[] = {
      {1, {1}},
      {2, {2, 1}},
      {3, {3, 2, 1}},
      {4, {2, 4, 1, 3}},
      {5, {2, 5, 3, 1, 4}},
      {10, {2, 10, 8, 7, 9, 6, 4, 1, 3, 5}},
  };
  for (const auto& c : cases) {
    for (int press = 1; press <= 2; ++press) {
      MakeTable(Row(c.n));
      g_posted.clear();
      SweepOnNewThread();
      EXPECT_EQ(ClickedColumns(), c.order) << c.n << " records, press " << press;
      EXPECT_EQ(GetRecordCount(), 0) << c.n << " records, press " << press;
    }
  }
}

TEST_F(Sweep, ClicksTheCellCentreWithMoveDownUp) {
  g_firstCellX = 50;
  g_firstCellY = 60;
  MakeTable({{3, 2}});
  SweepOnNewThread();
  ASSERT_EQ(g_posted.size(), 3u);
  const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  const uint64_t wParams[] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_posted[i].window, W);
    EXPECT_EQ(g_posted[i].message, messages[i]);
    EXPECT_EQ(g_posted[i].wParam, wParams[i]);
    EXPECT_EQ(g_posted[i].x, 82);
    EXPECT_EQ(g_posted[i].y, 76);
  }
  EXPECT_EQ(GetRecordCount(), 0);
}

TEST_F(Sweep, EmptyOrMissingTablePostsNothing) {
  SweepOnNewThread();  // no current table
  MakeTable({});
  SweepOnNewThread();
  SweepOnNewThread();
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(Sweep, PlacementIsReadAfreshForEveryCell) {
  // Another press moves the target and the first cell while this sweep runs.
  static HWND const other = reinterpret_cast<HWND>(0x777);
  g_afterPost = [] {
    if (g_posted.size() == 3) {
      g_targetWindow = other;
      g_firstCellX = 100;
      g_firstCellY = 200;
    }
  };
  MakeTable({{1, 1}, {2, 3}});  // n = 2: record 2 first, then record 1
  SweepOnNewThread();
  ASSERT_EQ(g_posted.size(), 6u);
  EXPECT_EQ(g_posted[0].window, W);
  EXPECT_EQ(g_posted[0].x, 20 + 16);
  EXPECT_EQ(g_posted[0].y, 64 + 32);
  EXPECT_EQ(g_posted[3].window, other);
  EXPECT_EQ(g_posted[3].x, 100);
  EXPECT_EQ(g_posted[3].y, 200);
}

TEST_F(Sweep, StopsWhenTheStoreCannotRemoveTheRecord) {
  MakeTable(Row(3));
  // A view of the file: the purge cannot shorten the file, so the record that was clicked
  // stays counted and would be handed back for ever. The store holds the file for itself
  // alone, so the view is made through its own handle.
  HeldFileView view(GetCurrentProcessId(), SAFE_CELL_FILE);
  ASSERT_TRUE(view.valid());

  std::atomic<bool> ended{false};
  std::thread sweep([&ended] {
    ClickSafeCells();
    ended = true;
  });
  const bool finished = WaitFor([&ended] { return ended.load(); });
  // Without the view the store can purge again, so a sweep still running ends too.
  view.Close();
  sweep.join();
  ASSERT_TRUE(finished) << "the sweep went on clicking the record it could not remove";
  EXPECT_EQ(ClickedColumns(), std::vector<int32_t>{3});
  EXPECT_EQ(GetRecordCount(), 3);
}

// A press acts only with the mouse over the client area of the game the analysis found; anywhere
// else it clicks nothing and leaves the table and the placement of a sweep still running alone.
TEST_F(Sweep, PressActsOnlyOverTheAnalysedGamesClientArea) {
  const struct {
    const char* where;
    HWND under;
    POINT cursor;
    bool acts;
  } cases[] = {
      {"the game's first cell", W, {120, 164}, true},
      {"the last pixel of the game's client area", W, {299, 399}, true},
      {"another program's window", kOtherWindow, {120, 164}, false},
      {"no window", nullptr, {120, 164}, false},
      {"the game's title bar", W, {120, 90}, false},
      {"just right of the game's client area", W, {300, 164}, false},
      {"just below the game's client area", W, {120, 400}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    MakeTable(Row(3));
    g_posted.clear();
    g_targetWindow = nullptr;  // as a sweep still running would have set them
    g_firstCellX = 7;
    g_firstCellY = 8;
    g_underCursor = c.under;
    g_cursor = c.cursor;
    std::thread(AutoSweep).join();
    if (c.acts) {
      ASSERT_EQ(g_posted.size(), 9u);
      // The last click is the first cell's, where the cursor is.
      EXPECT_EQ(g_posted.back().window, W);
      EXPECT_EQ(g_posted.back().x, c.cursor.x - 100);
      EXPECT_EQ(g_posted.back().y, c.cursor.y - 100);
      EXPECT_EQ(GetRecordCount(), 0);
    } else {
      EXPECT_TRUE(g_posted.empty());
      EXPECT_EQ(GetRecordCount(), 3);
      EXPECT_EQ(g_targetWindow.load(), nullptr);
      EXPECT_EQ(g_firstCellX.load(), 7);
      EXPECT_EQ(g_firstCellY.load(), 8);
    }
  }
}

TEST_F(Sweep, StopsPostingWhenTheGamesWindowHasGone) {
  MakeTable(Row(5));
  g_postsUntilWindowGoes = 3;  // the window goes after the first click
  SweepOnNewThread();
  std::vector<int32_t> tried;
  for (const Posted& m : g_posted) {
    if (tried.empty() || tried.back() != m.x) tried.push_back(m.x);
  }
  EXPECT_EQ(tried.size(), 2u) << "clicks went on after a post failed";
  EXPECT_EQ(GetRecordCount(), 3);
}

TEST_F(Sweep, ConcurrentPressesClickEveryRecordOnce) {
  const int32_t n = 200;
  MakeTable(Row(n));
  std::thread a(ClickSafeCells), b(ClickSafeCells);
  a.join();
  b.join();
  std::map<DWORD, std::vector<Posted>> byThread;
  for (const auto& m : g_posted) byThread[m.thread].push_back(m);
  std::vector<int32_t> columns;
  for (const auto& t : byThread) {
    const std::vector<int32_t> some = ClickedColumns(t.second);
    columns.insert(columns.end(), some.begin(), some.end());
  }
  std::sort(columns.begin(), columns.end());
  std::vector<int32_t> all;
  for (int32_t i = 1; i <= n; ++i) all.push_back(i);
  EXPECT_EQ(columns, all);
  EXPECT_EQ(GetRecordCount(), 0);
}

}  // namespace
