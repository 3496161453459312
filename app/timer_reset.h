// "时间归零": zeroes the game's timer.
#pragma once

// The click handler of "时间归零": writes 0 at the configured timer address of the game that
// the last analysis found. Logs "扫雷时间归零." only when the write succeeded, otherwise a
// line that says why the timer was not reset.
void OnResetTimerClick();
