// "时间归零": zeroes the game's timer.
#pragma once

// The click handler of "时间归零": writes 0 at the configured timer address of the game that
// the last analysis found and logs "扫雷时间归零.", whether or not the write succeeded.
void OnResetTimerClick();
