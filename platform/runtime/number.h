// Reals turned into integers, named by what they do with a value the integer cannot hold.
#pragma once
#include <cstdint>
#include <limits>

// Truncated toward zero; NaN and values out of range give the lowest value, the "integer
// indefinite" that the processor's conversion instructions give, instead of undefined
// behaviour.
inline int32_t TruncateToInt32OrLowest(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The same in 64 bits.
inline int64_t TruncateToInt64OrLowest(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(v);
}

// Truncated toward zero; values beyond the 32-bit range are held at its ends, NaN at the
// lower one.
inline int32_t TruncateToInt32Clamped(double v) {
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(v < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
