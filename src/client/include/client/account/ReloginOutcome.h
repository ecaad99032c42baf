#pragma once

#include <cstdint>

namespace Brisko {

// What an accepted re-login restored, and so what the player must be told. The server offers no
// rejoin yet, so a room or a match the player was in is lost; once a rejoin lands, a room it brings
// back counts as kNothingLost and nothing need be said.
enum class ReloginOutcome : int32_t {
  kNothingLost = 0,    // on the menu, or everything was brought back
  kQueueRejoined = 1,  // waiting in the queue, and queued again
  kRoomLost = 2,       // in a room with no match running
  kMatchLost = 3,      // in a running match
};

}  // namespace Brisko
