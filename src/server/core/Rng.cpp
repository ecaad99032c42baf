/*
 * SplitMix64 generator whose whole sequence follows from its 64-bit state, with Range reducing a
 * draw to lo..hi, both ends included.
 */
#include "server/core/Rng.h"

namespace BriskoServer {

uint64_t Rng::Next() {
  uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int32_t Rng::Range(int32_t lo, int32_t hi) {
  if (hi <= lo) return lo;
  // Widened to 64 bits first: the full int32 range has a span of 2^32.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
  return static_cast<int32_t>(lo + static_cast<int64_t>(Next() % span));
}

}  // namespace BriskoServer
