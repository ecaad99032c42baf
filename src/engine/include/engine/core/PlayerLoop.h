#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

// The engine's own phases and anchor steps. Each is an empty type: a step is recognised by its
// type, which is how game code finds the place to insert its own steps.
namespace PlayerLoopPhases {
struct Initialization {};
struct EarlyUpdate {};
struct FixedUpdate {};
struct PreUpdate {};
struct Update {};
struct PreLateUpdate {};
struct PostLateUpdate {};
}  // namespace PlayerLoopPhases

namespace PlayerLoopSteps {
struct UpdateTime {};                        // Initialization: the frame's clock reading
struct UpdateAsyncOperations {};             // EarlyUpdate: asset and HTTP handles polled
struct ScriptRunDelayedStartupFrame {};      // EarlyUpdate: Start of newly created behaviours
struct ScriptRunBehaviourFixedUpdate {};     // FixedUpdate: fixed-step callbacks
struct PhysicsUpdate {};                     // PreUpdate
struct ScriptRunBehaviourUpdate {};          // Update: per-frame callbacks
struct ScriptRunDelayedDynamicFrameRate {};  // Update: routines resumed
struct ScriptRunBehaviourLateUpdate {};      // PreLateUpdate: late callbacks
struct FrameComplete {};                     // PostLateUpdate: deferred destruction
}  // namespace PlayerLoopSteps

struct PlayerLoopStep {
  std::type_index type = typeid(void);
  std::string name;
  std::function<void()> update;

  template <typename T>
  static PlayerLoopStep Of(std::string name, std::function<void()> update) {
    return PlayerLoopStep{typeid(T), std::move(name), std::move(update)};
  }
};

struct PlayerLoopPhase {
  std::type_index type = typeid(void);
  std::string name;
  std::vector<PlayerLoopStep> steps;
};

// The whole frame: phases in order, each an ordered list of steps. A value type: read it, edit a
// copy, set it back.
struct PlayerLoopSystem {
  std::vector<PlayerLoopPhase> phases;

  PlayerLoopPhase* FindPhase(std::type_index type);
  const PlayerLoopPhase* FindPhase(std::type_index type) const;
};

}  // namespace Engine
