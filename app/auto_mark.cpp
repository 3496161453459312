#include "app/auto_mark.h"

#include <optional>

#include "app/analysis.h"
#include "app/draw_text.h"
#include "app/log.h"
#include "app/working_table.h"
#include "platform/tablestore/table_store.h"

const char MARK_TEXT[] = "■";

namespace {

const char kMarkNotOnGameLine[] =
    "自动标记未进行:鼠标不在所分析的扫雷窗口上,请将鼠标放在雷区第一格中间后再按F2.";
const char kMarkWindowGoneLine[] = "自动标记已中止:扫雷窗口已经关闭,请打开扫雷后重新分析.";

}  // namespace

DWORD WINAPI AutoMarkThreadProc(LPVOID) {
  if (!BeginPressTurn()) return 0;
  AutoMark();
  EndPressTurn();
  return 0;
}

void AutoMark() {
  if (TellIfGameEnded(true)) return;
  // Elsewhere the marks would land on another program.
  if (!PlaceAtCursorOnTheGame()) {
    AppendLogLine(kMarkNotOnGameLine);
    return;
  }

  // Read once: records added or removed during this press do not change how many we visit.
  const int32_t count = GetRecordCount();
  bool windowGone = false;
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
    if (!DrawTextOnWindow(g_targetWindow.load(), MARK_TEXT, std::nullopt, MARK_FONT_HEIGHT,
                          std::nullopt, point.x, point.y)) {
      windowGone = true;
      break;
    }
  }
  // The game's end stops the marks too: its window goes, or its records are let go.
  if (TellIfGameEnded(false)) return;
  AppendLogLine(windowGone ? kMarkWindowGoneLine : "自动标记完毕.");
}
