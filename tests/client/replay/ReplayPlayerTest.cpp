// The replay's timeline: frames handed over when due at each speed, nothing while paused, and a move
// back that starts over and hands over everything up to the new place at once.

#include <gtest/gtest.h>

#include "client/replay/ReplayPlayer.h"

namespace Brisko {
namespace {

// Times are in milliseconds. Two frames share time 0, so reaching a moment must hand over every
// frame due by then, in order.
std::vector<BriskoServer::RecordedFrame> Frames() {
  return {{0, "a"}, {0, "b"}, {500, "c"}, {1000, "d"}, {4000, "e"}};
}

// Position is seconds times speed: 0.5 s at 2x reaches 1000 ms and includes "d". At 3x it would
// reach 1500 ms, yet "abc" is expected, so an unsupported speed leaves 1x in force. The paused
// case still gets the frames of time 0.
TEST(ReplayPlayer, HandsOverEachFrameWhenDueAtTheChosenSpeed) {
  const struct {
    int speed;
    bool paused;
    double seconds;
    std::string seen;
  } cases[] = {
      {1, false, 0.0, "ab"},    {1, false, 0.499, "ab"}, {1, false, 0.5, "abc"}, {2, false, 0.5, "abcd"},
      {4, false, 1.0, "abcde"}, {3, false, 0.5, "abc"},  {1, true, 10.0, "ab"},
  };
  for (const auto& c : cases) {
    ReplayPlayer player(Frames(), 3000);
    player.SetSpeed(c.speed);
    player.SetPaused(c.paused);
    std::string seen;
    player.Advance(c.seconds, [&](const BriskoServer::RecordedFrame& f) { seen += f.envelope; });
    EXPECT_EQ(seen, c.seen) << c.speed << "x " << c.seconds << " s" << (c.paused ? " paused" : "");
  }
  // The given length of 3000 is less than the last frame's 4000, so the later one wins.
  ReplayPlayer player(Frames(), 3000);
  EXPECT_EQ(player.LengthMs(), 4000u) << "never shorter than its last frame";
  player.Advance(100, nullptr);
  EXPECT_EQ(player.PositionMs(), 4000u) << "the position stops at the end";
  EXPECT_TRUE(player.Finished());
}

TEST(ReplayPlayer, MovingBackStartsOverAndMovingOnDeliversAtOnce) {
  ReplayPlayer player(Frames());
  std::string seen;
  int resets = 0;
  auto deliver = [&](const BriskoServer::RecordedFrame& f) { seen += f.envelope; };
  auto reset = [&] {
    ++resets;
    // The mark goes into the same string as the frames, which shows that the reset comes before
    // the first redelivered one.
    seen += "|";
  };
  EXPECT_FALSE(player.SeekTo(1000, reset, deliver));
  EXPECT_EQ(seen, "abcd") << "forward: everything up to there in one go";
  EXPECT_TRUE(player.SeekTo(500, reset, deliver));
  EXPECT_EQ(seen, "abcd|abc") << "back: a reset, then the frames from the start";
  // The count starts over with the reset: 3 for "abc", not 7 for both runs.
  EXPECT_EQ(player.Delivered(), 3u);
  EXPECT_FALSE(player.SeekTo(500, reset, deliver)) << "the same place is no move";
  EXPECT_TRUE(player.SeekTo(0, reset, deliver));
  EXPECT_EQ(seen, "abcd|abc|ab");
  // Past the end the position is held at 4000, and moving forward adds no reset to the two made by
  // the moves back.
  EXPECT_FALSE(player.SeekTo(99'999, reset, deliver));
  EXPECT_EQ(player.PositionMs(), 4000u);
  EXPECT_EQ(resets, 2);
}

}  // namespace
}  // namespace Brisko
