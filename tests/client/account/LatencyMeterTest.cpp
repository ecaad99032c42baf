#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/account/LatencyMeter.h"

namespace {

using Brisko::LatencyBand;
using Brisko::LatencyMeter;

TEST(LatencyMeterTest, BandsFollowWhatAPlayerFeels) {
  const struct {
    int64_t ms;
    LatencyBand band;
  } cases[] = {{0, LatencyBand::kGood},   {99, LatencyBand::kGood},  {100, LatencyBand::kFair},
               {249, LatencyBand::kFair}, {250, LatencyBand::kPoor}, {4000, LatencyBand::kPoor}};
  for (const auto& c : cases) EXPECT_EQ(LatencyMeter::BandOf(c.ms), c.band) << c.ms;
}

// The server answers heartbeats in order, so each answer belongs to the oldest one still out; an
// answer with none out (after a new connection) measures nothing.
TEST(LatencyMeterTest, AnswersPairWithTheOldestHeartbeatOut) {
  LatencyMeter meter;
  EXPECT_FALSE(meter.Answered(10));
  meter.Sent(1000);
  meter.Sent(1100);
  EXPECT_EQ(meter.Answered(1300), 300);
  EXPECT_EQ(meter.Answered(1340), 240);
  EXPECT_EQ(meter.LastMs(), 240);
  meter.Sent(2000);
  meter.Reset();
  EXPECT_FALSE(meter.Answered(2050));
  EXPECT_EQ(meter.LastMs(), 240) << "the last figure stays shown";
}

TEST(LatencyMeterTest, TheLogGetsTheFirstFigureThenALineAMinuteWithTheRange) {
  LatencyMeter meter;
  int64_t now = 0;
  std::vector<std::string> lines;
  // A heartbeat every 5 s for a little over two minutes; one of them is slow.
  for (int i = 0; i < 26; ++i) {
    const int64_t rtt = i == 3 ? 300 : 20 + i;
    meter.Sent(now);
    meter.Answered(now + rtt);
    if (std::optional<std::string> line = meter.LogLine(now + rtt)) lines.push_back(*line);
    now += 5000;
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[Account] round trip to the server 20 ms");
  EXPECT_EQ(lines[1],
            "[Account] round trip to the server 32 ms (12 heartbeats since the last line: 21..300 ms)");
  EXPECT_EQ(lines[2].find("300"), std::string::npos) << "a new range after each line: " << lines[2];
}

}  // namespace
