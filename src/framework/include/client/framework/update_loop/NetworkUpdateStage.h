/*
 * Stage values that key the member sets and arrays of NetworkUpdateLoop.
 */
#pragma once

#include <cstdint>

namespace Velmora::Core {

enum class NetworkUpdateStage : uint8_t {
  Unset = 0,
  Initialization = 1,
  EarlyUpdate = 2,
  FixedUpdate = 3,
  PreUpdate = 4,
  Update = 5,
  PreLateUpdate = 6,
  PostLateUpdate = 7,
};

// Includes Unset, so an array this long is indexable by values 0 to 7.
inline constexpr int kNetworkUpdateStageCount = 8;

}  // namespace Velmora::Core
