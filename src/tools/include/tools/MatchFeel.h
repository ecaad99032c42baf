#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/core/Game.h"
#include "tools/PersonPlayer.h"

namespace BriskoTools {

// One queue match as the person's seat lived it.
struct QueueMatchRow {
  uint64_t seed = 0;
  int32_t seats = 0;
  double waitSec = 0;    // from entering the queue to the pile
  double lengthSec = 0;  // from the pile (its start countdown included) to the end notice
  int32_t cardsTaken = 0;
  int32_t personPicks = 0;
  double botPicks = 0;  // picks of an average bot seat
  double share = 0;     // personPicks / botPicks
  int32_t rank = 0;
  int32_t personScore = 0;
  int32_t bestScore = 0;
  std::string winner;  // "you", "bot", "tie" (the person shares first place) or "nobody"
  int32_t playersOut = 0;
  bool personOut = false;
  int32_t refusedTaps = 0;
  int32_t itemsUsed = 0;
  bool finished = false;  // the end notice came before the harness gave up
};

// One solo challenge.
struct SoloRow {
  uint64_t seed = 0;
  double lengthSec = 0;
  int32_t score = 0;
  int32_t cardsTaken = 0;
  bool out = false;
  bool finished = false;
};

// Plays one queue match against a game seeded with `seed`, on a manual clock, with one seat played at
// `pace` and the room filled by the server's bots.
QueueMatchRow PlayQueueMatch(uint64_t seed, const PersonPace& pace, BriskoServer::GameOptions options = {});
// Plays one solo challenge at `pace`.
SoloRow PlaySolo(uint64_t seed, const PersonPace& pace);

// What many matches add up to.
struct FeelSummary {
  double minLengthSec = 0;
  double medianLengthSec = 0;
  double maxLengthSec = 0;
  double meanShare = 0;
  double minShare = 0;
  double maxShare = 0;
  int32_t sharesWithin30Percent = 0;
  int32_t personWins = 0;
  int32_t botWins = 0;
  int32_t medianRank = 0;
};
FeelSummary Summarise(const std::vector<QueueMatchRow>& rows);

}  // namespace BriskoTools
