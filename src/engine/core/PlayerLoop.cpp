/*
 * Finds the first phase with a given type, or null; the pointer refers into the loop's own phases,
 * so it must not outlive them.
 */
#include "engine/core/PlayerLoop.h"

namespace Engine {

PlayerLoopPhase* PlayerLoopSystem::FindPhase(std::type_index type) {
  for (auto& phase : phases)
    if (phase.type == type) return &phase;
  return nullptr;
}

const PlayerLoopPhase* PlayerLoopSystem::FindPhase(std::type_index type) const {
  for (const auto& phase : phases)
    if (phase.type == type) return &phase;
  return nullptr;
}

}  // namespace Engine
