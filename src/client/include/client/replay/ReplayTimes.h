#pragma once

// A recording's frames carry end times in the Unix seconds of the day it was played: the pick
// countdown (nextPickTime) and the timed effects (immunity, paralysis, cows, the start countdown).
// Drawn against today's clock they would all have run out long ago, so each frame is handed over with
// them moved to the present: what was left then is left now, divided by the replay's speed.

#include <cstdint>
#include <string>

namespace Brisko {

class ReplayTimes {
 public:
  // The envelope with its end times moved from recordedNow to now; the same bytes when it has none.
  static std::string Rebase(const std::string& envelope, int64_t recordedNow, int64_t now, int speed);
};

}  // namespace Brisko
