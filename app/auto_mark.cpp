#include "app/auto_mark.h"

#include <optional>

#include "app/cursor.h"
#include "app/draw_text.h"
#include "app/log.h"
#include "app/working_table.h"
#include "platform/tablestore/table_store.h"

const char MARK_TEXT[] = "■";

DWORD WINAPI AutoMarkThreadProc(LPVOID) {
  if (!BeginPressTurn()) return 0;
  AutoMark();
  EndPressTurn();
  return 0;
}

void AutoMark() {
  g_targetWindow = GetWindowUnderCursor();
  const ScreenPoint firstCell = GetCursorClientPos(g_targetWindow);
  g_firstCellX = firstCell.x;
  g_firstCellY = firstCell.y;

  // Read once: records added or removed during this press do not change how many we visit.
  const int32_t count = GetRecordCount();
  for (int32_t i = 1; i <= count; ++i) {
    SafeCell cell;
    bool found = false;
    // Another thread may move the current record between the go-to and the reads.
    WithTableLock([&] {
      found = GoToRecord(i);
      if (!found) return;
      cell.X = FieldValueToInt32(ReadField("X"));
      cell.Y = FieldValueToInt32(ReadField("Y"));
    });
    // A record swept away meanwhile has no cell left to mark.
    if (!found) continue;
    // Placement is read afresh per cell, so a later press moves the remaining marks.
    const ScreenPoint point = CellPoint(cell);
    DrawTextOnWindow(g_targetWindow.load(), MARK_TEXT, std::nullopt, MARK_FONT_HEIGHT,
                     std::nullopt, point.x, point.y);
  }
  AppendLogLine("自动标记完毕.");
}
