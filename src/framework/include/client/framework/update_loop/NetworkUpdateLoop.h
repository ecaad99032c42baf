#pragma once

#include <map>
#include <optional>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "client/framework/update_loop/INetworkUpdateSystem.h"
#include "engine/core/PlayerLoop.h"

namespace Velmora::Core {

enum class LoopSystemPosition { After = 0, Before = 1 };

// Calls registered objects at seven stages of the engine's frame. One small runner step per stage
// sits in the engine's player loop; per stage, the members live in a set (membership) mirrored by
// a plain array (the walk), so running a stage allocates nothing.
class NetworkUpdateLoop {
 public:
  // The registration-ordered set of one stage.
  struct MemberSet {
    std::vector<INetworkUpdateSystem*> order;
    std::unordered_set<INetworkUpdateSystem*> members;
  };

  static constexpr size_t k_UpdateSystem_InitialArrayCapacity = 1024;

  static std::map<NetworkUpdateStage, MemberSet>& s_UpdateSystem_Sets();
  static std::map<NetworkUpdateStage, std::vector<INetworkUpdateSystem*>>& s_UpdateSystem_Arrays();
  // The stage that ran last.
  static NetworkUpdateStage UpdateStage;

  static void RegisterNetworkUpdate(INetworkUpdateSystem* system, NetworkUpdateStage stage);
  static void UnregisterNetworkUpdate(INetworkUpdateSystem* system, NetworkUpdateStage stage);
  static void RegisterAllNetworkUpdates(INetworkUpdateSystem* system);
  static void UnregisterAllNetworkUpdates(INetworkUpdateSystem* system);
  static void RunNetworkUpdateStage(NetworkUpdateStage stage);

  // Puts the seven runners into the current application's player loop; running it twice leaves
  // one runner per phase.
  static void Initialize();
  static void RegisterLoopSystems();
  static void UnregisterLoopSystems();

  // The runner steps, one type per stage, so that each can be found again for removal.
  struct NetworkInitialization {};
  struct NetworkEarlyUpdate {};
  struct NetworkFixedUpdate {};
  struct NetworkPreUpdate {};
  struct NetworkUpdate {};
  struct NetworkPreLateUpdate {};
  struct NetworkPostLateUpdate {};

  // Edits one phase's steps: insert before/after the first step of the anchor type (or at the
  // start/end without an anchor), or remove the first step of a type. True when it changed.
  static bool TryAddLoopSystem(Engine::PlayerLoopPhase& phase, Engine::PlayerLoopStep runner,
                               std::optional<std::type_index> anchor, LoopSystemPosition position);
  static bool TryRemoveLoopSystem(Engine::PlayerLoopPhase& phase, std::type_index runnerType);
};

}  // namespace Velmora::Core
