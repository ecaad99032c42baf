// The test world itself: a tap that reaches nothing must fail the test that made it, and the clock
// must move by exactly the time asked for, or tests of "nothing happened" and of second counts pass
// or fail by accident.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "client/battle/BattleTestWorld.h"

namespace BattleTest {
namespace {

TEST(BattleTestWorldTest, ATapOnNothingFailsTheTest) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me")});
  ASSERT_NE(world.View(), nullptr);
  Engine::Widget* hidden = world.View()->Layout;
  hidden->SetActive(false);
  EXPECT_NONFATAL_FAILURE(world.Tap(static_cast<const Engine::Widget*>(nullptr)), "Tap: no widget");
  EXPECT_NONFATAL_FAILURE(world.Tap("No/Such/Widget"), "no widget at No/Such/Widget");
  EXPECT_NONFATAL_FAILURE(world.Tap(hidden), "is hidden");
}

TEST(BattleTestWorldTest, AdvanceMovesTheClockByExactlyTheTimeAskedFor) {
  BattleTestWorld world;
  struct Case {
    double seconds;
    int64_t micros;
  };
  for (const Case& c :
       std::vector<Case>{{1.0, 1'000'000}, {1.0 / 60, 16'667}, {0.75, 750'000}, {2.1, 2'100'000}}) {
    const int64_t before = world.clock->MonotonicMicros();
    world.Advance(c.seconds);
    EXPECT_EQ(world.clock->MonotonicMicros() - before, c.micros) << c.seconds << " s";
  }
  // Whole seconds add up: sixty seconds in steps of one are a minute on the wall clock too.
  const int64_t start = world.Now();
  for (int i = 0; i < 60; ++i) world.Advance(1.0);
  EXPECT_EQ(world.Now() - start, 60);
}

}  // namespace
}  // namespace BattleTest
