#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Draws count numbers from 1 to maximum on a thread of its own.
std::vector<int32_t> DrawOnNewThread(int32_t maximum, int count) {
  std::vector<int32_t> numbers;
  std::thread([&] {
    for (int i = 0; i < count; ++i) numbers.push_back(GetRandomNumber(1, maximum));
  }).join();
  return numbers;
}

TEST(RandomNumber, EveryNewThreadStartsTheSameSequence) {
  // With the maximum 32768 the result is 1 + r, so r itself shows.
  const std::vector<int32_t> first = {42, 18468, 6335, 26501, 19170};
  GetRandomNumber(1, 100);  // this thread's draws must not move another thread's state
  EXPECT_EQ(DrawOnNewThread(32768, 5), first);
  EXPECT_EQ(DrawOnNewThread(32768, 5), first);
}

TEST(RandomNumber, ResultIsMinimumPlusDrawModuloRange) {
  // r = 41, 18467, 6334, 26500, 19169
  EXPECT_EQ(DrawOnNewThread(3, 5), (std::vector<int32_t>{3, 3, 2, 2, 3}));
  EXPECT_EQ(DrawOnNewThread(10, 5), (std::vector<int32_t>{2, 8, 5, 1, 10}));
  std::thread([] {
    EXPECT_EQ(GetRandomNumber(-5, 5), -5 + 41 % 11);
    EXPECT_EQ(GetRandomNumber(INT32_MIN, INT32_MAX), INT32_MIN + 18467);
  }).join();
}

TEST(RandomNumber, SingleNumberRangeDrawsNothing) {
  std::thread([] {
    EXPECT_EQ(GetRandomNumber(1, 1), 1);
    EXPECT_EQ(GetRandomNumber(7, 7), 7);
    EXPECT_EQ(GetRandomNumber(1, 32768), 42);  // still the thread's first number
  }).join();
}

TEST(RandomNumber, EmptyRangeGivesTheMinimumWithoutDrawing) {
  std::thread([] {
    EXPECT_EQ(GetRandomNumber(1, 0), 1);
    EXPECT_EQ(GetRandomNumber(5, -3), 5);
    EXPECT_EQ(GetRandomNumber(1, 32768), 42);
  }).join();
}

}  // namespace
