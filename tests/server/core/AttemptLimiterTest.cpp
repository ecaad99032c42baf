/*
 * Checks how repeated attempts under one key lead to growing waits and how quiet keys are
 * forgotten. The time is passed in as milliseconds, so hours go by without sleeping. Note counts
 * an attempt and returns the wait it starts, or 0; WaitMs tells what is left of it.
 */
#include <gtest/gtest.h>

#include "server/core/AttemptLimiter.h"

namespace BriskoServer {
namespace {

constexpr int64_t kMinute = 60'000;
const AttemptPolicy kPolicy{5, kMinute, kMinute, 60 * kMinute};

// Fills the window of key at nowMs; returns the wait the last attempt started.
int64_t Burst(AttemptLimiter& limiter, const std::string& key, int64_t nowMs) {
  int64_t wait = 0;
  for (int i = 0; i < kPolicy.allowed; ++i) wait = limiter.Note(key, nowMs);
  return wait;
}

TEST(AttemptLimiter, TheFifthAttemptInAMinuteStartsAWaitThatDoublesUpToAnHour) {
  AttemptLimiter limiter(kPolicy);
  int64_t now = 0;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(limiter.Note("a", now), 0);
  EXPECT_EQ(limiter.WaitMs("a", now), 0);
  const int64_t expected[] = {1, 2, 4, 8, 16, 32, 60, 60};
  EXPECT_EQ(limiter.Note("a", now), expected[0] * kMinute);
  for (size_t i = 1; i < std::size(expected); ++i) {
    // Moves to the exact end of the wait, where the next burst starts the doubled one: after 32
    // minutes that would be 64, but it is held to 60.
    now += limiter.WaitMs("a", now);
    EXPECT_EQ(limiter.WaitMs("a", now), 0);
    EXPECT_EQ(Burst(limiter, "a", now), expected[i] * kMinute) << i;
    EXPECT_EQ(limiter.WaitMs("a", now + 1000), expected[i] * kMinute - 1000);
  }
  EXPECT_EQ(limiter.WaitMs("b", now), 0) << "another key is not held up";
}

TEST(AttemptLimiter, AttemptsSpreadOverMoreThanTheWindowNeverWait) {
  AttemptLimiter limiter(kPolicy);
  // Steps of 15,001 ms spread five attempts over 60,004 ms, just past the window.
  for (int64_t i = 0; i < 100; ++i) EXPECT_EQ(limiter.Note("slow", i * (kMinute / 4 + 1)), 0) << i;
}

TEST(AttemptLimiter, AKeyQuietForTheLongestWaitStartsOver) {
  AttemptLimiter limiter(kPolicy);
  int64_t now = 0;
  Burst(limiter, "a", now);
  now += kMinute;
  EXPECT_EQ(Burst(limiter, "a", now), 2 * kMinute);
  // The 2-minute wait passes first, then 60 quiet minutes; without those the next wait would be 4
  // minutes.
  now += 2 * kMinute + 60 * kMinute;
  EXPECT_EQ(Burst(limiter, "a", now), kMinute) << "forgotten: the first wait again";
}

TEST(AttemptLimiter, AFloodOfOneOffKeysIsForgottenAsItAges) {
  AttemptLimiter limiter(kPolicy);
  for (int i = 0; i < 10'000; ++i) limiter.Note("k" + std::to_string(i), 0);
  EXPECT_EQ(limiter.Keys(), 10'000u);
  for (int i = 0; i < 300; ++i) limiter.Note("later" + std::to_string(i), 61 * kMinute);
  EXPECT_LE(limiter.Keys(), 300u);
}

TEST(AttemptLimiter, NoLimitWhenNothingIsAllowedToBeCounted) {
  // An allowance of 0 switches the limit off instead of refusing everyone.
  AttemptLimiter limiter({0, kMinute, kMinute, kMinute});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(limiter.Note("a", 0), 0);
  EXPECT_EQ(limiter.WaitMs("a", 0), 0);
}

}  // namespace
}  // namespace BriskoServer
