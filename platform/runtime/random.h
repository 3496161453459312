// Random numbers whose generator state belongs to each thread and starts at 1 on every thread.
#pragma once
#include <cstdint>

// An integer from minimum to maximum inclusive; the minimum itself, without drawing, when the
// range holds one number.
int32_t GetRandomNumber(int32_t minimum, int32_t maximum);
