#include "app/working_table.h"

#include <mutex>

#include "app/analysed_game.h"
#include "app/cursor.h"
#include "platform/runtime/file.h"
#include "platform/runtime/number.h"
#include "platform/runtime/program.h"

const char SAFE_CELL_TABLE[] = "link";
const char SAFE_CELL_FILE[] = "link.EDB";

std::vector<FieldInf> SafeCellFieldList() {
  return {{"X", FieldType::Integer, 20}, {"Y", FieldType::Integer, 20}};
}

std::atomic<int32_t> g_cellPitch{0};
std::atomic<HWND> g_targetWindow{nullptr};
std::atomic<int32_t> g_firstCellX{0};
std::atomic<int32_t> g_firstCellY{0};

namespace {

// Once opened, the working table stays open and current until the program ends, unless it has
// to be made afresh.
bool g_workingTableOpen = false;

std::mutex g_turnLock;
bool g_analysing = false;      // under g_turnLock
int32_t g_pressesRunning = 0;  // under g_turnLock

bool PressesRunning() {
  std::lock_guard<std::mutex> hold(g_turnLock);
  return g_pressesRunning > 0;
}

// How long to let window messages run between two tries at the table file.
constexpr int32_t kTableRetryStepMs = 50;

// ERROR_SUCCESS, or the error of the last try.
DWORD MakeWorkingTableAfresh() {
  const DWORD start = GetTickCount();
  for (;;) {
    RemoveFile(SAFE_CELL_FILE);
    // The store holds the file from the very open that creates it, unshared, so one that
    // another program holds (or a folder of that name) fails here instead of being written to
    // beside it.
    if (CreateAndOpenTable(SAFE_CELL_TABLE, SafeCellFieldList())) return ERROR_SUCCESS;
    DWORD error = GetLastError();
    if (!HoldMayEnd(error)) return error;
    // Told as access denied, it would read as a folder without write permission.
    if (error == ERROR_ACCESS_DENIED) error = ERROR_DELETE_PENDING;
    if (GetTickCount() - start >= kTableRetryMs) return error;
    ProcessEventsFor(kTableRetryStepMs);
  }
}

}  // namespace

bool PlaceAtCursorOnTheGame() {
  HWND window = nullptr;
  ScreenPoint firstCell;
  if (!GetCursorOnProcessWindow(static_cast<DWORD>(g_processId.load()), &window, &firstCell)) {
    return false;
  }
  g_targetWindow = window;
  g_firstCellX = firstCell.x;
  g_firstCellY = firstCell.y;
  return true;
}

ScreenPoint CellPoint(const SafeCell& cell) {
  // Sums are formed in double precision and truncated toward zero, as the store converts them.
  const double pitch = g_cellPitch.load();
  ScreenPoint p;
  p.x = TruncateToInt32OrLowest(g_firstCellX.load() + pitch * (static_cast<double>(cell.X) - 1));
  p.y = TruncateToInt32OrLowest(g_firstCellY.load() + pitch * (static_cast<double>(cell.Y) - 1));
  return p;
}

bool EmptyWorkingTable() {
  bool empty = false;
  WithTableLock([&empty] {
    for (int32_t n = GetRecordCount(); n >= 1; --n) {
      GoToRecord(n);
      DeleteRecord();
    }
    PurgeDeletedRecords();
    empty = GetRecordCount() == 0;
  });
  return empty;
}

bool HoldMayEnd(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_DELETE_PENDING ||
         (error == ERROR_ACCESS_DENIED && FileDeletePending(SAFE_CELL_FILE));
}

void DiscardWorkingTableRecords() {
  if (!g_workingTableOpen || EmptyWorkingTable()) return;
  CloseAllTables();
  g_workingTableOpen = false;
}

DWORD PrepareWorkingTable() {
  if (g_workingTableOpen) {
    if (EmptyWorkingTable()) return ERROR_SUCCESS;
    // It holds records it will not let go: it is made afresh.
    CloseAllTables();
  }
  const DWORD error = MakeWorkingTableAfresh();
  g_workingTableOpen = error == ERROR_SUCCESS;
  return error;
}

bool BeginPressTurn() {
  std::lock_guard<std::mutex> hold(g_turnLock);
  if (g_analysing) return false;
  ++g_pressesRunning;
  return true;
}

void EndPressTurn() {
  std::lock_guard<std::mutex> hold(g_turnLock);
  --g_pressesRunning;
}

bool BeginAnalysisTurn() {
  {
    std::lock_guard<std::mutex> hold(g_turnLock);
    if (g_analysing) return false;
    g_analysing = true;
  }
  while (PressesRunning()) ProcessEventsFor(1);
  return true;
}

void EndAnalysisTurn() {
  std::lock_guard<std::mutex> hold(g_turnLock);
  g_analysing = false;
}

bool AnalysisRunning() {
  std::lock_guard<std::mutex> hold(g_turnLock);
  return g_analysing;
}
