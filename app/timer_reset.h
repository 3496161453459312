// "时间归零": zeroes the game's timer.
#pragma once

void OnResetTimerClick();
