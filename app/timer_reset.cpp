#include "app/timer_reset.h"

// The timer reset is not built yet.
void OnResetTimerClick() {}
