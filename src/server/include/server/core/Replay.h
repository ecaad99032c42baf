#pragma once

#include <cstdint>

namespace BriskoServer {

// What a replay produced.
struct ReplayResult {
  uint64_t hash = 0;
  uint64_t frames = 0;
  uint64_t matchEnds = 0;  // end notices received, over all players
};

// Plays a fixed script against a game with this seed on a manual clock (logins, a private room with a
// password, a queue filled by bots, picks, items, chat, countdowns running out) and returns a 64-bit
// FNV-1a hash of every frame the server sent, with its recipient, in order.
ReplayResult Replay(uint64_t seed);

inline constexpr uint64_t kReplaySeed = 20261223;

}  // namespace BriskoServer
