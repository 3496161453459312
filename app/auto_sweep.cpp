#include "app/auto_sweep.h"

#include "app/log.h"
#include "app/main_window.h"
#include "app/mouse_message.h"
#include "app/working_table.h"
#include "platform/runtime/random.h"
#include "platform/tablestore/table_store.h"

namespace {

const char kSweepNotOnGameLine[] =
    "自动扫雷未进行:鼠标不在所分析的扫雷窗口上,请将鼠标放在雷区第一格中间后再按F1.";
const char kSweepGameGoneLine[] = "自动扫雷已中止:扫雷窗口已经关闭,请打开扫雷后重新分析.";

struct Pass {
  bool picked = false;   // a record was taken
  bool removed = false;  // and the table is one record shorter for it
  SafeCell cell;
};

// Picks a random record, reads it and removes it, all under the store's lock so no other
// press or analysis moves the current record in between. Talks to no window.
Pass TakeRandomRecord() {
  Pass pass;
  WithTableLock([&pass] {
    const int32_t count = GetRecordCount();
    if (count <= 0) return;
    GoToRecord(GetRandomNumber(1, GetRecordCount()));
    pass.cell.X = FieldValueToInt32(ReadField("X"));
    pass.cell.Y = FieldValueToInt32(ReadField("Y"));
    pass.picked = true;
    const bool deleted = DeleteRecord();
    const bool purged = PurgeDeletedRecords();
    pass.removed = deleted && purged && GetRecordCount() < count;
  });
  return pass;
}

}  // namespace

DWORD WINAPI AutoSweepThreadProc(LPVOID) {
  if (!BeginPressTurn()) return 0;
  AutoSweep();
  EndPressTurn();
  return 0;
}

void AutoSweep() {
  // Elsewhere the clicks would land on another program and use the table up.
  if (!PlaceAtCursorOnTheGame()) {
    AppendLogLine(kSweepNotOnGameLine);
    return;
  }
  ClickSafeCells();
}

void ClickSafeCells() {
  bool posted = true;
  for (;;) {
    const Pass pass = TakeRandomRecord();
    if (!pass.picked) break;
    // The placement globals are read afresh for every cell: a later press moves the rest.
    const ScreenPoint point = CellPoint(pass.cell);
    posted = PostMouseMessage(g_targetWindow, point.x, point.y, BUTTON_LEFT);
    if (!posted) break;
    // A store that will not let the record go would hand it back for ever.
    if (!pass.removed) break;
  }
  WriteProperty(MainWindow, "超级按钮EX1", Property::Disabled, 0);
  AppendLogLine(posted ? "自动扫雷完毕." : kSweepGameGoneLine);
}
