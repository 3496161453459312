// The board walk run for real on boards laid out in this process's own memory (process id
// -1), with the working table in a temporary folder and a recording hotkey object.
#include "app/analysis.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/auto_mark.h"
#include "app/auto_sweep.h"
#include "app/config.h"
#include "app/main_window.h"
#include "app/working_table.h"
#include "hotkeys/hotkey_class.h"
#include "platform/runtime/file.h"
#include "platform/runtime/unique_handle.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/test_support.h"

bool operator==(const SafeCell& a, const SafeCell& b) { return a.X == b.X && a.Y == b.Y; }
void PrintTo(const SafeCell& cell, std::ostream* out) {
  *out << "(" << cell.X << "," << cell.Y << ")";
}

namespace {

constexpr ProcessId kOwnProcess = -1;
constexpr uint8_t kBorder = 0x10;
constexpr uint8_t kSafe = 0x0F;
constexpr uint8_t kMine = 0x8F;
constexpr uint8_t kOpened = 0x41;
constexpr int kRowBytes = 32;

// Takes the place of the program's hotkey object and notes every registration.
class RecordingHotkeys : public 热键类 {
 public:
  int32_t Register(HWND window, std::optional<uint32_t> modifiers, int32_t virtualKey,
                   HotkeyCallback callback) override {
    HotkeyRecord record;
    record.Window = window;
    record.Modifiers = modifiers.value_or(0);
    record.VirtualKey = virtualKey;
    record.Id = static_cast<int32_t>(registered.size()) + 1;
    record.Callback = callback;
    registered.push_back(record);
    return record.Id;
  }
  int32_t Unregister(HWND, int32_t id) override {
    unregistered.push_back(id);
    return 1;
  }
  std::vector<HotkeyRecord> registered;
  std::vector<int32_t> unregistered;
};

RecordingHotkeys g_recordingHotkeys;

// The working table lives for the whole process, as in the program: one folder for all tests.
class AnalysisEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>(true);
    g_hotkeys = &g_recordingHotkeys;
  }
  void TearDown() override {
    g_hotkeys = nullptr;
    folder_.reset();
  }

 private:
  std::unique_ptr<TempFolder> folder_;
};
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new AnalysisEnvironment);

// Memory of this process at a fixed address below 2 GB, where a 32-bit game address reaches.
class LowMemory {
 public:
  explicit LowMemory(size_t size) {
    for (uintptr_t at = 0x30000000; at < 0x70000000 && base_ == nullptr; at += 0x01000000) {
      base_ = static_cast<uint8_t*>(VirtualAlloc(reinterpret_cast<void*>(at), size,
                                                 MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
  }
  ~LowMemory() {
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
  }
  LowMemory(const LowMemory&) = delete;
  LowMemory& operator=(const LowMemory&) = delete;

  bool ok() const { return base_ != nullptr; }
  uint8_t* bytes() const { return base_; }
  GameAddress Address(size_t offset = 0) const {
    return static_cast<GameAddress>(reinterpret_cast<uintptr_t>(base_) + offset);
  }

 private:
  uint8_t* base_ = nullptr;
};

using CellByte = std::function<uint8_t(int x, int y)>;  // x and y from 1

// Lays a board out in the memory as the game stores it: rows of 32 bytes, a border row above
// and below, a border byte before the first and after the last cell of every row, 0x0F
// elsewhere. Gives the board base, the address of cell (1, 1).
GameAddress LayBoard(const LowMemory& memory, int width, int height, const CellByte& cell,
                     size_t offset = 0) {
  uint8_t* rows = memory.bytes() + offset;
  std::memset(rows, kSafe, static_cast<size_t>(height + 2) * kRowBytes);
  std::memset(rows, kBorder, kRowBytes);
  std::memset(rows + (height + 1) * kRowBytes, kBorder, kRowBytes);
  for (int y = 1; y <= height; ++y) {
    uint8_t* row = rows + y * kRowBytes;
    row[0] = kBorder;
    for (int x = 1; x <= width; ++x) row[x] = cell(x, y);
    row[width + 1] = kBorder;
  }
  return memory.Address(offset + kRowBytes + 1);
}

std::vector<SafeCell> Records() {
  std::vector<SafeCell> cells;
  WithTableLock([&cells] {
    const int32_t count = GetRecordCount();
    for (int32_t n = 1; n <= count; ++n) {
      GoToRecord(n);
      SafeCell cell;
      cell.X = FieldValueToInt32(ReadField("X"));
      cell.Y = FieldValueToInt32(ReadField("Y"));
      cells.push_back(cell);
    }
  });
  return cells;
}

// The cells of a board in walk order, row by row, that hold the safe byte.
std::vector<SafeCell> SafeCellsOf(int width, int height, const CellByte& cell) {
  std::vector<SafeCell> cells;
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x) {
      if (cell(x, y) == kSafe) cells.push_back({x, y});
    }
  }
  return cells;
}

// Watches a walk through the game-process table, which every byte read and every trim go
// through: the trace holds 'r' for a byte read, 't' for a trim and 'w' for a message wait.
// A wait is seen through a message kept pending on this thread from the first byte read after
// the last wait on: the walk dispatches nothing but in its waits, and a wait dispatches all
// that is pending, so the message is dispatched exactly once per wait.
class WalkWatch {
 public:
  explicit WalkWatch(std::function<void(int32_t records)> atWait = {})
      : atWait_(std::move(atWait)), saved_(g_gameProcessApi) {
    window_ = CreateMessageWindow("AnalysisWalkWatch", Procedure);
    active_ = this;
    g_gameProcessApi.ReadProcessMemory = ReadMemory;
    g_gameProcessApi.SetProcessWorkingSetSize = SetWorkingSetSize;
  }
  ~WalkWatch() {
    g_gameProcessApi = saved_;
    active_ = nullptr;
    DestroyWindow(window_);
  }
  WalkWatch(const WalkWatch&) = delete;
  WalkWatch& operator=(const WalkWatch&) = delete;

  const std::string& trace() const { return trace_; }
  // The table's record count at each wait, in order.
  const std::vector<int32_t>& waits() const { return waits_; }
  size_t Count(char event) const { return std::count(trace_.begin(), trace_.end(), event); }
  // From now on every read fails, as when the game has closed.
  void FailReads() { readsFail_ = true; }

 private:
  static BOOL WINAPI ReadMemory(HANDLE process, LPCVOID address, LPVOID buffer, SIZE_T size,
                                SIZE_T* done) {
    if (size == 1) {
      active_->trace_ += 'r';
      if (!active_->pending_) {
        active_->pending_ = PostMessageA(active_->window_, WM_APP, 0, 0) != FALSE;
      }
    }
    if (active_->readsFail_) return FALSE;
    return active_->saved_.ReadProcessMemory(process, address, buffer, size, done);
  }
  static BOOL WINAPI SetWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum) {
    active_->trace_ += 't';
    return active_->saved_.SetProcessWorkingSetSize(process, minimum, maximum);
  }
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP || active_ == nullptr) {
      return DefWindowProcA(window, message, wParam, lParam);
    }
    active_->pending_ = false;
    active_->trace_ += 'w';
    active_->waits_.push_back(GetRecordCount());
    if (active_->atWait_) active_->atWait_(active_->waits_.back());
    return 0;
  }

  static WalkWatch* active_;
  std::function<void(int32_t)> atWait_;
  const GameProcessApi saved_;
  HWND window_ = nullptr;
  bool pending_ = false;
  bool readsFail_ = false;
  std::string trace_;
  std::vector<int32_t> waits_;
};
WalkWatch* WalkWatch::active_ = nullptr;

std::vector<int32_t> EveryThird(int32_t records) {
  std::vector<int32_t> waits;
  for (int32_t n = ANALYSIS_YIELD_EVERY; n <= records; n += ANALYSIS_YIELD_EVERY) {
    waits.push_back(n);
  }
  return waits;
}

class Analysis : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(memory_.ok()) << "no free memory below 2 GB";
    g_config = Configuration{};
    g_config.BorderValue = "10";
    g_config.SafeValue = "0F";
    EmptyTable();
    g_recordingHotkeys.registered.clear();
    g_recordingHotkeys.unregistered.clear();
  }

  // What an F1 sweep leaves: the table still current, with no records.
  static void EmptyTable() {
    WithTableLock([] {
      for (int32_t n = GetRecordCount(); n >= 1; --n) {
        GoToRecord(n);
        DeleteRecord();
      }
      PurgeDeletedRecords();
    });
  }

  static bool Completed() {
    const auto& hotkeys = g_recordingHotkeys.registered;
    return hotkeys.size() == 2 && hotkeys[0].VirtualKey == VK_F1 &&
           hotkeys[0].Callback == AutoSweepThreadProc && hotkeys[0].Modifiers == 0 &&
           hotkeys[1].VirtualKey == VK_F2 && hotkeys[1].Callback == AutoMarkThreadProc &&
           hotkeys[1].Modifiers == 0;
  }

  static constexpr size_t kSize = 64 * 1024;
  LowMemory memory_{kSize};
};

TEST_F(Analysis, NineByNineSafeBoardGivesEveryCellInOrderAndTwentySevenWaits) {
  const CellByte allSafe = [](int, int) { return kSafe; };
  const GameAddress base = LayBoard(memory_, 9, 9, allSafe);
  WalkWatch watch;

  AnalyseBoard(kOwnProcess, base, 9, 9);

  const std::vector<SafeCell> records = Records();
  ASSERT_EQ(records.size(), 81u);
  for (int n = 0; n < 81; ++n) {
    EXPECT_EQ(records[n], (SafeCell{n % 9 + 1, n / 9 + 1})) << "record " << n + 1;
  }
  EXPECT_EQ(watch.waits(), EveryThird(81));
  // Every cell read twice and trimmed after; between two rows the closing border, 21 bytes
  // of the row's rest and the next opening border are read once each.
  EXPECT_EQ(watch.Count('r'), 2u * 81 + 8 * 23);
  EXPECT_EQ(watch.Count('t'), 81u);
  EXPECT_TRUE(Completed());
}

TEST_F(Analysis, ReadsEachCellTwiceTrimsAfterItAndWaitsBeforeTheTrim) {
  const CellByte cells = [](int x, int y) -> uint8_t { return y == 1 || x == 2 ? kSafe : kMine; };
  const GameAddress base = LayBoard(memory_, 3, 2, cells);
  WalkWatch watch;
  AnalyseBoard(kOwnProcess, base, 2, 3);
  EXPECT_EQ(watch.trace(), "rrt" "rrt" "rrwt" + std::string(1 + 27 + 1, 'r') + "rrt" "rrt" "rrt");
}

TEST_F(Analysis, RecordsOnlySafeCellsOfAMixedBoardInWalkOrder) {
  struct Case {
    int width, height;
  };
  // The game's largest board, one with a single column and one with a single row.
  for (const Case c : {Case{30, 16}, Case{1, 5}, Case{7, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EmptyTable();
    const CellByte mixed = [](int x, int y) -> uint8_t {
      const int k = (x * 7 + y * 3) % 5;
      return k == 0 ? kMine : k == 1 ? kOpened : kSafe;
    };
    const GameAddress base = LayBoard(memory_, c.width, c.height, mixed);
    AnalyseBoard(kOwnProcess, base, c.height, c.width);
    EXPECT_EQ(Records(), SafeCellsOf(c.width, c.height, mixed));
  }
}

TEST_F(Analysis, WaitsAfterEveryThirdRecordOnly) {
  struct Case {
    int safeCells;
    std::vector<int32_t> waits;
  };
  const Case cases[] = {{0, {}}, {2, {}}, {3, {3}}, {5, {3}}, {6, {3, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.safeCells) + " safe cells");
    EmptyTable();
    // Unsafe cells in between: they count as cells but neither record nor wait.
    const CellByte firstSafe = [&c](int x, int) {
      return x % 2 == 0 && x / 2 <= c.safeCells ? kSafe : kMine;
    };
    const GameAddress base = LayBoard(memory_, 16, 1, firstSafe);
    WalkWatch watch;
    AnalyseBoard(kOwnProcess, base, 1, 16);
    EXPECT_EQ(Records().size(), static_cast<size_t>(c.safeCells));
    EXPECT_EQ(watch.waits(), c.waits);
  }
}

// Raw bytes from the board base, walked with the given dimensions and values.
TEST_F(Analysis, ByteRules) {
  struct Case {
    const char* label;
    std::string bytes;
    int width, height;
    const char* border;
    const char* safe;
    std::vector<SafeCell> records;
  };
  const std::string row = "\x0F\x0F\x0F\x10" + std::string(28, '\x0F') + "\x10";
  const Case cases[] = {
      {"two border bytes in a row are passed over together",
       std::string("\x0F\x10\x10\x0F\x0F", 5),
       3,
       1,
       "10",
       "0F",
       {{1, 1}, {2, 1}, {3, 1}}},
      {"the skip ends at the next border byte",
       std::string("\x0F\x10\x0F\x8F\x10\x0F", 6),
       2,
       1,
       "10",
       "0F",
       {{1, 1}, {2, 1}}},
      {"a border value above FF never matches: the walk ends after width x height bytes",
       row + row,
       3,
       3,
       "110",
       "0F",
       {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {"a safe value above FF never matches", row + row, 3, 2, "10", "10F", {}},
      {"the values are hex texts",
       std::string("\x8F\x10\x10\x0F", 4),
       2,
       1,
       "0x10",
       "8f",
       {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EmptyTable();
    g_recordingHotkeys.registered.clear();
    g_config.BorderValue = c.border;
    g_config.SafeValue = c.safe;
    std::memset(memory_.bytes(), 0x33, 4096);
    std::memcpy(memory_.bytes() + 1, c.bytes.data(), c.bytes.size());
    AnalyseBoard(kOwnProcess, memory_.Address(1), c.height, c.width);
    EXPECT_EQ(Records(), c.records);
    EXPECT_TRUE(Completed());
  }
}

TEST_F(Analysis, ValuesSavedDuringAWaitApplyFromTheNextByte) {
  const CellByte alternate = [](int x, int) { return x % 2 == 1 ? kSafe : kMine; };
  const GameAddress base = LayBoard(memory_, 10, 1, alternate);
  WalkWatch watch([](int32_t records) {
    if (records == 3) g_config.SafeValue = "8F";
  });
  AnalyseBoard(kOwnProcess, base, 1, 10);
  EXPECT_EQ(Records(), (std::vector<SafeCell>{{1, 1}, {3, 1}, {5, 1}, {6, 1}, {8, 1}, {10, 1}}));
}

// Boards that a walk as described would never finish; each ends without registering the
// hotkeys and leaves the table empty for the next analysis.
TEST_F(Analysis, StopsAtItsBounds) {
  struct Case {
    const char* label;
    const char* border;
    bool readsFail;
    int width, height;
  };
  const Case cases[] = {
      {"one dimension failed: width x height is negative", "10", false, 9, -1},
      {"both dimensions failed: width x height would be one cell", "10", false, -1, -1},
      {"no columns: an address that reads zeros", "10", false, 0, 9},
      {"no rows", "10", false, 9, 0},
      {"absurd dimensions from a wrong address", "10", false, 0x1005340, 9},
      {"no further border byte after a border byte", "10", false, 9, 9},
      {"every read fails and the border value is 0", "0", true, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EmptyTable();
    g_recordingHotkeys.registered.clear();
    g_config.BorderValue = c.border;
    // Eight cells, a border byte, then no further border byte.
    std::memset(memory_.bytes(), kSafe, kSize);
    memory_.bytes()[8] = kBorder;
    WalkWatch watch;
    if (c.readsFail) watch.FailReads();
    AnalyseBoard(kOwnProcess, memory_.Address(), c.height, c.width);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(g_recordingHotkeys.registered.empty());
    EXPECT_LE(watch.Count('r'), 2u * 8 + 1 + kMaxBytesBetweenCells);
  }
}

TEST_F(Analysis, ReadsFailingAfterTheyHadWorkedStopTheWalkAndDropItsRecords) {
  const GameAddress base = LayBoard(memory_, 9, 9, [](int, int) { return kSafe; });
  WalkWatch* watching = nullptr;
  WalkWatch watch([&watching](int32_t records) {
    if (records == 6) watching->FailReads();
  });
  watching = &watch;
  AnalyseBoard(kOwnProcess, base, 9, 9);
  EXPECT_EQ(watch.waits(), (std::vector<int32_t>{3, 6}));
  // The first read that fails ends the walk.
  EXPECT_EQ(watch.trace().substr(watch.trace().rfind('w')), "wtr");
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(g_recordingHotkeys.registered.empty());
}

// A board that cannot be read at all is no board: nothing is recorded and no key is bound,
// whatever the safe value, 0 (the byte a failed read once stood for) included.
TEST_F(Analysis, ReadsThatFailFromTheStartStopTheWalk) {
  for (const char* safe : {"0F", "0"}) {
    SCOPED_TRACE(safe);
    EmptyTable();
    g_recordingHotkeys.registered.clear();
    g_config.SafeValue = safe;
    WalkWatch watch;
    watch.FailReads();
    AnalyseBoard(kOwnProcess, memory_.Address(), 1, 1);
    EXPECT_EQ(watch.trace(), "r");
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(g_recordingHotkeys.registered.empty());
  }
}

// The table's file calls, failing every append once the table holds four records, as a disk
// that has filled up does; counts the field writes made after that.
struct FullDisk {
  FullDisk() : saved(g_tableFileApi) {
    active = this;
    g_tableFileApi.WriteFile = Write;
  }
  ~FullDisk() {
    g_tableFileApi = saved;
    active = nullptr;
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                           LPOVERLAPPED at) {
    const bool append = size == SafeCellRecordSize();
    if (append && GetRecordCount() == 4) {
      active->full = true;
      return FALSE;
    }
    if (active->full && size == sizeof(int32_t)) ++active->fieldWritesAfter;
    return active->saved.WriteFile(file, data, size, written, at);
  }
  static DWORD SafeCellRecordSize() {
    TableLayout layout;
    LayOutFields(SafeCellFieldList(), &layout);
    return layout.recordSize;
  }

  static FullDisk* active;
  const TableFileApi saved;
  bool full = false;
  int fieldWritesAfter = 0;
};
FullDisk* FullDisk::active = nullptr;

// The fifth record cannot be stored: the walk stops there, its fields go into no other
// record, no record is left for F1 or F2 and no key is bound; the next walk starts afresh.
TEST_F(Analysis, ARecordTheTableWillNotTakeStopsTheWalkAndLeavesNoRecord) {
  const GameAddress base = LayBoard(memory_, 9, 9, [](int, int) { return kSafe; });
  {
    FullDisk disk;
    WalkWatch watch;
    AnalyseBoard(kOwnProcess, base, 9, 9);
    EXPECT_TRUE(disk.full);
    EXPECT_EQ(disk.fieldWritesAfter, 0);
    EXPECT_EQ(watch.Count('t'), 4u);  // the fifth cell was never finished
  }
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(g_recordingHotkeys.registered.empty());

  AnalyseBoard(kOwnProcess, base, 9, 9);
  EXPECT_EQ(Records().size(), 81u);
  EXPECT_TRUE(Completed());
}

TEST_F(Analysis, LaterAnalysisRefillsTheOpenTable) {
  AnalyseBoard(kOwnProcess, LayBoard(memory_, 9, 9, [](int, int) { return kSafe; }), 9, 9);
  EmptyTable();  // as the F1 sweep leaves it
  const CellByte diagonal = [](int x, int y) { return x == y ? kSafe : kOpened; };
  AnalyseBoard(kOwnProcess, LayBoard(memory_, 4, 4, diagonal), 4, 4);
  EXPECT_EQ(Records(), SafeCellsOf(4, 4, diagonal));
  EXPECT_EQ(g_recordingHotkeys.registered.size(), 4u);
  EXPECT_TRUE(FileExists(SAFE_CELL_FILE));
}

// Records left by an earlier walk (a sweep that stopped early, a key held elsewhere) would be
// clicked as cells of the new board: the next analysis empties the table before its walk.
TEST_F(Analysis, LaterAnalysisEmptiesWhatAnEarlierOneLeft) {
  AnalyseBoard(kOwnProcess, LayBoard(memory_, 9, 9, [](int, int) { return kSafe; }), 9, 9);
  ASSERT_EQ(Records().size(), 81u);
  const CellByte diagonal = [](int x, int y) { return x == y ? kSafe : kOpened; };
  AnalyseBoard(kOwnProcess, LayBoard(memory_, 4, 4, diagonal), 4, 4);
  EXPECT_EQ(Records(), SafeCellsOf(4, 4, diagonal));
}

// The store will not let the old records go (here: a view of the file keeps it from being
// shortened), so the table is made afresh. Under Wine the view keeps the name taken too; a
// system that frees the name at once lets the analysis go on. Either way F1 and F2 never act
// on the old records: the analysis stops before its walk and keeps nothing, or it completes
// with the new board alone.
TEST_F(Analysis, ATableThatCannotBeEmptiedIsNeverActedOn) {
  AnalyseBoard(kOwnProcess, LayBoard(memory_, 9, 9, [](int, int) { return kSafe; }), 9, 9);
  ASSERT_TRUE(Completed());
  g_recordingHotkeys.unregistered.clear();
  HeldFileView view(GetCurrentProcessId(), SAFE_CELL_FILE);
  ASSERT_TRUE(view.valid());

  const CellByte diagonal = [](int x, int y) { return x == y ? kSafe : kOpened; };
  const GameAddress base = LayBoard(memory_, 4, 4, diagonal);
  AnalyseBoard(kOwnProcess, base, 4, 4);
  EXPECT_EQ(g_recordingHotkeys.unregistered, (std::vector<int32_t>{1, 2}));
  if (g_recordingHotkeys.registered.size() == 2) {
    EXPECT_TRUE(Records().empty());
  } else {
    EXPECT_EQ(g_recordingHotkeys.registered.size(), 4u);
    EXPECT_EQ(Records(), SafeCellsOf(4, 4, diagonal));
  }

  view.Close();
  AnalyseBoard(kOwnProcess, base, 4, 4);
  EXPECT_EQ(Records(), SafeCellsOf(4, 4, diagonal));
  EXPECT_TRUE(FileExists(SAFE_CELL_FILE));
}

// A walk that stops (here: the game has gone) over a table that another program keeps from
// being emptied: the table is closed, so F1 and F2 find no record; the next analysis, once the
// file is free, starts afresh.
TEST_F(Analysis, AStoppedWalkWhoseTableCannotBeEmptiedLeavesNothingToActOn) {
  const GameAddress base = LayBoard(memory_, 9, 9, [](int, int) { return kSafe; });
  std::unique_ptr<HeldFileView> view;
  {
    WalkWatch* watching = nullptr;
    WalkWatch watch([&](int32_t records) {
      if (records != 6) return;
      view = std::make_unique<HeldFileView>(GetCurrentProcessId(), SAFE_CELL_FILE);
      watching->FailReads();
    });
    watching = &watch;
    AnalyseBoard(kOwnProcess, base, 9, 9);
  }
  ASSERT_TRUE(view != nullptr && view->valid());
  EXPECT_EQ(GetRecordCount(), 0);
  EXPECT_TRUE(g_recordingHotkeys.registered.empty());

  view.reset();
  AnalyseBoard(kOwnProcess, base, 9, 9);
  EXPECT_EQ(Records().size(), 81u);
}

// WM_APP: a click on "一键扫雷", analysing the 4 x 4 board at lParam; WM_APP + 1: the end of
// the sweep that a press runs.
LRESULT CALLBACK ClickOrSweepEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) AnalyseBoard(kOwnProcess, static_cast<GameAddress>(lParam), 4, 4);
  if (message == WM_APP + 1) EndPressTurn();
  return DefWindowProcA(window, message, wParam, lParam);
}

// A click on "一键扫雷" let through by the analysis's wait for a press still running: it starts
// no second analysis inside the first, whose table stays closed to presses to its end.
TEST_F(Analysis, AnAnalysisCalledInsideAnotherDoesNothing) {
  const CellByte allSafe = [](int, int) { return kSafe; };
  const GameAddress base = LayBoard(memory_, 9, 9, allSafe);
  const GameAddress otherBase = LayBoard(memory_, 4, 4, allSafe, 4096);
  ASSERT_TRUE(BeginPressTurn());  // a sweep runs
  HWND window = CreateMessageWindow("AnalysisInsideAnother", ClickOrSweepEnd);
  PostMessageA(window, WM_APP, 0, otherBase);
  PostMessageA(window, WM_APP + 1, 0, 0);
  std::vector<bool> closedToPresses;
  {
    WalkWatch watch([&closedToPresses](int32_t) { closedToPresses.push_back(AnalysisRunning()); });
    AnalyseBoard(kOwnProcess, base, 9, 9);
  }
  DestroyWindow(window);

  EXPECT_EQ(Records().size(), 81u);
  EXPECT_EQ(g_recordingHotkeys.registered.size(), 2u);
  EXPECT_EQ(closedToPresses, std::vector<bool>(27, true));
  EXPECT_FALSE(AnalysisRunning());
}

// An F1 press from an earlier analysis runs its sweep while the walk fills the table: every
// record must reach the table whole, so the sweep and the table together hold each cell once.
TEST_F(Analysis, RecordsStayWholeWhileASweepConsumesThem) {
  const CellByte allSafe = [](int, int) { return kSafe; };
  const GameAddress base = LayBoard(memory_, 30, 16, allSafe);
  std::atomic<bool> walking{true};
  std::vector<SafeCell> swept;
  std::thread sweep([&] {
    unsigned pick = 1;
    while (walking) {
      WithTableLock([&] {
        const int32_t count = GetRecordCount();
        if (count == 0) return;
        pick = pick * 214013 + 2531011;
        GoToRecord(1 + static_cast<int32_t>((pick >> 16) % count));
        SafeCell cell;
        cell.X = FieldValueToInt32(ReadField("X"));
        cell.Y = FieldValueToInt32(ReadField("Y"));
        swept.push_back(cell);
        DeleteRecord();
        PurgeDeletedRecords();
      });
    }
  });
  AnalyseBoard(kOwnProcess, base, 16, 30);
  walking = false;
  sweep.join();

  std::vector<int> seen(30 * 16, 0);
  std::vector<SafeCell> all = Records();
  all.insert(all.end(), swept.begin(), swept.end());
  for (const SafeCell& cell : all) {
    ASSERT_TRUE(cell.X >= 1 && cell.X <= 30 && cell.Y >= 1 && cell.Y <= 16)
        << "a torn record (" << cell.X << "," << cell.Y << ")";
    ++seen[(cell.Y - 1) * 30 + cell.X - 1];
  }
  EXPECT_EQ(seen, std::vector<int>(30 * 16, 1));
}

}  // namespace
