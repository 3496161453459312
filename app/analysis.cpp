#include "app/analysis.h"

#include <windows.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/analysed_game.h"
#include "app/auto_mark.h"
#include "app/auto_sweep.h"
#include "app/config.h"
#include "app/log.h"
#include "app/main_window.h"
#include "app/working_table.h"
#include "app/write_failure.h"
#include "hotkeys/hotkey_class.h"
#include "platform/exui/message_box.h"
#include "platform/runtime/file.h"
#include "platform/runtime/number.h"
#include "platform/runtime/program.h"
#include "platform/runtime/window.h"
#include "platform/tablestore/table_store.h"

int32_t g_boardHeight = 0;
int32_t g_boardWidth = 0;

const char kAnalysisStoppedLine[] =
    "分析已中止:读到的扫雷数据不完整,请检查扫雷软件和配置后重新分析.";

namespace {

const char kProcessNameBox[] = "编辑框EX1";
const char kAnalyseButton[] = "超级按钮EX1";
const char kProgressBar[] = "进度条EX1";

const char kNoGameText[] = "请打开扫雷软件,并将其进程名填入上方.";
const char kNoGameTitle[] = "提示 :";
const char kStartLine[] = "开始分析扫雷数据...";
const char kDoneLine[] =
    "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷,或者按F2标记无雷区域.";
const std::string kRecordNotStoredLine =
    std::string("分析已中止:无法写入数据文件") + SAFE_CELL_FILE + ",请确认磁盘空间足够后重新分析.";
const char kDoneSweepOnlyLine[] =
    "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷.";
const char kDoneMarkOnlyLine[] =
    "数据分析已经完成,请将鼠标放在雷区第一格中间后按F2标记无雷区域.";
const char kGameEndedLine[] = "所分析的扫雷已经结束,请打开扫雷后重新分析.";
const char kSweepKeyTakenLine[] =
    "热键F1已被其他程序占用,注册失败,不能模拟扫雷,请关闭该程序后重新分析.";
const char kMarkKeyTakenLine[] =
    "热键F2已被其他程序占用,注册失败,不能标记无雷区域,请关闭该程序后重新分析.";

// Whether the end of the game being held has been told; told once, unless a press asks.
bool g_gameEndTold = false;

// The ids of this program's F1 and F2 registrations; 0 while the key is not registered.
int32_t g_sweepHotkeyId = 0;
int32_t g_markHotkeyId = 0;

// A press during the analysis would find the table half filled, and after one that stops
// there is nothing to act on.
void UnregisterHotkeys() {
  for (int32_t* id : {&g_sweepHotkeyId, &g_markHotkeyId}) {
    if (*id != 0) g_hotkeys->Unregister(GetWindowHandle(MainWindow), *id);
    *id = 0;
  }
}

// Two reals within this distance count as equal.
constexpr double kRealTolerance = 1e-7;

// Asked of every byte read so that a failed read can be told from a byte 0.
constexpr int32_t kFailedRead = -1;

enum class WalkEnd {
  Finished,         // every cell walked
  DataIncomplete,   // a byte could not be read, or a bound was reached
  RecordNotStored,  // the table would not take a record whole
};

bool RealsEqual(double a, double b) { return std::fabs(a - b) <= kRealTolerance; }

// The walk over the game's board bytes, from the board base on.
class BoardWalk {
 public:
  BoardWalk(ProcessId process, GameAddress boardBase, int32_t width)
      : process_(process), address_(static_cast<uint32_t>(boardBase)), width_(width) {}

  WalkEnd Run(double cells) {
    if (cells < -kRealTolerance || cells > kMaxWalkCells) return WalkEnd::DataIncomplete;
    while (!RealsEqual(cellsDone_, cells)) {
      if (!Pass()) return end_;
    }
    return WalkEnd::Finished;
  }

 private:
  // One pass of the walk: a border byte and the bytes up to the next one, or one cell.
  bool Pass() {
    int32_t byte = 0;
    if (!ReadByte(&byte)) return false;
    if (byte == ParseHexText(g_config.BorderValue)) {
      ++address_;
      if (!PassOverNonCell()) return false;
      do {
        if (!ReadByte(&byte)) return false;
        ++address_;
        if (!PassOverNonCell()) return false;
      } while (byte != ParseHexText(g_config.BorderValue));
      return true;
    }

    const double number = cellsDone_ + 1;
    const double q = number / width_;
    double row = 0;
    double column = 0;
    if (RealsEqual(q, std::floor(q))) {
      row = q - 1;
      column = static_cast<double>(width_) - 1;
    } else {
      row = std::floor(q);
      column = number - std::floor(q) * width_ - 1;
    }

    if (!ReadByte(&byte)) return false;
    if (byte == ParseHexText(g_config.SafeValue) && !Record(column + 1, row + 1)) return false;

    ++address_;
    cellsDone_ += 1;
    bytesSinceCell_ = 0;
    TrimWorkingSet();
    return true;
  }

  // The byte at the current address. A read that fails means the game has gone, or the board
  // lies (or runs off) where its memory cannot be read: what the walk has is not the board.
  bool ReadByte(int32_t* byte) {
    *byte = ReadProcessByte(process_, static_cast<GameAddress>(address_), kFailedRead);
    if (*byte == kFailedRead) return Stop(WalkEnd::DataIncomplete);
    return true;
  }

  bool PassOverNonCell() {
    return ++bytesSinceCell_ <= kMaxBytesBetweenCells || Stop(WalkEnd::DataIncomplete);
  }

  bool Stop(WalkEnd end) {
    end_ = end;
    return false;
  }

  bool Record(double x, double y) {
    // One whole record, its fields written only into the record just added: the current
    // record stays where it was when the append fails (a full disk), and is the store's to
    // move for anyone else between two calls.
    bool stored = false;
    WithTableLock(
        [x, y, &stored] { stored = AddBlankRecord() && WriteField("X", x) && WriteField("Y", y); });
    if (!stored) return Stop(WalkEnd::RecordNotStored);
    WriteProperty(MainWindow, kProgressBar, Property::Position,
                  ReadProperty(MainWindow, kProgressBar, Property::Position) + 1);
    ++recordsWritten_;
    if (recordsWritten_ % ANALYSIS_YIELD_EVERY == 0) ProcessEventsFor(ANALYSIS_YIELD_MS);
    return true;
  }

  const ProcessId process_;
  uint32_t address_;  // game addresses are 32-bit and wrap as such
  const int32_t width_;
  double cellsDone_ = 0;
  int32_t recordsWritten_ = 0;
  int32_t bytesSinceCell_ = 0;
  WalkEnd end_ = WalkEnd::Finished;
};

// Presses of F1 and F2 wait for the end of the analysis, and leave the table alone meanwhile.
class AnalysisTurn {
 public:
  AnalysisTurn() : taken_(BeginAnalysisTurn()) {}
  ~AnalysisTurn() {
    if (taken_) EndAnalysisTurn();
  }
  AnalysisTurn(const AnalysisTurn&) = delete;
  AnalysisTurn& operator=(const AnalysisTurn&) = delete;

  // False inside another analysis, which this one must then leave alone.
  bool taken() const { return taken_; }

 private:
  const bool taken_;
};

// The table could not be made current and empty, for the reason the error gives.
std::string TableNotReadyLine(DWORD error) {
  return std::string("分析已中止:无法建立或清空数据文件") + SAFE_CELL_FILE + "," +
         WriteFailureReason(SAFE_CELL_FILE, error) + ",请处理后重新分析.";
}

// Ends an analysis that recorded nothing usable: no key stays bound to it (they were let go at
// its start) and the button takes the next click.
void StopAnalysis(const std::string& line) {
  DiscardWorkingTableRecords();
  AppendLogLine(line);
  WriteProperty(MainWindow, kAnalyseButton, Property::Disabled, 0);
  // An end noticed while the analysis ran was left for it to tell.
  if (AnalysedGameEnded()) TellGameEnded(false);
}

// The notice of the analysed game's end. An analysis running now is writing its records and
// tells the end itself once it stops.
void OnAnalysedGameEnded() {
  if (!AnalysisRunning()) TellGameEnded(false);
}

// Why a walk or a read of the dimensions found the data incomplete: the game may have gone.
void StopIncomplete() {
  if (AnalysedGameEnded()) return TellGameEnded(false);
  StopAnalysis(kAnalysisStoppedLine);
}

}  // namespace

void TellGameEnded(bool toPress) {
  if (g_gameEndTold && !toPress) return;
  g_gameEndTold = true;
  // F1 and F2 go back to the other programs: there is nothing left for them here.
  UnregisterHotkeys();
  DiscardWorkingTableRecords();
  AppendLogLine(kGameEndedLine);
  WriteProperty(MainWindow, kAnalyseButton, Property::Disabled, 0);
}

bool TellIfGameEnded(bool toPress) {
  if (!AnalysedGameEnded()) return false;
  RunOnUiThread([toPress] { TellGameEnded(toPress); });
  return true;
}

void OnAnalyseClick() { StartAnalysis(); }

void StartAnalysis() {
  // A click inside a running analysis's waits starts nothing: the button it came through was
  // enabled by a sweep that ended while the analysis waited for it.
  if (AnalysisRunning()) return;
  HoldAnalysedGame(
      FindProcessByName(ReadTextProperty(MainWindow, kProcessNameBox, Property::Content)),
      OnAnalysedGameEnded);
  g_gameEndTold = false;
  if (g_processId == 0) {
    exui_xinxikuangEX_qitamingling(kNoGameText, 0, kNoGameTitle);
    return;
  }
  WriteProperty(MainWindow, kAnalyseButton, Property::Disabled, 1);
  g_cellPitch = CELL_PITCH;
  g_boardHeight = ReadProcessInt(g_processId, ParseHexText(g_config.HeightAddress));
  g_boardWidth = ReadProcessInt(g_processId, ParseHexText(g_config.WidthAddress));
  AppendLogLine(kStartLine);
  AnalyseBoard(g_processId, ParseHexText(g_config.BoardBase), g_boardHeight, g_boardWidth);
}

void AnalyseBoard(ProcessId process, GameAddress boardBase, int32_t height, int32_t width) {
  const AnalysisTurn turn;
  if (!turn.taken()) return;
  UnregisterHotkeys();
  // A sweep that ended while the turn waited for it has enabled the button.
  WriteProperty(MainWindow, kAnalyseButton, Property::Disabled, 1);
  const DWORD tableError = PrepareWorkingTable();
  if (tableError != ERROR_SUCCESS) return StopAnalysis(TableNotReadyLine(tableError));
  // A dimension that could not be read comes as -1, and two of them would make one cell; no
  // board has a row or a column of no cells.
  if (height < 1 || width < 1) return StopIncomplete();

  WriteProperty(MainWindow, kProgressBar, Property::Position, 0);
  const int32_t mines = ReadProcessInt(process, ParseHexText(g_config.MineCountAddress));
  const double cells = static_cast<double>(width) * height;
  WriteProperty(MainWindow, kProgressBar, Property::Maximum,
                TruncateToInt32Clamped(cells - mines));

  switch (BoardWalk(process, boardBase, width).Run(cells)) {
    case WalkEnd::Finished: break;
    case WalkEnd::DataIncomplete: return StopIncomplete();
    case WalkEnd::RecordNotStored: return StopAnalysis(kRecordNotStoredLine);
  }
  // Its end while the walk ran may have left the records whole, but no key is bound to them.
  if (AnalysedGameEnded()) return TellGameEnded(false);

  g_sweepHotkeyId =
      g_hotkeys->Register(GetWindowHandle(MainWindow), {}, VK_F1, AutoSweepThreadProc);
  g_markHotkeyId = g_hotkeys->Register(GetWindowHandle(MainWindow), {}, VK_F2, AutoMarkThreadProc);
  if (g_sweepHotkeyId == 0) AppendLogLine(kSweepKeyTakenLine);
  if (g_markHotkeyId == 0) AppendLogLine(kMarkKeyTakenLine);
  if (g_sweepHotkeyId != 0 && g_markHotkeyId != 0) {
    AppendLogLine(kDoneLine);
  } else if (g_sweepHotkeyId != 0) {
    AppendLogLine(kDoneSweepOnlyLine);
  } else if (g_markHotkeyId != 0) {
    AppendLogLine(kDoneMarkOnlyLine);
  }
  // Only the end of a sweep enables the button, and without F1 none will come.
  if (g_sweepHotkeyId == 0) WriteProperty(MainWindow, kAnalyseButton, Property::Disabled, 0);
}
