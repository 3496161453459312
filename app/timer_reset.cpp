#include "app/timer_reset.h"

#include "app/analysis.h"
#include "app/config.h"
#include "app/game_process.h"
#include "app/log.h"

void OnResetTimerClick() {
  // Parsed at every click, so a value saved in the configuration window applies at once.
  const GameAddress address = ParseHexText(g_config.TimerAddress);
  // A failed write (no game found yet, the game gone, a bad address) is not reported.
  WriteProcessInt(g_processId, address, 0);
  AppendLogLine("扫雷时间归零.");
}
