/*
 * Checks the static registry that calls network members stage by stage, and the runner steps it
 * puts into the engine's player loop. Most tests register members, run a stage by hand and count
 * the calls; the later ones let an Application frame drive the stages or edit a loop phase
 * directly. The registry is static and outlasts a single test, so what a test registers has to be
 * taken out again. UpdateStage is shared in the same way and keeps the stage that ran last.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/framework/update_loop/NetworkUpdateLoop.h"
#include "engine/core/Application.h"

namespace {

using namespace Velmora::Core;

struct Member : INetworkUpdateSystem {
  // May be null, in which case only the calls are counted.
  std::vector<NetworkUpdateStage>* log;
  int calls = 0;
  explicit Member(std::vector<NetworkUpdateStage>* l = nullptr) : log(l) {}
  void NetworkUpdate(NetworkUpdateStage stage) override {
    ++calls;
    if (log) log->push_back(stage);
  }
};

class NetworkUpdateLoopTest : public ::testing::Test {
 protected:
  std::vector<Member*> registered;
  void Register(Member& m, NetworkUpdateStage stage) {
    NetworkUpdateLoop::RegisterNetworkUpdate(&m, stage);
    registered.push_back(&m);
  }
  void TearDown() override {
    for (Member* m : registered) NetworkUpdateLoop::UnregisterAllNetworkUpdates(m);
  }
};

TEST_F(NetworkUpdateLoopTest, RegisteringTwiceCallsOncePerRun) {
  Member m;
  Register(m, NetworkUpdateStage::Update);
  Register(m, NetworkUpdateStage::Update);
  NetworkUpdateLoop::RunNetworkUpdateStage(NetworkUpdateStage::Update);
  EXPECT_EQ(m.calls, 1);
  // The stage is still set after the run has returned; it is not put back.
  EXPECT_EQ(NetworkUpdateLoop::UpdateStage, NetworkUpdateStage::Update);
}

TEST_F(NetworkUpdateLoopTest, UnregisteringOneOfThreeKeepsTheOthersInOrder) {
  std::vector<int> order;
  struct Tagged : INetworkUpdateSystem {
    std::vector<int>* order;
    int tag;
    Tagged(std::vector<int>* o, int t) : order(o), tag(t) {}
    void NetworkUpdate(NetworkUpdateStage) override { order->push_back(tag); }
  };
  Tagged a(&order, 1), b(&order, 2), c(&order, 3);
  // The fixture's Register takes only Member objects, so this test registers directly and removes
  // a and c itself at the end.
  for (Tagged* t : {&a, &b, &c}) NetworkUpdateLoop::RegisterNetworkUpdate(t, NetworkUpdateStage::PreUpdate);
  NetworkUpdateLoop::UnregisterNetworkUpdate(&b, NetworkUpdateStage::PreUpdate);
  Member stranger;
  // Removing a member that was never registered must not disturb a and c.
  NetworkUpdateLoop::UnregisterNetworkUpdate(&stranger, NetworkUpdateStage::PreUpdate);
  NetworkUpdateLoop::RunNetworkUpdateStage(NetworkUpdateStage::PreUpdate);
  // Taking b from the middle closes the gap without moving c ahead of a, so the call order stays
  // the order of registration.
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  for (Tagged* t : {&a, &c}) NetworkUpdateLoop::UnregisterNetworkUpdate(t, NetworkUpdateStage::PreUpdate);
}

TEST_F(NetworkUpdateLoopTest, ArrayDoublesPast1024AndEveryMemberIsCalled) {
  std::vector<std::unique_ptr<Member>> members;
  // One member more than 1024, which forces the array to grow once.
  for (int i = 0; i < 1025; ++i) {
    members.push_back(std::make_unique<Member>());
    Register(*members.back(), NetworkUpdateStage::FixedUpdate);
  }
  // The size counts slots, not members: 1025 are taken and the other 1023 are spare, and the run
  // has to cope with those.
  EXPECT_EQ(NetworkUpdateLoop::s_UpdateSystem_Arrays()[NetworkUpdateStage::FixedUpdate].size(), 2048u);
  NetworkUpdateLoop::RunNetworkUpdateStage(NetworkUpdateStage::FixedUpdate);
  for (const auto& m : members) EXPECT_EQ(m->calls, 1);
}

TEST_F(NetworkUpdateLoopTest, EmptyStageDoesNothing) {
  NetworkUpdateLoop::RunNetworkUpdateStage(NetworkUpdateStage::PreLateUpdate);
  // The stage is recorded even when no member is called.
  EXPECT_EQ(NetworkUpdateLoop::UpdateStage, NetworkUpdateStage::PreLateUpdate);
}

TEST_F(NetworkUpdateLoopTest, RegisterAllCoversEveryStageIncludingUnset) {
  Member m;
  NetworkUpdateLoop::RegisterAllNetworkUpdates(&m);
  registered.push_back(&m);
  // The cast relies on the stage values running from 0 to kNetworkUpdateStageCount - 1 without
  // gaps.
  for (int s = 0; s < kNetworkUpdateStageCount; ++s)
    NetworkUpdateLoop::RunNetworkUpdateStage(static_cast<NetworkUpdateStage>(s));
  EXPECT_EQ(m.calls, kNetworkUpdateStageCount);
}

size_t CountStepsOfType(const Engine::PlayerLoopSystem& loop, std::type_index type) {
  size_t n = 0;
  // Searches the whole loop and not one phase, so a duplicate runner in the wrong phase is counted
  // too. The comparison adds 0 or 1.
  for (const auto& phase : loop.phases)
    for (const auto& step : phase.steps) n += step.type == type;
  return n;
}

TEST_F(NetworkUpdateLoopTest, InitializeTwiceLeavesOneRunnerPerPhaseAtItsAnchor) {
  // Initialize takes no loop as argument and changes the current one, so the application has to
  // exist first.
  Engine::Application app(std::make_shared<Engine::ManualClock>());
  NetworkUpdateLoop::Initialize();
  NetworkUpdateLoop::Initialize();
  const auto& loop = app.GetCurrentPlayerLoop();
  EXPECT_EQ(CountStepsOfType(loop, typeid(NetworkUpdateLoop::NetworkEarlyUpdate)), 1u);
  EXPECT_EQ(CountStepsOfType(loop, typeid(NetworkUpdateLoop::NetworkPostLateUpdate)), 1u);

  const auto* early = loop.FindPhase(typeid(Engine::PlayerLoopPhases::EarlyUpdate));
  ASSERT_NE(early, nullptr);
  std::vector<std::string> names;
  for (const auto& step : early->steps) names.push_back(step.name);
  // Comparing the full list fixes the position: the runner goes directly before
  // ScriptRunDelayedStartupFrame, while the two phases checked below get theirs at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"UpdateAsyncOperations", "NetworkEarlyUpdate",
                                             "ScriptRunDelayedStartupFrame"}));
  const auto* post = loop.FindPhase(typeid(Engine::PlayerLoopPhases::PostLateUpdate));
  EXPECT_EQ(post->steps.back().name, "NetworkPostLateUpdate");
  const auto* init = loop.FindPhase(typeid(Engine::PlayerLoopPhases::Initialization));
  EXPECT_EQ(init->steps.back().name, "NetworkInitialization");
}

TEST_F(NetworkUpdateLoopTest, FrameRunsTheStagesInPhaseOrder) {
  Engine::Application app(std::make_shared<Engine::ManualClock>());
  NetworkUpdateLoop::Initialize();
  std::vector<NetworkUpdateStage> seen;
  Member m(&seen);
  NetworkUpdateLoop::RegisterAllNetworkUpdates(&m);
  registered.push_back(&m);
  app.RunFrame();  // no time passed: the fixed stage does not run
  // The member is registered for Unset as well, but no phase of the frame runs that stage, so it
  // does not appear.
  EXPECT_EQ(seen, (std::vector<NetworkUpdateStage>{
                      NetworkUpdateStage::Initialization, NetworkUpdateStage::EarlyUpdate,
                      NetworkUpdateStage::PreUpdate, NetworkUpdateStage::Update,
                      NetworkUpdateStage::PreLateUpdate, NetworkUpdateStage::PostLateUpdate}));
}

TEST_F(NetworkUpdateLoopTest, TryAddWithMissingAnchorChangesNothing) {
  // The types int, char and double serve only as keys for steps; double is the one that no step
  // has.
  Engine::PlayerLoopPhase phase{typeid(void), "p", {Engine::PlayerLoopStep::Of<int>("a", nullptr)}};
  EXPECT_FALSE(NetworkUpdateLoop::TryAddLoopSystem(phase, Engine::PlayerLoopStep::Of<char>("r", nullptr),
                                                   std::type_index(typeid(double)),
                                                   LoopSystemPosition::Before));
  // Without an anchor, Before means the front of the phase.
  EXPECT_TRUE(NetworkUpdateLoop::TryAddLoopSystem(phase, Engine::PlayerLoopStep::Of<char>("r", nullptr),
                                                  std::nullopt, LoopSystemPosition::Before));
  EXPECT_EQ(phase.steps.front().name, "r");
  EXPECT_TRUE(NetworkUpdateLoop::TryRemoveLoopSystem(phase, typeid(char)));
  // The first removal took the step out, so the second finds nothing and says so.
  EXPECT_FALSE(NetworkUpdateLoop::TryRemoveLoopSystem(phase, typeid(char)));
  EXPECT_EQ(phase.steps.size(), 1u);
}

}  // namespace
