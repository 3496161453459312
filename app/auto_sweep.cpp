#include "app/auto_sweep.h"

#include <string>

#include "app/analysis.h"
#include "app/log.h"
#include "app/main_window.h"
#include "app/mouse_message.h"
#include "app/working_table.h"
#include "platform/runtime/random.h"
#include "platform/tablestore/table_store.h"

namespace {

const char kSweepNotOnGameLine[] =
    "自动扫雷未进行:鼠标不在所分析的扫雷窗口上,请将鼠标放在雷区第一格中间后再按F1.";
const char kSweepDoneLine[] = "自动扫雷完毕.";
const char kSweepWindowGoneLine[] = "自动扫雷已中止:扫雷窗口已经关闭,请打开扫雷后重新分析.";
const char kSweepRecordKeptLine[] =
    "自动扫雷已中止:无法从数据文件link.EDB中删除已点击的格子,请重新分析.";

// Why the game did not take a click, for a sweep that stopped there.
std::string ClickRefusedLine(DWORD error) {
  switch (error) {
    case ERROR_INVALID_WINDOW_HANDLE: return kSweepWindowGoneLine;
    case ERROR_ACCESS_DENIED:
      return "自动扫雷已中止:扫雷拒绝了模拟的点击(它以更高的权限运行),"
             "请以同样的权限运行本程序后重新分析.";
    case ERROR_NOT_ENOUGH_QUOTA: return "自动扫雷已中止:扫雷的消息队列已满,请稍候重新分析.";
    default:
      return "自动扫雷已中止:无法向扫雷发送点击(系统错误码" + std::to_string(error) +
             "),请重新分析.";
  }
}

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
  if (TellIfGameEnded(true)) return;
  // Elsewhere the clicks would land on another program and use the table up.
  if (!PlaceAtCursorOnTheGame()) {
    AppendLogLine(kSweepNotOnGameLine);
    return;
  }
  ClickSafeCells();
}

void ClickSafeCells() {
  std::string endLine = kSweepDoneLine;
  for (;;) {
    const Pass pass = TakeRandomRecord();
    if (!pass.picked) break;
    // The placement globals are read afresh for every cell: a later press moves the rest.
    const ScreenPoint point = CellPoint(pass.cell);
    if (!PostMouseMessage(g_targetWindow, point.x, point.y, BUTTON_LEFT)) {
      endLine = ClickRefusedLine(GetLastError());
      break;
    }
    // A store that will not let the record go would hand it back for ever.
    if (!pass.removed) {
      endLine = kSweepRecordKeptLine;
      break;
    }
  }
  WriteProperty(MainWindow, "超级按钮EX1", Property::Disabled, 0);
  // The game's end stops a sweep too: its window goes, or its records are let go.
  if (TellIfGameEnded(false)) return;
  AppendLogLine(endLine);
}
