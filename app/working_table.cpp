#include "app/working_table.h"

#include "platform/runtime/file.h"
#include "platform/runtime/number.h"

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

// Once opened, the working table stays open and current until the program ends.
bool g_workingTableOpen = false;

}  // namespace

ScreenPoint CellPoint(const SafeCell& cell) {
  // Sums are formed in double precision and truncated toward zero, as the store converts them.
  const double pitch = g_cellPitch.load();
  ScreenPoint p;
  p.x = TruncateToInt32OrLowest(g_firstCellX.load() + pitch * (static_cast<double>(cell.X) - 1));
  p.y = TruncateToInt32OrLowest(g_firstCellY.load() + pitch * (static_cast<double>(cell.Y) - 1));
  return p;
}

void EmptyWorkingTable() {
  WithTableLock([] {
    for (int32_t n = GetRecordCount(); n >= 1; --n) {
      GoToRecord(n);
      DeleteRecord();
    }
    PurgeDeletedRecords();
  });
}

bool PrepareWorkingTable() {
  if (!g_workingTableOpen) {
    RemoveFile(SAFE_CELL_FILE);
    // The store opens only a file it can hold for itself alone, so one that another program
    // holds (or a folder of that name) fails here instead of being written to beside it.
    if (!CreateTable(SAFE_CELL_TABLE, SafeCellFieldList()) || !OpenTable(SAFE_CELL_TABLE)) {
      return false;
    }
    g_workingTableOpen = true;
  }
  bool empty = false;
  WithTableLock([&empty] {
    EmptyWorkingTable();
    empty = GetRecordCount() == 0;
  });
  return empty;
}
