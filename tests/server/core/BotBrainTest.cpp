/*
 * Checks that PersonalStyle varies a room's BotStyle for each bot within the room's spreads. One
 * shift moves both ends of the thinking time, the mistake percentage varies too, and the item use
 * is kept.
 */
#include <gtest/gtest.h>

#include <set>

#include "server/core/BotBrain.h"

namespace BriskoServer {
namespace {

TEST(BotBrain, EachBotOfARoomGetsItsOwnRhythmAndCareWithinTheSpreads) {
  const BotStyle room{1000, 2400, 12, 40, 200, 6};
  Rng rng(9);
  std::set<int32_t> rhythms;
  std::set<int32_t> mistakes;
  for (int i = 0; i < 200; ++i) {
    BotStyle own = PersonalStyle(room, rng);
    int32_t shift = own.minThinkMs - room.minThinkMs;
    ASSERT_LE(std::abs(shift), 200);
    ASSERT_EQ(own.maxThinkMs - own.minThinkMs, room.maxThinkMs - room.minThinkMs);
    ASSERT_GE(own.mistakePercent, 6);
    ASSERT_LE(own.mistakePercent, 18);
    ASSERT_EQ(own.itemUsePercent, room.itemUsePercent);
    rhythms.insert(shift);
    mistakes.insert(own.mistakePercent);
  }
  EXPECT_GT(rhythms.size(), 20u);
  // 12 plus or minus 6 gives 6 to 18, which is 13 values, and the 200 draws must hit them all.
  EXPECT_EQ(mistakes.size(), 13u);
}

TEST(BotBrain, ARoomWithoutSpreadsPlaysOneStyleAndRhythmsStayPositive) {
  Rng rng(3);
  const BotStyle plain{900, 2400, 12, 40};
  for (int i = 0; i < 20; ++i) {
    BotStyle own = PersonalStyle(plain, rng);
    EXPECT_EQ(own.minThinkMs, 900);
    EXPECT_EQ(own.maxThinkMs, 2400);
    EXPECT_EQ(own.mistakePercent, 12);
  }
  // Both spreads exceed their base, 500 over 100 and 10 over 2, so unclamped draws could fall
  // below zero.
  const BotStyle quick{100, 150, 2, 0, 500, 10};
  for (int i = 0; i < 50; ++i) {
    BotStyle own = PersonalStyle(quick, rng);
    EXPECT_GE(own.minThinkMs, 100);
    EXPECT_GE(own.maxThinkMs, own.minThinkMs);
    EXPECT_GE(own.mistakePercent, 0);
  }
}

}  // namespace
}  // namespace BriskoServer
