/*
 * Holds the state of one match and applies its rules, from the first countdown to the standings.
 * Start must run first; after it, Pick, UseItem, Tick and MarkOut change the players and the board
 * at the time the caller passes in, in seconds. Nothing is sent from here: notices are appended to
 * the caller's Outbox in the order clients should see them. After a change, a player whose hand
 * exceeds the limit goes out, EmitState records the new state, and CheckEnd decides whether End
 * closes the match.
 */
#include "server/core/Match.h"

#include <algorithm>

#include "protocol.pb.h"
#include "server/core/Items.h"

// Sections: player helpers, start and state records, picks, items, timers, the end.

namespace BriskoServer {

namespace {
template <typename T>
std::shared_ptr<const google::protobuf::Message> Share(T&& message) {
  // An lvalue is copied and an rvalue moved into the shared message, which is const from then on,
  // so one message can serve many receivers.
  return std::make_shared<std::decay_t<T>>(std::forward<T>(message));
}
}  // namespace

// --- player helpers ---

int32_t MatchPlayer::HandSize() const {
  int32_t n = 0;
  for (const auto& [kind, count] : hand) n += count;
  return n;
}

int32_t MatchPlayer::Limit() const {
  // Each expired countdown lowers the limit by one, but not below 0, where a single card is
  // already too many.
  return std::max(0, kHandLimit + expand - shrink);
}

int32_t MatchPlayer::CountOf(int32_t kind) const {
  for (const auto& [k, count] : hand) {
    if (k == kind) return count;
  }
  return 0;
}

Match::Match(uint32_t roomId, RoomType type, MatchRules rules, Deal deal, std::vector<Seat> seats, Rng rng)
    : _roomId(roomId), _type(type), _rules(std::move(rules)), _board(std::move(deal.cards)), _rng(rng) {
  for (Seat& seat : seats) {
    MatchPlayer p;
    p.seat = std::move(seat);
    _players.push_back(std::move(p));
  }
}

Match::~Match() = default;

MatchPlayer* Match::FindMutable(uint32_t uid) {
  for (MatchPlayer& p : _players) {
    if (p.seat.uid == uid) return &p;
  }
  return nullptr;
}

const MatchPlayer* Match::Find(uint32_t uid) const {
  for (const MatchPlayer& p : _players) {
    if (p.seat.uid == uid) return &p;
  }
  return nullptr;
}

// --- start and state records ---

void Match::Start(int64_t now, Outbox& out) {
  _started = true;
  // Picks count from _startEnd, and the first pick countdown is added on top of it. With a start
  // countdown of 3 and a pick countdown of 12, a start at 1000 opens play at 1003 and makes the
  // first pick due at 1015.
  _startEnd = now + _rules.startCountdownSec;
  _deadline = _startEnd + _rules.maxDurationSec;
  quarn::PBRoomStartNotify start;
  start.set_room_id(_roomId);
  start.set_all_height(static_cast<uint32_t>(_board.AllHeight()));
  for (const Quarter& q : _board.TakeInitialQuarters()) {
    quarn::PBPosInfo* pos = start.add_pos();
    pos->set_x(q.x);
    pos->set_y(q.y);
    pos->set_id(q.kind);
    pos->set_angle(q.angle);
    pos->set_index(q.index);
    pos->set_height(q.height);
  }
  // The opening pile goes out ahead of the players' states. The two numbers are the single
  // receiver and the one left out; 0 and 0 address the whole room.
  out.push_back({0, 0, Share(std::move(start))});
  for (MatchPlayer& p : _players) {
    p.state = PlayerState::kPlaying;
    p.nextPickTime = _startEnd + _rules.pickCountdownSec;
    if (p.seat.bot) p.items = _rules.botStartItems;
    EmitState(p, now, out);
  }
}

void Match::FillInfo(const MatchPlayer& p, int64_t now, bool full, quarn::PBPlayerInfo& info) const {
  info.set_uid(p.seat.uid);
  info.set_name(p.seat.name);
  info.set_score(p.score);
  info.set_state(static_cast<int32_t>(p.state));
  if (!p.seat.headUrl.empty()) info.set_wx_headurl(p.seat.headUrl);
  if (!full) return;
  info.set_nextpicktime(static_cast<int32_t>(p.nextPickTime));
  for (const auto& [kind, count] : p.hand) {
    quarn::PBCardInfo* card = info.add_cards();
    card->set_id(kind);
    card->set_count(count);
  }
  // One entry per item held, in the order they came: the client gives every entry a button of its own
  // and does not read the count, so two of one id grouped into one entry would show one button.
  for (int32_t id : p.items) {
    quarn::PBItemInfo* item = info.add_items();
    item->set_id(id);
    item->set_count(1);
  }
  // What value means depends on the buff: an end time for the timed ones, the number of picks left
  // for fog, and 0 for expand and shrink, which carry their size in effect.
  auto buff = [&info](Buff id, int32_t effect, int64_t value) {
    quarn::PBBuffInfo* b = info.add_buffs();
    b->set_id(static_cast<int32_t>(id));
    b->set_effect(effect);
    b->set_value(static_cast<int32_t>(value));
  };
  if (now < _startEnd) buff(Buff::kStartCountdown, 0, _startEnd);
  if (p.fogLeft > 0) buff(Buff::kFog, 0, p.fogLeft);
  if (p.expand > 0) buff(Buff::kExpand, p.expand, 0);
  if (p.shrink > 0) buff(Buff::kShrink, p.shrink, 0);
  if (now < p.immuneUntil) buff(Buff::kImmune, 0, p.immuneUntil);
  if (now < p.paralysedUntil) buff(Buff::kParalysis, 0, p.paralysedUntil);
  if (now < p.cowsUntil && p.cows > 0) buff(Buff::kCows, p.cows, p.cowsUntil);
}

// The owner gets the whole record; the others see name, score and state only, so a fogged or hidden
// hand stays private. They get it only when what they see changed: a clear, or the player going out
// (the room's notice at the start showed every player playing with 0 points).
void Match::EmitState(MatchPlayer& p, int64_t now, Outbox& out) {
  quarn::PBUserStateNotify own;
  own.set_room_id(_roomId);
  FillInfo(p, now, true, *own.mutable_info());
  out.push_back({p.seat.uid, 0, Share(std::move(own))});
  if (p.score == p.shownScore && p.state == p.shownState) return;
  p.shownScore = p.score;
  p.shownState = p.state;
  quarn::PBUserStateNotify pub;
  pub.set_room_id(_roomId);
  FillInfo(p, now, false, *pub.mutable_info());
  // Receiver 0 with the owner as the exception: everyone else gets this one, while the full record
  // above goes to the owner alone.
  out.push_back({0, p.seat.uid, Share(std::move(pub))});
}

// The hand holds one entry per kind, in the order the kinds first came. CountOf and TakeTriple
// stop at the first match and rely on there being no second entry.
void Match::AddToHand(MatchPlayer& p, int32_t kind) {
  for (auto& [k, count] : p.hand) {
    if (k == kind) {
      ++count;
      return;
    }
  }
  p.hand.emplace_back(kind, 1);
}

bool Match::TakeTriple(MatchPlayer& p, int32_t kind) {
  auto it = std::find_if(p.hand.begin(), p.hand.end(), [kind](const auto& e) { return e.first == kind; });
  if (it == p.hand.end() || it->second < 3) return false;
  it->second -= 3;
  // Empty entries are removed, so every count in the hand is at least 1. ApplyItem depends on this
  // when it looks for the smallest entry to give away.
  if (it->second == 0) p.hand.erase(it);
  return true;
}

void Match::AwardItem(MatchPlayer& p) {
  // With full hands the award is lost, but scriptedNext stays put, so the scripted item comes with
  // a later clear. The script is for humans only and goes before the random pool.
  if (static_cast<int32_t>(p.items.size()) >= _rules.maxItems) return;
  if (!p.seat.bot && p.scriptedNext < _rules.scriptedItems.size()) {
    p.items.push_back(_rules.scriptedItems[p.scriptedNext++]);
    return;
  }
  if (_rules.itemPool.empty() || !_rng.Chance(_rules.itemChancePercent)) return;
  p.items.push_back(
      _rules.itemPool[static_cast<size_t>(_rng.Range(0, static_cast<int32_t>(_rules.itemPool.size()) - 1))]);
}

void Match::PutOut(MatchPlayer& p) {
  p.state = PlayerState::kOut;
  p.nextPickTime = 0;
}

// A hand that holds more cards than the limit puts its player out. The caller then sends the player's
// state once, with the change that led there and the going out together.
void Match::OutIfOverLimit(MatchPlayer& p) {
  // A hand exactly at the limit is still in play: 7 cards under a limit of 7 stay, and the same 7
  // go out once the limit drops to 6.
  if (p.state == PlayerState::kPlaying && p.HandSize() > p.Limit()) PutOut(p);
}

// --- picks ---

ResultCode Match::Pick(uint32_t uid, int32_t x, int32_t y, int32_t index, int64_t now, Outbox& out) {
  // All checks come before the first change, so a refused pick leaves the match and the outbox
  // untouched.
  MatchPlayer* p = FindMutable(uid);
  if (p == nullptr || p->state != PlayerState::kPlaying || !Running(now) || now < p->paralysedUntil) {
    return ResultCode::kCannotPickNow;
  }
  const Card* card = _board.Find(index);
  // The index and the position must both agree with the board, so a request based on a different
  // layout takes no card.
  if (card == nullptr || !_board.IsFree(index) || card->x != x || card->y != y)
    return ResultCode::kCardNotFree;
  // Copied now, because card points into the board and the card is about to be removed from it.
  int32_t kind = card->kind;

  quarn::PBRoomCardUpdateNotify update;
  update.set_room_id(_roomId);
  update.set_remove_index(index);
  for (const Quarter& q : _board.Remove(index)) {
    quarn::PBPosInfo* pos = update.add_pos();
    pos->set_x(q.x);
    pos->set_y(q.y);
    pos->set_id(q.kind);
    pos->set_angle(q.angle);
    pos->set_index(q.index);
    pos->set_height(q.height);
  }
  out.push_back({0, 0, Share(std::move(update))});

  AddToHand(*p, kind);
  // Fog is measured in picks, not seconds: an amount of 2 lifts with the second pick after it.
  if (p->fogLeft > 0) --p->fogLeft;
  p->nextPickTime = now + _rules.pickCountdownSec;
  // The triple is cleared before the limit is tested. With a limit of 7 and a hand of 7 holding a
  // pair, the third card makes 8, the clear leaves 5, and the player stays in.
  if (TakeTriple(*p, kind)) {
    p->score += _rules.pointsPerClear;
    ++p->clears;
    AwardItem(*p);
    quarn::PBRemoveCardNotify cleared;
    cleared.set_room_id(_roomId);
    cleared.set_uid(uid);
    cleared.set_card_id(kind);
    out.push_back({uid, 0, Share(std::move(cleared))});
  }
  OutIfOverLimit(*p);
  EmitState(*p, now, out);
  CheckEnd(now, out);
  return ResultCode::kOk;
}

// --- items ---

std::vector<MatchPlayer*> Match::ActiveRivals(uint32_t uid) {
  // The pointers lead into _players, which must not grow or shrink after the constructor.
  std::vector<MatchPlayer*> rivals;
  for (MatchPlayer& p : _players) {
    if (p.seat.uid != uid && p.state == PlayerState::kPlaying) rivals.push_back(&p);
  }
  return rivals;
}

ResultCode Match::UseItem(uint32_t uid, int32_t itemId, int64_t now, Outbox& out) {
  // Paralysis is not tested here, unlike in Pick, so a paralysed player can still use sunshine to
  // lift it. A refused item stays with the player, since nothing changes before the erase below.
  ItemEffect effect = EffectOf(itemId);
  if (effect.kind == ItemKind::kNone) return ResultCode::kInvalidRequest;
  MatchPlayer* user = FindMutable(uid);
  if (user == nullptr || user->state != PlayerState::kPlaying || !Running(now))
    return ResultCode::kCannotPickNow;
  auto held = std::find(user->items.begin(), user->items.end(), itemId);
  if (held == user->items.end()) return ResultCode::kItemNotHeld;
  if (effect.kind == ItemKind::kWarmth && user->HandSize() == 0) return ResultCode::kNoCardsToGive;
  MatchPlayer* target = user;
  if (effect.targetsRival) {
    std::vector<MatchPlayer*> rivals = ActiveRivals(uid);
    if (rivals.empty()) return ResultCode::kNoTarget;
    target = rivals[static_cast<size_t>(_rng.Range(0, static_cast<int32_t>(rivals.size()) - 1))];
  }
  user->items.erase(held);
  std::vector<int32_t> moved;
  // Immunity stops the effect but not the cost: the item is spent and announced all the same, with
  // no cards listed as moved.
  bool blocked = target != user && now < target->immuneUntil;
  if (!blocked) ApplyItem(*user, target, itemId, now, out, moved);

  quarn::PBUserUseItemNotify used;
  used.set_uid(uid);
  used.set_target(target->seat.uid);
  used.set_uidname(user->seat.name);
  used.set_targetname(target->seat.name);
  used.set_item_id(itemId);
  for (int32_t kind : moved) used.add_cards(kind);
  used.set_room_id(_roomId);
  out.push_back({0, 0, Share(std::move(used))});
  EmitState(*user, now, out);
  if (target != user) {
    // Only a target needs this test, since no item adds cards to its user's hand or lowers the
    // user's limit.
    OutIfOverLimit(*target);
    EmitState(*target, now, out);
  }
  CheckEnd(now, out);
  return ResultCode::kOk;
}

void Match::ApplyItem(MatchPlayer& user, MatchPlayer* target, int32_t itemId, int64_t now, Outbox&,
                      std::vector<int32_t>& movedCards) {
  ItemEffect e = EffectOf(itemId);
  switch (e.kind) {
    case ItemKind::kWarmth: {
      // Single cards go first, so that the giver keeps the pairs that are close to a clear.
      for (int32_t n = 0; n < e.amount && user.HandSize() > 0; ++n) {
        // Among equal counts the earliest entry goes first. The choice is made anew for each card:
        // from two of kind 4 and one of kind 9, a gift of two takes the 9, then a 4.
        auto pick = std::min_element(user.hand.begin(), user.hand.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        int32_t kind = pick->first;
        if (--pick->second == 0) user.hand.erase(pick);
        movedCards.push_back(kind);
        AddToHand(*target, kind);
        // A triple completed by a gift is cleared but earns nothing.
        TakeTriple(*target, kind);
      }
      break;
    }
    case ItemKind::kFog:
      // Repeated hits do not add up; the larger value stands, so a weaker item never shortens a
      // stronger effect. The same goes for the end times below.
      target->fogLeft = std::max(target->fogLeft, e.amount);
      break;
    case ItemKind::kExpand:
      // Expansions do add up, and nothing takes them back during the match.
      user.expand += e.amount;
      break;
    case ItemKind::kImmunity:
      user.immuneUntil = std::max(user.immuneUntil, now + e.seconds);
      break;
    case ItemKind::kParalysis:
      target->paralysedUntil = std::max(target->paralysedUntil, now + e.seconds);
      break;
    case ItemKind::kSunshine:
      user.fogLeft = 0;
      user.paralysedUntil = 0;
      user.cows = 0;
      user.cowsUntil = 0;
      break;
    case ItemKind::kCows:
      // A herd whose time is over counts as 0. A hit of 2 on a herd of 4 keeps 4 while that one is
      // active, and gives 2 afterwards, even if Tick has not cleared the old one yet.
      target->cows = std::max(now < target->cowsUntil ? target->cows : 0, e.amount);
      target->cowsUntil = std::max(target->cowsUntil, now + e.seconds);
      break;
    case ItemKind::kNone:
      break;
  }
}

// --- timers ---

void Match::Tick(int64_t now, Outbox& out) {
  if (!_started || _ended) return;
  for (MatchPlayer& p : _players) {
    if (p.state != PlayerState::kPlaying) continue;
    bool changed = false;
    // Timed effects that ran out are dropped, and the owner told, so that the display follows.
    if (p.paralysedUntil != 0 && now >= p.paralysedUntil) {
      p.paralysedUntil = 0;
      changed = true;
    }
    if (p.immuneUntil != 0 && now >= p.immuneUntil) {
      p.immuneUntil = 0;
      changed = true;
    }
    if (p.cowsUntil != 0 && now >= p.cowsUntil) {
      p.cowsUntil = 0;
      p.cows = 0;
      changed = true;
    }
    bool countdown = _rules.botsHaveCountdown || !p.seat.bot;
    // Paralysis does not pause this countdown, so a player kept from picking can lose a step of
    // the limit meanwhile.
    if (countdown && now >= _startEnd && now >= p.nextPickTime) {
      // The pick countdown ran out: one step off the limit, and a new countdown.
      ++p.shrink;
      // Counted from now and not from the missed time, so a late tick costs one step only: due at
      // 1015 but seen at 1030, a countdown of 12 next ends at 1042.
      p.nextPickTime = now + _rules.pickCountdownSec;
      changed = true;
    }
    if (changed) {
      // A lower limit can put a player out without a pick, so the test precedes the state notice,
      // which then shows both changes.
      OutIfOverLimit(p);
      EmitState(p, now, out);
    }
  }
  if (now >= _deadline) {
    // Time is up whatever the board or players look like. Returning here keeps the end from being
    // handled twice.
    End(out);
    return;
  }
  CheckEnd(now, out);
}

void Match::BringCountdownForward(uint32_t uid, int64_t endsAt) {
  MatchPlayer* p = FindMutable(uid);
  // Takes the earlier of the two times, so this can shorten a countdown but never extend it.
  if (p != nullptr && p->state == PlayerState::kPlaying) p->nextPickTime = std::min(p->nextPickTime, endsAt);
}

void Match::MarkOut(uint32_t uid, int64_t now, Outbox& out) {
  MatchPlayer* p = FindMutable(uid);
  if (p == nullptr || !_started || _ended) return;
  if (p->state != PlayerState::kOut) {
    PutOut(*p);
    EmitState(*p, now, out);
  }
  CheckEnd(now, out);
}

// --- the end ---

void Match::CheckEnd(int64_t, Outbox& out) {
  // This guard keeps End from running again, which would append the standings a second time.
  if (_ended) return;
  size_t active = 0;
  for (const MatchPlayer& p : _players) active += p.state == PlayerState::kPlaying ? 1 : 0;
  // One remaining player ends a match of several, but a solo match goes on until its player is
  // out, the pile is empty or the deadline passes.
  bool lastStanding = _players.size() > 1 && active <= 1;
  if (_board.Empty() || active == 0 || lastStanding) End(out);
}

void Match::End(Outbox& out) {
  _ended = true;
  std::vector<const MatchPlayer*> order;
  for (const MatchPlayer& p : _players) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](const MatchPlayer* a, const MatchPlayer* b) { return a->score > b->score; });
  quarn::PBRoomEndNotify end;
  end.set_room_id(_roomId);
  end.set_room_type(static_cast<int32_t>(_type));
  int32_t rank = 0;
  // Starts below any real score, so the first player gets rank 1. Equal scores share a rank and
  // the next score takes the following number: 30, 30, 15 rank as 1, 1, 2.
  int32_t lastScore = -1;
  for (const MatchPlayer* p : order) {
    if (p->score != lastScore) ++rank;
    lastScore = p->score;
    _standings.push_back({p->seat.uid, p->score, p->clears, rank, p->seat.bot});
    quarn::PBEndInfo* info = end.add_info();
    info->set_uid(p->seat.uid);
    info->set_name(p->seat.name);
    info->set_score(p->score);
  }
  out.push_back({0, 0, Share(std::move(end))});
}

}  // namespace BriskoServer
