#include "platform/runtime/random.h"

namespace {

// Each thread has its own state, and every thread starts from the same one, so a thread's
// numbers depend only on how many it has drawn.
thread_local uint32_t t_state = 1;

int32_t NextRandom() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int32_t>((t_state >> 16) & 0x7FFF);
}

}  // namespace

int32_t GetRandomNumber(int32_t minimum, int32_t maximum) {
  const int64_t count = static_cast<int64_t>(maximum) - minimum + 1;
  // An empty range would divide by zero below; it gives the minimum, like a single number.
  if (count <= 1) return minimum;
  return static_cast<int32_t>(minimum + NextRandom() % count);
}
