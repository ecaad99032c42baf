#pragma once

#include <cstdint>

#include "server/core/Match.h"

namespace BriskoServer {

// The tutorial's partner: a slow bot that teaches rather than competes. It never breaks a kind the
// learner collects: it finishes the kinds it holds (a warmth gives it some) and collects at most one
// triple of its own, of a kind lying wholly free that the learner does not hold. And it gives two
// lessons the learner's own play cannot bring about:
// - the countdown: once the learner has cleared twice and has a free place in the hand, it paralyses
//   them (item 15, 8 s) with their countdown brought forward to run out halfway through, so the hand
//   limit drops by one while the learner watches, unable to pick;
// - the sunshine: once the learner holds a sunshine, it sends cows at them (item 19, 12 s), which the
//   sunshine sends away; once more if the cows ran their course and the sunshine is still unused.
// It waits out the learner's immunity, which would swallow either lesson.
class Tutor {
 public:
  // What the tutor holds when the match starts: the paralysis and two cows of its lessons.
  static constexpr int32_t kParalysis = 15;
  static constexpr int32_t kCows = 19;
  static constexpr int32_t kSunshine = 16;
  static constexpr int32_t kCountdownLessonAfterClears = 2;
  static constexpr int32_t kCountdownCutSec = 4;  // into the 8 s paralysis

  // The tutor's turn: a lesson if one is due, else a pick if one suits it, else nothing.
  static void Turn(Match& match, uint32_t tutorUid, int64_t now, Outbox& out);
};

}  // namespace BriskoServer
