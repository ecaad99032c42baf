// The operators' pages of a running server: /metrics counts what the game holds and does, /healthz
// says whether players can be taken.

#include <gtest/gtest.h>

#include "support/server/HttpExchange.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer::Testing {
namespace {

using BriskoTestSupport::HttpGet;
using BriskoTestSupport::MetricValue;

TEST(OperatorPages, MetricsFollowPlayersRoomsQueueAndPicks) {
  ServerHarness harness;
  std::string before = HttpGet(harness.Port(), "/metrics");
  ASSERT_EQ(before.rfind("HTTP/1.1 200", 0), 0u) << before;
  EXPECT_NE(before.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
  EXPECT_EQ(MetricValue(before, "brisko_players_logged_in"), 0);
  EXPECT_EQ(MetricValue(before, "brisko_store_up"), 1);

  TestPlayer solo(harness, "甲");
  TestPlayer waiting(harness, "乙");
  ASSERT_NE(solo.Uid(), 0u);
  ASSERT_NE(waiting.Uid(), 0u);
  waiting.Send(quarn::PBAddQueueREQ());
  ASSERT_TRUE(waiting.Client().Wait<quarn::PBAddQueueACK>());
  solo.Send(quarn::PBSoloRoomREQ());
  solo.PumpAll();
  std::string during = HttpGet(harness.Port(), "/metrics");
  EXPECT_EQ(MetricValue(during, "brisko_players_logged_in"), 2) << during;
  EXPECT_EQ(MetricValue(during, "brisko_sessions"), 2);
  EXPECT_GE(MetricValue(during, "brisko_connections"), 3);  // the two players and this request
  EXPECT_EQ(MetricValue(during, "brisko_rooms"), 1);
  EXPECT_EQ(MetricValue(during, "brisko_queue_length"), 1);
  EXPECT_EQ(MetricValue(during, "brisko_picks_total"), 0);
  ASSERT_TRUE(PlayToEnd(harness, {&solo}));
  std::string after = HttpGet(harness.Port(), "/metrics");
  EXPECT_GE(MetricValue(after, "brisko_picks_total"), 10) << after;
  // Logging in read the store: its round trips are counted, each within the catch-all bucket.
  EXPECT_GT(MetricValue(after, "brisko_store_latency_seconds_count"), 0);
  EXPECT_EQ(MetricValue(after, "brisko_store_latency_seconds_bucket{le=\"+Inf\"}"),
            MetricValue(after, "brisko_store_latency_seconds_count"));
  EXPECT_EQ(MetricValue(after, "brisko_store_errors_total"), 0);
}

TEST(OperatorPages, HealthIsOkWhileTheStoreAnswers) {
  ServerHarness harness;
  std::string health = HttpGet(harness.Port(), "/healthz");
  EXPECT_EQ(health.rfind("HTTP/1.1 200", 0), 0u) << health;
  EXPECT_NE(health.find("\r\n\r\nok\n"), std::string::npos) << health;
}

}  // namespace
}  // namespace BriskoServer::Testing
