/*
 * Runs registered network systems at fixed points of the engine's frame. Each stage keeps its
 * members twice: a set with an order list, which registration edits, and a flat array ended by a
 * null slot, which the frame walks. Initialize inserts one runner step per stage into the player
 * loop, and each runner calls the members of its stage in the order they registered. Registering
 * systems and installing the runners are independent and can come in either order.
 */
#include "client/framework/update_loop/NetworkUpdateLoop.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace Velmora::Core {

namespace {

using namespace Engine::PlayerLoopPhases;
using namespace Engine::PlayerLoopSteps;

struct State {
  std::map<NetworkUpdateStage, NetworkUpdateLoop::MemberSet> sets;
  std::map<NetworkUpdateStage, std::vector<INetworkUpdateSystem*>> arrays;
  // Creates the entries for all stages up front, with arrays of empty slots, so walking a stage
  // without members stops at once.
  State() {
    for (int s = 0; s < kNetworkUpdateStageCount; ++s) {
      const auto stage = static_cast<NetworkUpdateStage>(s);
      sets[stage];
      arrays[stage].assign(NetworkUpdateLoop::k_UpdateSystem_InitialArrayCapacity, nullptr);
    }
  }
};

// Never destroyed: a context torn down at process exit still unregisters from it.
State& GetState() {
  static State* state = new State;
  return *state;
}

// Copies the set's members into the array from slot 0 and ends the walk with an empty slot.
void Mirror(const NetworkUpdateLoop::MemberSet& set, std::vector<INetworkUpdateSystem*>& array) {
  std::copy(set.order.begin(), set.order.end(), array.begin());
  // Ends the walk after a removal too: with A, B, C in four slots, removing B copies A, C and
  // clears slot 2, which still held C. A full array needs no null, because the walk stops at its
  // end.
  if (set.order.size() < array.size()) array[set.order.size()] = nullptr;
}

// Where one stage's runner goes: the phase, the step to stand next to, and the side of it.
struct RunnerPlacement {
  std::type_index phase;
  std::type_index runnerType;
  NetworkUpdateStage stage;
  // When empty, position refers to the whole phase: its start or its end.
  std::optional<std::type_index> anchor;
  LoopSystemPosition position;
  const char* name;
};

// Most runners stand before the engine step that runs scripts or physics in their phase, so
// network work is done ahead of it. Initialization has no anchor and goes to the end of its phase;
// PostLateUpdate follows FrameComplete.
const std::vector<RunnerPlacement>& Placements() {
  using L = NetworkUpdateLoop;
  static const std::vector<RunnerPlacement> placements = {
      {typeid(Initialization), typeid(L::NetworkInitialization), NetworkUpdateStage::Initialization,
       std::nullopt, LoopSystemPosition::After, "NetworkInitialization"},
      {typeid(EarlyUpdate), typeid(L::NetworkEarlyUpdate), NetworkUpdateStage::EarlyUpdate,
       typeid(ScriptRunDelayedStartupFrame), LoopSystemPosition::Before, "NetworkEarlyUpdate"},
      {typeid(FixedUpdate), typeid(L::NetworkFixedUpdate), NetworkUpdateStage::FixedUpdate,
       typeid(ScriptRunBehaviourFixedUpdate), LoopSystemPosition::Before, "NetworkFixedUpdate"},
      {typeid(PreUpdate), typeid(L::NetworkPreUpdate), NetworkUpdateStage::PreUpdate, typeid(PhysicsUpdate),
       LoopSystemPosition::Before, "NetworkPreUpdate"},
      {typeid(Update), typeid(L::NetworkUpdate), NetworkUpdateStage::Update, typeid(ScriptRunBehaviourUpdate),
       LoopSystemPosition::Before, "NetworkUpdate"},
      {typeid(PreLateUpdate), typeid(L::NetworkPreLateUpdate), NetworkUpdateStage::PreLateUpdate,
       typeid(ScriptRunBehaviourLateUpdate), LoopSystemPosition::Before, "NetworkPreLateUpdate"},
      {typeid(PostLateUpdate), typeid(L::NetworkPostLateUpdate), NetworkUpdateStage::PostLateUpdate,
       typeid(FrameComplete), LoopSystemPosition::After, "NetworkPostLateUpdate"},
  };
  return placements;
}

}  // namespace

NetworkUpdateStage NetworkUpdateLoop::UpdateStage = NetworkUpdateStage::Unset;

std::map<NetworkUpdateStage, NetworkUpdateLoop::MemberSet>& NetworkUpdateLoop::s_UpdateSystem_Sets() {
  return GetState().sets;
}

std::map<NetworkUpdateStage, std::vector<INetworkUpdateSystem*>>& NetworkUpdateLoop::s_UpdateSystem_Arrays() {
  return GetState().arrays;
}

void NetworkUpdateLoop::RegisterNetworkUpdate(INetworkUpdateSystem* system, NetworkUpdateStage stage) {
  MemberSet& set = s_UpdateSystem_Sets()[stage];
  // A null system or a second registration for the same stage changes nothing, so a member is
  // called once per run.
  if (!system || set.members.count(system)) return;
  set.members.insert(system);
  set.order.push_back(system);
  auto& array = s_UpdateSystem_Arrays()[stage];
  // One member is added at a time, so doubling once is enough: a fifth member turns 4 slots into
  // 8. assign clears the old contents, which Mirror then writes again from the order list.
  if (array.size() < set.order.size()) array.assign(array.size() * 2, nullptr);
  Mirror(set, array);
}

void NetworkUpdateLoop::UnregisterNetworkUpdate(INetworkUpdateSystem* system, NetworkUpdateStage stage) {
  MemberSet& set = s_UpdateSystem_Sets()[stage];
  // Unregistering a system that is not in this stage does nothing, so callers need not keep track.
  if (!set.members.erase(system)) return;
  // The others keep their relative order, and with it their calling order.
  set.order.erase(std::find(set.order.begin(), set.order.end(), system));
  Mirror(set, s_UpdateSystem_Arrays()[stage]);
}

void NetworkUpdateLoop::RegisterAllNetworkUpdates(INetworkUpdateSystem* system) {
  for (int s = 0; s < kNetworkUpdateStageCount; ++s)
    RegisterNetworkUpdate(system, static_cast<NetworkUpdateStage>(s));
}

void NetworkUpdateLoop::UnregisterAllNetworkUpdates(INetworkUpdateSystem* system) {
  for (int s = 0; s < kNetworkUpdateStageCount; ++s)
    UnregisterNetworkUpdate(system, static_cast<NetworkUpdateStage>(s));
}

void NetworkUpdateLoop::RunNetworkUpdateStage(NetworkUpdateStage stage) {
  // Set before the walk, so that a member reading UpdateStage during its update sees the stage
  // being run.
  UpdateStage = stage;
  const auto& array = s_UpdateSystem_Arrays()[stage];
  for (INetworkUpdateSystem* member : array) {
    // The first null slot marks the end of the members; what lies behind it is unused.
    if (!member) break;
    member->NetworkUpdate(stage);
  }
}

// Removing first makes a repeated call harmless: otherwise each runner would be inserted again and
// its members called twice a frame.
void NetworkUpdateLoop::Initialize() {
  UnregisterLoopSystems();
  RegisterLoopSystems();
}

void NetworkUpdateLoop::RegisterLoopSystems() {
  Engine::Application* app = Engine::Application::Current();
  if (!app) return;
  // Edits a copy of the loop and installs it as a whole once all runners are in.
  Engine::PlayerLoopSystem loop = app->GetCurrentPlayerLoop();
  for (const RunnerPlacement& p : Placements()) {
    Engine::PlayerLoopPhase* phase = loop.FindPhase(p.phase);
    // A loop without this phase gets no runner for its stage; the other stages are still added.
    if (!phase) continue;
    const NetworkUpdateStage stage = p.stage;
    Engine::PlayerLoopStep runner{p.runnerType, p.name, [stage] { RunNetworkUpdateStage(stage); }};
    TryAddLoopSystem(*phase, std::move(runner), p.anchor, p.position);
  }
  app->SetPlayerLoop(std::move(loop));
}

void NetworkUpdateLoop::UnregisterLoopSystems() {
  Engine::Application* app = Engine::Application::Current();
  if (!app) return;
  Engine::PlayerLoopSystem loop = app->GetCurrentPlayerLoop();
  // Removes only steps of the runner types in the table and leaves the rest of the loop as it was.
  for (const RunnerPlacement& p : Placements()) {
    if (Engine::PlayerLoopPhase* phase = loop.FindPhase(p.phase)) TryRemoveLoopSystem(*phase, p.runnerType);
  }
  app->SetPlayerLoop(std::move(loop));
}

// Inserts the runner beside the anchor step. In a phase X, Y, Z with anchor Y, Before gives
// position 1 and X, runner, Y, Z; After gives position 2 and X, Y, runner, Z.
bool NetworkUpdateLoop::TryAddLoopSystem(Engine::PlayerLoopPhase& phase, Engine::PlayerLoopStep runner,
                                         std::optional<std::type_index> anchor, LoopSystemPosition position) {
  size_t at = 0;
  if (anchor) {
    auto it = std::find_if(phase.steps.begin(), phase.steps.end(),
                           [&](const Engine::PlayerLoopStep& s) { return s.type == *anchor; });
    // An absent anchor leaves the phase unchanged, and the runner is not added.
    if (it == phase.steps.end()) return false;
    at = static_cast<size_t>(it - phase.steps.begin()) + (position == LoopSystemPosition::After ? 1 : 0);
  } else {
    at = position == LoopSystemPosition::After ? phase.steps.size() : 0;
  }
  // Builds the new list from the steps ahead of the position, the runner, and the rest, then
  // replaces the old one.
  std::vector<Engine::PlayerLoopStep> steps;
  steps.reserve(phase.steps.size() + 1);
  steps.insert(steps.end(), phase.steps.begin(), phase.steps.begin() + static_cast<std::ptrdiff_t>(at));
  steps.push_back(std::move(runner));
  steps.insert(steps.end(), phase.steps.begin() + static_cast<std::ptrdiff_t>(at), phase.steps.end());
  phase.steps = std::move(steps);
  return true;
}

bool NetworkUpdateLoop::TryRemoveLoopSystem(Engine::PlayerLoopPhase& phase, std::type_index runnerType) {
  // Removes the first step of this type; returns false when there is none.
  auto it = std::find_if(phase.steps.begin(), phase.steps.end(),
                         [&](const Engine::PlayerLoopStep& s) { return s.type == runnerType; });
  if (it == phase.steps.end()) return false;
  phase.steps.erase(it);
  return true;
}

}  // namespace Velmora::Core
