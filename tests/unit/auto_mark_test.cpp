#include "app/auto_mark.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis.h"
#include "app/cursor.h"
#include "app/draw_text.h"
#include "app/working_table.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/fake_game_hold.h"
#include "tests/support/test_support.h"

namespace {

// What one DrawTextOnWindow call drew, as the GDI fake saw it.
struct Drawn {
  HWND window = nullptr;
  int x = 0, y = 0;
  std::string text;
  LOGFONTA font{};
  COLORREF colour = 0;
};

struct FakeScreen {
  int dcsTaken = 0;
  int fontsMade = 0;
  std::vector<Drawn> drawn;
  std::function<void()> afterFirstDraw;  // runs inside the first TextOutA
};
FakeScreen* g_screen = nullptr;

const HWND kGame = reinterpret_cast<HWND>(0x1110);
const HDC kDc = reinterpret_cast<HDC>(0x3330);
const HFONT kFont = reinterpret_cast<HFONT>(0x4440);

HWND WINAPI FakeGetForegroundWindow() { return reinterpret_cast<HWND>(0x9990); }
HDC WINAPI FakeGetDC(HWND window) {
  ++g_screen->dcsTaken;
  g_screen->drawn.push_back({});
  g_screen->drawn.back().window = window;
  return kDc;
}
HFONT WINAPI FakeCreateFontIndirectA(const LOGFONTA* font) {
  ++g_screen->fontsMade;
  g_screen->drawn.back().font = *font;
  return kFont;
}
HGDIOBJ WINAPI FakeSelectObject(HDC, HGDIOBJ) { return nullptr; }
int WINAPI FakeSetBkMode(HDC, int) { return OPAQUE; }
COLORREF WINAPI FakeSetTextColor(HDC, COLORREF colour) {
  if (g_screen->drawn.back().text.empty()) g_screen->drawn.back().colour = colour;
  return 0;
}
BOOL WINAPI FakeTextOutA(HDC, int x, int y, LPCSTR text, int count) {
  Drawn& d = g_screen->drawn.back();
  d.x = x;
  d.y = y;
  d.text.assign(text, count);
  if (g_screen->drawn.size() == 1 && g_screen->afterFirstDraw) g_screen->afterFirstDraw();
  return TRUE;
}
BOOL WINAPI FakeDeleteObject(HGDIOBJ) { return TRUE; }
int WINAPI FakeReleaseDC(HWND, HDC) { return 1; }

// The cursor at screen (150, 160) over the game, whose client area of 600 x 400 starts at
// (100, 100): the first cell's centre is client point (50, 60). Another program's window lies
// at the same place.
constexpr ProcessId kGameProcess = 0x2468;
const HWND kOther = reinterpret_cast<HWND>(0x2220);
POINT g_cursor = {150, 160};
HWND g_underCursor = kGame;
BOOL WINAPI FakeGetCursorPos(LPPOINT point) {
  *point = g_cursor;
  return TRUE;
}
HWND WINAPI FakeWindowFromPoint(POINT) { return g_underCursor; }
BOOL WINAPI FakeClientToScreen(HWND window, LPPOINT point) {
  if (window != kGame && window != kOther) return FALSE;
  point->x += 100;
  point->y += 100;
  return TRUE;
}
HWND WINAPI NoWindow() { return nullptr; }
DWORD WINAPI FakeGetWindowThreadProcessId(HWND window, LPDWORD process) {
  if (window != kGame && window != kOther) return 0;
  *process = window == kGame ? kGameProcess : kGameProcess + 4;
  return 1;
}
BOOL WINAPI FakeGetClientRect(HWND window, LPRECT rect) {
  if (window != kGame && window != kOther) return FALSE;
  *rect = {0, 0, 600, 400};
  return TRUE;
}

using Cells = std::vector<std::pair<int32_t, int32_t>>;

Cells ReadTable() {
  Cells cells;
  const int32_t count = GetRecordCount();
  for (int32_t i = 1; i <= count; ++i) {
    GoToRecord(i);
    cells.push_back({FieldValueToInt32(ReadField("X")), FieldValueToInt32(ReadField("Y"))});
  }
  return cells;
}

// The working table "link" in a fresh folder, holding the given cells, and the GDI fake.
class AutoMarkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder(true);
    CreateTable(SAFE_CELL_TABLE, SafeCellFieldList());
    OpenTable(SAFE_CELL_TABLE);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    saved_ = g_drawTextApi;
    g_drawTextApi = {FakeGetForegroundWindow, FakeGetDC,     FakeCreateFontIndirectA,
                     FakeSelectObject,        FakeSetBkMode, FakeSetTextColor,
                     FakeTextOutA,            FakeDeleteObject, FakeReleaseDC};
    g_screen = &screen_;
    savedCursor_ = g_cursorApi;
    g_cursorApi = {FakeGetCursorPos, FakeWindowFromPoint,          FakeClientToScreen, NoWindow,
                   NoWindow,         FakeGetWindowThreadProcessId, FakeGetClientRect};
    g_cursor = {150, 160};
    g_underCursor = kGame;
    gameHold_.Hold(kGameProcess);
    g_cellPitch = 16;
    Fill({});
  }
  void TearDown() override {
    g_drawTextApi = saved_;
    g_cursorApi = savedCursor_;
    g_screen = nullptr;
  }

  static void Fill(const Cells& cells) {
    for (int32_t i = 1, n = GetRecordCount(); i <= n; ++i) {
      GoToRecord(i);
      DeleteRecord();
    }
    PurgeDeletedRecords();
    for (const auto& cell : cells) Append({cell.first, cell.second});
  }
  static void Append(const SafeCell& cell) {
    AddBlankRecord();
    WriteField("X", cell.X);
    WriteField("Y", cell.Y);
  }

  FakeScreen screen_;

 private:
  static TempFolder* folder_;
  DrawTextApi saved_{};
  CursorApi savedCursor_{};
  FakeGameHold gameHold_;
};
TempFolder* AutoMarkTest::folder_ = nullptr;

TEST_F(AutoMarkTest, MarksEveryRecordInOrderAndLeavesTheTable) {
  const Cells cells = {{1, 1}, {3, 2}, {2, 4}, {30, 16}};
  const Cells points = {{50, 60}, {82, 76}, {66, 108}, {514, 300}};
  Fill(cells);

  for (int press = 1; press <= 2; ++press) {
    screen_.drawn.clear();
    AutoMark();

    EXPECT_EQ(g_targetWindow.load(), kGame);
    ASSERT_EQ(screen_.drawn.size(), cells.size()) << "press " << press;
    for (size_t i = 0; i < cells.size(); ++i) {
      const Drawn& d = screen_.drawn[i];
      EXPECT_EQ(d.window, kGame);
      EXPECT_EQ(std::make_pair(d.x, d.y), points[i]) << i;
      EXPECT_EQ(d.text, "\xA1\xF6");
      EXPECT_EQ(d.font.lfHeight, 8);
      EXPECT_STREQ(d.font.lfFaceName, "\xCB\xCE\xCC\xE5");
      EXPECT_EQ(d.colour, RGB(255, 0, 0));
    }
    EXPECT_EQ(ReadTable(), cells) << "press " << press;
  }
}

TEST_F(AutoMarkTest, EmptyTableTakesNoDcAndMakesNoFont) {
  AutoMark();
  EXPECT_EQ(screen_.dcsTaken, 0);
  EXPECT_EQ(screen_.fontsMade, 0);
}

// Anywhere but over the analysed game's client area a press draws nothing, on no window and
// not on the screen, and leaves the placement of a press still running alone.
TEST_F(AutoMarkTest, AwayFromTheAnalysedGameDrawsNothing) {
  const struct {
    const char* where;
    HWND under;
    POINT cursor;
  } cases[] = {
      {"another program's window", kOther, {150, 160}},
      {"no window", nullptr, {150, 160}},
      {"the game's frame, left of its client area", kGame, {99, 160}},
      {"just below the game's client area", kGame, {150, 500}},
  };
  Fill({{1, 1}, {3, 2}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    g_targetWindow = kGame;
    g_firstCellX = 7;
    g_firstCellY = 8;
    g_underCursor = c.under;
    g_cursor = c.cursor;
    AutoMark();
    EXPECT_EQ(screen_.dcsTaken, 0);
    EXPECT_EQ(g_targetWindow.load(), kGame);
    EXPECT_EQ(g_firstCellX.load(), 7);
    EXPECT_EQ(g_firstCellY.load(), 8);
  }
  EXPECT_EQ(ReadTable(), (Cells{{1, 1}, {3, 2}}));
}

TEST_F(AutoMarkTest, ChangesDuringAPressAreSeenPerRecord) {
  Fill({{1, 1}, {2, 1}, {3, 1}});
  const HWND otherWindow = reinterpret_cast<HWND>(0x7770);
  // Another press moves the placement, and a new record arrives, after the first mark.
  screen_.afterFirstDraw = [&] {
    g_targetWindow = otherWindow;
    g_firstCellX = 100;
    g_firstCellY = 200;
    Append({9, 9});
  };
  AutoMark();

  ASSERT_EQ(screen_.drawn.size(), 3u) << "the count is read once, before the first mark";
  EXPECT_EQ(screen_.drawn[1].window, otherWindow);
  EXPECT_EQ(screen_.drawn[1].x, 116);
  EXPECT_EQ(screen_.drawn[1].y, 200);
  EXPECT_EQ(screen_.drawn[2].x, 132);
}

TEST_F(AutoMarkTest, ARecordSweptAwayMidPressIsNotMarked) {
  Fill({{1, 1}, {2, 1}, {3, 1}});
  // A sweep on another thread clicks and removes the first record after the first mark.
  screen_.afterFirstDraw = [] {
    GoToRecord(1);
    DeleteRecord();
    PurgeDeletedRecords();
  };
  AutoMark();

  ASSERT_EQ(screen_.drawn.size(), 2u);
  EXPECT_EQ(screen_.drawn[1].x, 82) << "record 2 is now the cell (3, 1)";
}

}  // namespace
