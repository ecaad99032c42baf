#pragma once

#include <cstdint>

namespace BriskoServer {

// Kinds of room as the client knows them.
enum class RoomType : int32_t { kNone = 0, kMatch = 1, kCustom = 2, kHell = 3, kGuide = 4 };

// A player's state within a room.
enum class PlayerState : int32_t { kNone = 0, kNotReady = 1, kReady = 2, kPlaying = 3, kOut = 4 };

// Effects on a player (PBBuffInfo.id).
enum class Buff : int32_t {
  kFog = 1,             // value = cards still to take
  kExpand = 2,          // effect = added to the limit
  kShrink = 3,          // effect = taken from the limit
  kImmune = 4,          // value = end time
  kParalysis = 5,       // value = end time
  kCows = 6,            // effect = number of cows, value = end time
  kStartCountdown = 7,  // value = end time
};

// The hand limit every player starts a match with.
inline constexpr int32_t kHandLimit = 7;
// Room id 1 means "no room" to the client, so real rooms never use it.
inline constexpr uint32_t kNoRoom = 1;

}  // namespace BriskoServer
