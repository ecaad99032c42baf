// The battle screen's round trip: each heartbeat's answer shows how long it took, in a colour a
// player reads at a glance.

#include <gtest/gtest.h>

#include "client/account/AccountSystem.h"
#include "client/battle/BattleTestWorld.h"
#include "engine/ui/Text.h"

namespace {

using namespace BattleTest;

struct LatencyCase {
  const char* label;
  double seconds;  // from the heartbeat to its answer
  Engine::Color colour;
};

class BattleLatencyTest : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(BattleLatencyTest, TheAnswerToAHeartbeatShowsItsRoundTripInTheTopBar) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me", 2)});
  Engine::UI::Text* latency = world.View()->Latency;
  ASSERT_NE(latency, nullptr);
  EXPECT_EQ(latency->Value, "") << "nothing measured yet";
  // The heartbeat runs from the login on, as an accepted login starts it.
  world.context->StartRoutine(world.account->HandleHeartbeat());
  const size_t beats = world.CountSent("PBHeartbeatREQ");
  world.Advance(Brisko::AccountSystem::kHeartbeatSeconds);
  world.WaitForSent("PBHeartbeatREQ", beats + 1);
  world.Advance(GetParam().seconds);
  world.Receive(quarn::PBHeartbeatACK());
  EXPECT_EQ(latency->Value, std::to_string(static_cast<int>(GetParam().seconds * 1000 + 0.5)) + " ms");
  EXPECT_EQ(latency->Tint, GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Bands, BattleLatencyTest,
                         ::testing::Values(LatencyCase{"Good", 0.04, {0x2E, 0x9E, 0x44, 0xFF}},
                                           LatencyCase{"Fair", 0.15, {0xD9, 0x9A, 0x06, 0xFF}},
                                           LatencyCase{"Poor", 0.4, {0xD3, 0x2F, 0x2F, 0xFF}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
