#include "server/core/Tutor.h"

#include <algorithm>
#include <map>

namespace BriskoServer {

namespace {

bool Holds(const MatchPlayer& p, int32_t itemId) {
  return std::find(p.items.begin(), p.items.end(), itemId) != p.items.end();
}

bool Hurt(const MatchPlayer& p, int64_t now) {
  return p.fogLeft > 0 || now < p.paralysedUntil || (p.cows > 0 && now < p.cowsUntil);
}

const MatchPlayer* Learner(const Match& match) {
  for (const MatchPlayer& p : match.Players()) {
    if (!p.seat.bot && p.state == PlayerState::kPlaying) return &p;
  }
  return nullptr;
}

// Where the tutor picks: a card of a kind it holds, else the first card of a wholly free kind that the
// learner does not hold, while it has no triple of its own yet; -1 to wait.
int32_t TutorCard(const Match& match, const MatchPlayer& me, const MatchPlayer* learner) {
  const Board& board = match.GetBoard();
  std::vector<int32_t> free = board.FreeCards();
  for (int32_t index : free) {
    if (me.CountOf(board.Find(index)->kind) > 0) return index;
  }
  if (me.clears > 0 || me.HandSize() > 0) return -1;
  std::map<int32_t, int32_t> copies;
  for (int32_t index : free) ++copies[board.Find(index)->kind];
  for (int32_t index : free) {
    int32_t kind = board.Find(index)->kind;
    if (copies[kind] >= 3 && (learner == nullptr || learner->CountOf(kind) == 0)) return index;
  }
  return -1;
}

}  // namespace

void Tutor::Turn(Match& match, uint32_t tutorUid, int64_t now, Outbox& out) {
  const MatchPlayer* me = match.Find(tutorUid);
  if (me == nullptr || me->state != PlayerState::kPlaying || !match.Running(now) || now < me->paralysedUntil)
    return;
  const MatchPlayer* learner = Learner(match);
  if (learner != nullptr && now >= learner->immuneUntil && !Hurt(*learner, now)) {
    uint32_t learnerUid = learner->seat.uid;
    // The countdown running out takes a place from the hand, so the lesson waits for a free one: given
    // to a full hand it would put the learner out and end the tutorial.
    if (Holds(*me, kParalysis) && learner->clears >= kCountdownLessonAfterClears &&
        !Holds(*learner, kSunshine) && learner->HandSize() < learner->Limit()) {
      // Brought forward first, so that the state the paralysis sends already shows the short countdown.
      match.BringCountdownForward(learnerUid, now + kCountdownCutSec);
      match.UseItem(tutorUid, kParalysis, now, out);
      return;
    }
    if (Holds(*me, kCows) && Holds(*learner, kSunshine)) {
      match.UseItem(tutorUid, kCows, now, out);
      return;
    }
  }
  int32_t index = TutorCard(match, *me, learner);
  if (index < 0) return;
  const Card* card = match.GetBoard().Find(index);
  match.Pick(tutorUid, card->x, card->y, index, now, out);
}

}  // namespace BriskoServer
