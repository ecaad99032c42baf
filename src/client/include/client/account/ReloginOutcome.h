#pragma once

#include <cstdint>

namespace Brisko {

// What an accepted re-login restored, and so what the player must be told. A room the player was in is
// lost, and so is a running match unless the server holds the seat and sends the match again: a match
// it brings back counts as kNothingLost and nothing need be said.
enum class ReloginOutcome : int32_t {
  kNothingLost = 0,    // on the menu, or everything was brought back
  kQueueRejoined = 1,  // waiting in the queue, and queued again
  kRoomLost = 2,       // in a room with no match running
  kMatchLost = 3,      // in a running match
};

}  // namespace Brisko
