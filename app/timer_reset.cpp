#include "app/timer_reset.h"

#include "app/analysed_game.h"
#include "app/config.h"
#include "app/game_process.h"
#include "app/log.h"

namespace {

const char kTimerResetLine[] = "扫雷时间归零.";
const char kTimerNoGameLine[] = "扫雷时间未归零:还没有分析到扫雷,请先打开扫雷并点击一键扫雷.";
const char kTimerBadAddressLine[] = "扫雷时间未归零:配置中的时间基址无效,请检查配置.";
const char kTimerGameEndedLine[] = "扫雷时间未归零:所分析的扫雷已经结束,请打开扫雷后重新分析.";
const char kTimerNotWrittenLine[] =
    "扫雷时间未归零:无法写入扫雷,请确认扫雷仍在运行后重新分析,或检查配置中的时间基址.";

}  // namespace

void OnResetTimerClick() {
  const ProcessId process = g_processId;
  if (process == 0) return AppendLogLine(kTimerNoGameLine);
  // Its id is another process's only once it is no longer held, and it is held until the next
  // analysis: so while the game runs, the id names it and nothing else.
  if (AnalysedGameEnded()) return AppendLogLine(kTimerGameEndedLine);
  // Parsed at every click, so a value saved in the configuration window applies at once.
  const GameAddress address = ParseHexText(g_config.TimerAddress);
  if (WriteProcessInt(process, address, 0)) return AppendLogLine(kTimerResetLine);
  if (address == 0) return AppendLogLine(kTimerBadAddressLine);  // text that does not parse
  AppendLogLine(AnalysedGameEnded() ? kTimerGameEndedLine : kTimerNotWrittenLine);
}
