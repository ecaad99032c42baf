/*
 * Plays one seat from server frames alone, as a small state machine driven by the times passed in.
 * OnFrame keeps the board, hand, items and effects current and decides when a new look is due.
 * Update runs the cycle: Look picks a card or an item and sets the tap time one reaction ahead,
 * and Tap sends it once that time has come. An answer may arrive inside the send call itself, so
 * state is settled before sending. Random draws come from one seeded generator, so their order is
 * part of what makes a run repeatable.
 */
#include "tools/PersonPlayer.h"

#include <algorithm>

#include "protocol.pb.h"

// Sections: choosing a card, reading the server, looking and tapping.

namespace BriskoTools {

using BriskoServer::Envelope;
using BriskoServer::FreeCard;

namespace {
constexpr int32_t kPlaying = 3;
constexpr int32_t kOut = 4;
constexpr int32_t kSunshine = 16;

// The parse result is ignored: a payload that doesn't parse yields whatever fields were read, with
// defaults for the rest.
template <typename T>
T Parse(const Envelope& e) {
  T m;
  m.ParsePartialFromString(e.payload);
  return m;
}
}  // namespace

PersonPlayer::PersonPlayer(PersonPace pace, uint64_t seed) : _pace(pace), _rng(seed) {
  _nextReactionMs = Reaction();
}

// --- choosing a card ---

int32_t PersonPlayer::ChooseCard(const std::vector<FreeCard>& free,
                                 const std::vector<std::pair<int32_t, int32_t>>& hand, int32_t limit,
                                 BriskoServer::Rng& rng) {
  // Counts are summed per kind, so a kind listed twice in the hand is still seen as a pair.
  std::map<int32_t, int32_t> held;
  int32_t handSize = 0;
  bool holdsPair = false;
  for (const auto& [kind, count] : hand) {
    held[kind] += count;
    handSize += count;
  }
  for (const auto& [kind, count] : held) holdsPair = holdsPair || count == 2;
  std::map<int32_t, int32_t> copies;
  for (const FreeCard& c : free) ++copies[c.kind];
  int32_t best = -1;
  int32_t bestValue = -1;
  for (size_t i = 0; i < free.size(); ++i) {
    auto it = held.find(free[i].kind);
    int32_t count = it == held.end() ? 0 : it->second;
    int32_t value = 0;
    // A third copy is exempt from the limit checks below, so it can be taken even with a full
    // hand.
    if (count == 2) {
      value = 3000;
    } else {
      if (handSize + 1 > limit) continue;
      // A full hand without a pair can only wait for the countdown to take the player out.
      if (handSize + 1 == limit && count == 0 && !holdsPair) continue;
      value = count == 1 ? 2000 : 1000;
    }
    // Copies and chance add at most 99, less than the 1000 between tiers, so they never lift a
    // card over a better tier. A match for a single with 4 free copies scores from 2040 to 2049;
    // chance only decides between kinds with equally many copies, counted up to 9.
    value += std::min(copies[free[i].kind], 9) * 10 + rng.Range(0, 9);
    if (value > bestValue) {
      bestValue = value;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

int32_t PersonPlayer::HandSize() const {
  int32_t n = 0;
  for (const auto& [kind, count] : _hand) n += count;
  return n;
}

int32_t PersonPlayer::PlayersOut() const {
  int32_t n = 0;
  for (const auto& [uid, state] : _states) n += state == kOut ? 1 : 0;
  return n;
}

// --- reading the server ---

void PersonPlayer::OnFrame(const Envelope& e, int64_t nowMs) {
  if (e.proto == "PBLoginACK") {
    _uid = Parse<quarn::PBLoginACK>(e).info().uid();
  } else if (e.proto == "PBRoomStateNotify") {
    auto m = Parse<quarn::PBRoomStateNotify>(e);
    // 1 stands for no room yet: the first room notice sets the id that later requests carry, and
    // notices of other rooms are ignored from then on.
    if (_roomId == 1) _roomId = m.room_id();
    if (m.room_id() != _roomId) return;
    _seats = m.players_size();
    for (const auto& p : m.players()) _states[p.uid()] = p.state();
  } else if (e.proto == "PBRoomStartNotify") {
    _board.Apply(Parse<quarn::PBRoomStartNotify>(e));
    _started = true;
    _startMs = nowMs;
    _blocked = true;
  } else if (e.proto == "PBRoomCardUpdateNotify") {
    OnCardUpdate(e, nowMs);
  } else if (e.proto == "PBUserStateNotify") {
    OnPlayerState(e);
    // Any player's notice ends the wait, because this seat's own hand or limit may have changed
    // and made a card safe.
    if (_waiting) {
      _waiting = false;
      _lookAtMs = nowMs;
    }
  } else if (e.proto == "PBPickCardACK") {
    _awaitingAnswer = false;
    if (Parse<quarn::PBPickCardACK>(e).ret() == 0) {
      ++_picks;
    } else {
      // Nothing moved: look again and tap after a moment.
      ++_refused;
      _lookAtMs = nowMs;
      _nextReactionMs = Reaction();
    }
  } else if (e.proto == "PBRoomEndNotify") {
    OnEnd(e, nowMs);
  }
}

void PersonPlayer::OnPlayerState(const Envelope& e) {
  const quarn::PBPlayerInfo info = Parse<quarn::PBUserStateNotify>(e).info();
  _states[info.uid()] = info.state();
  // Others' notices only feed the count of players out; the hand, items and effects below are this
  // seat's own.
  if (info.uid() != _uid) return;
  _state = info.state();
  _hand.clear();
  for (const auto& c : info.cards()) _hand.emplace_back(c.id(), c.count());
  _items.clear();
  for (const auto& item : info.items()) {
    // One entry per copy, so that Tap can take out a single one.
    for (int32_t n = 0; n < item.count(); ++n) _items.push_back(item.id());
  }
  // Effects are rebuilt from nothing on each notice: a buff that is no longer listed is over. An
  // expand of 2 with a shrink of 1 gives 7 + 2 - 1 = 8.
  _limit = 7;
  _fogLeft = 0;
  _paralysedUntil = 0;
  _cowsUntil = 0;
  for (const auto& b : info.buffs()) {
    switch (b.id()) {
      case 1:
        _fogLeft = b.value();
        break;
      case 2:
        _limit += b.effect();
        break;
      case 3:
        _limit -= b.effect();
        break;
      case 5:
        _paralysedUntil = b.value();
        break;
      case 6:
        _cowsUntil = b.value();
        break;
      case 7:
        _startEnd = b.value();
        break;
      default:
        break;
    }
  }
  _limit = std::max(0, _limit);
}

void PersonPlayer::OnCardUpdate(const Envelope& e, int64_t nowMs) {
  auto m = Parse<quarn::PBRoomCardUpdateNotify>(e);
  _board.Apply(m);
  ++_cardsTaken;
  // Tap clears the plan before it sends, so the removal caused by this seat's own pick isn't
  // mistaken for a rival's.
  if (_plan == Plan::kCard && m.remove_index() == _target.index) {
    // Someone else was quicker: look again, and the tap follows after a reaction.
    _plan = Plan::kNone;
    _lookAtMs = nowMs;
    _nextReactionMs = Reaction();
  }
  if (_waiting) {
    _waiting = false;
    _lookAtMs = nowMs;
  }
}

void PersonPlayer::OnEnd(const Envelope& e, int64_t nowMs) {
  auto m = Parse<quarn::PBRoomEndNotify>(e);
  _ended = true;
  _endMs = nowMs;
  for (const auto& info : m.info()) _result.push_back({info.uid(), info.name(), info.score(), 0});
  // Stable, so players with equal scores stay in the server's order.
  std::stable_sort(_result.begin(), _result.end(),
                   [](const EndLine& a, const EndLine& b) { return a.score > b.score; });
  int32_t rank = 0;
  for (size_t i = 0; i < _result.size(); ++i) {
    // Ranks are dense: scores 50, 50, 30 get 1, 1, 2.
    if (i == 0 || _result[i].score != _result[i - 1].score) ++rank;
    _result[i].rank = rank;
  }
}

// --- looking and tapping ---

int32_t PersonPlayer::Reaction() {
  return _rng.Range(_pace.minReactionMs, _pace.maxReactionMs);
}

// Cows running over the board and a hidden hand both slow a person down.
int32_t PersonPlayer::Cadence(int64_t nowUnix) {
  int32_t ms = _rng.Range(_pace.minCadenceMs, _pace.maxCadenceMs);
  // Both delays multiply: a cadence of 1600 ms becomes 2400 with cows and 3000 with fog as well.
  if (nowUnix < _cowsUntil) ms = ms * 3 / 2;
  if (_fogLeft > 0) ms = ms * 5 / 4;
  return ms;
}

int32_t PersonPlayer::UsefulItem() const {
  // Gives the first held id in the range, or 0, so the result serves as both the test and the
  // item.
  auto holds = [this](int32_t lo, int32_t hi) {
    for (int32_t id : _items) {
      if (id >= lo && id <= hi) return id;
    }
    return 0;
  };
  bool hurt = _fogLeft > 0 || _paralysedUntil != 0 || _cowsUntil != 0;
  if (hurt && holds(kSunshine, kSunshine) != 0) return kSunshine;
  // True from one card below the limit, so at limit 7 from six cards on.
  if (HandSize() + 1 >= _limit) {
    if (int32_t expand = holds(7, 9)) return expand;
  }
  if (HandSize() > 0) {
    if (int32_t warmth = holds(1, 3)) return warmth;
  }
  // Tried in the order written, not by id; the first range with a held item wins.
  for (auto [lo, hi] : {std::pair{13, 15}, std::pair{17, 19}, std::pair{4, 6}, std::pair{10, 12}}) {
    if (int32_t id = holds(lo, hi)) return id;
  }
  return 0;
}

void PersonPlayer::Update(int64_t nowMs, int64_t nowUnix, const Send& send) {
  // Playing starts only with this seat's own state notice, since the room notice doesn't set
  // _state. A pick still unanswered holds everything back, so there is at most one in flight.
  if (!_started || _ended || _state != kPlaying || _awaitingAnswer) return;
  if (nowUnix < _startEnd) return;
  if (nowUnix < _paralysedUntil) {
    // Paralysed: only the sunshine helps, and a person reaches for it.
    if (_plan == Plan::kCard) _plan = Plan::kNone;
    if (_plan == Plan::kNone && std::count(_items.begin(), _items.end(), kSunshine) > 0) {
      _plan = Plan::kItem;
      _item = kSunshine;
      _tapAtMs = nowMs + Reaction();
    }
    // Set again on each call, so the end of the paralysis starts with a fresh look and reaction
    // instead of an old schedule.
    _blocked = true;
    if (_plan == Plan::kItem && nowMs >= _tapAtMs) Tap(send);
    return;
  }
  if (_blocked) {
    _blocked = false;
    _waiting = false;
    _lookAtMs = nowMs;
    _nextReactionMs = Reaction();
  }
  if (_plan == Plan::kNone && !_waiting && nowMs >= _lookAtMs) Look(nowMs);
  if (_plan != Plan::kNone && nowMs >= _tapAtMs) {
    // The next tap comes a cadence after this one, chosen a reaction before it.
    _nextReactionMs = Reaction();
    // At 10000 with a cadence of 1500 and a reaction of 600, the next look is at 10900 and its tap
    // at 11500; a reaction longer than the cadence looks at once. This must come before Tap,
    // because a refusal answered inside send sets its own look time, which would be overwritten.
    _lookAtMs = std::max(nowMs, nowMs + Cadence(nowUnix) - _nextReactionMs);
    Tap(send);
  }
}

void PersonPlayer::Look(int64_t nowMs) {
  // Uses the reaction drawn when this look was scheduled, since the look time was worked out from
  // it.
  _tapAtMs = nowMs + _nextReactionMs;
  int32_t item = UsefulItem();
  // Chance is drawn only with a useful item in hand, so holding one shifts the later random
  // choices.
  if (item != 0 && _rng.Chance(_pace.itemUsePercent)) {
    _plan = Plan::kItem;
    _item = item;
    return;
  }
  std::vector<FreeCard> free = _board.FreeCards();
  int32_t choice = ChooseCard(free, _hand, _limit, _rng);
  if (choice >= 0) {
    _plan = Plan::kCard;
    _target = free[static_cast<size_t>(choice)];
    return;
  }
  // Nothing fits: an item that makes room is worth it now; otherwise wait for the board to change.
  if (item != 0) {
    _plan = Plan::kItem;
    _item = item;
    return;
  }
  // Looking stops until a card is taken, a player's state changes or a block ends.
  _waiting = true;
}

void PersonPlayer::Tap(const Send& send) {
  Plan plan = _plan;
  _plan = Plan::kNone;
  if (plan == Plan::kCard) {
    quarn::PBPickCardREQ pick;
    pick.set_x(_target.x);
    pick.set_y(_target.y);
    pick.set_index(_target.index);
    // Set before sending: if the answer arrives within send, setting it afterwards would leave the
    // player waiting for good.
    _awaitingAnswer = true;
    send(pick, _roomId);
  } else if (plan == Plan::kItem) {
    quarn::PBUseItemREQ use;
    use.set_item_id(_item);
    ++_itemsUsed;
    auto held = std::find(_items.begin(), _items.end(), _item);
    // Removed at once, without waiting for the server, so the same copy isn't planned again before
    // the next state notice refills the list.
    if (held != _items.end()) _items.erase(held);
    send(use, _roomId);
  }
}

}  // namespace BriskoTools
