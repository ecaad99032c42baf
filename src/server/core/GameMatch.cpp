// Starting matches, routing their notices, picks and items from the wire, bots, and match results.

#include <algorithm>
#include <map>

#include "core/GameImpl.h"
#include "server/core/Log.h"
#include "server/core/Tutor.h"

namespace BriskoServer {

namespace {
std::vector<int32_t> AllItems() {
  std::vector<int32_t> ids;
  for (int32_t id = 1; id <= 19; ++id) ids.push_back(id);
  return ids;
}
}  // namespace

ModeSetup Game::Impl::SetupFor(RoomType type, bool solo) const {
  ModeSetup s;
  s.type = type;
  s.rules.itemPool = AllItems();
  if (solo) {
    // The solo challenge: a bigger pile alone against the countdown; only items that help oneself, and
    // rarely, because an expansion rescues almost every jammed hand and the pile would always be cleared.
    s.deal.cardCount = 120;
    s.deal.maxHeld = 5;
    s.rules.pickCountdownSec = 12;
    s.rules.itemChancePercent = 5;
    s.rules.itemPool = {7, 8, 9};
    return s;
  }
  switch (type) {
    case RoomType::kHell:
      // Hell: twenty kinds, more cards held before a clear, a short countdown and three sharp bots.
      s.book = ScoreBook::kHell;
      s.deal.cardCount = 120;
      s.deal.kindCount = 20;
      s.deal.maxHeld = 6;
      s.deal.bandSize = 8;
      s.rules.pickCountdownSec = 8;
      s.rules.pointsPerClear = 15;
      s.rules.itemChancePercent = 30;
      s.botStyle = {600, 1500, 8, 50};
      s.bots = 3;
      break;
    case RoomType::kGuide:
      // The tutorial: a small fixed pile, one item of every kind in turn, and a slow tutor who gives the
      // lessons of the countdown and the sunshine (Tutor) and never runs out of time itself.
      s.book = ScoreBook::kNone;
      s.tutorialDeal = true;
      s.rules.pickCountdownSec = 20;
      s.rules.itemChancePercent = 0;
      s.rules.scriptedItems = {1, 4, 7, 10, 13, 16, 17};
      s.rules.botStartItems = {Tutor::kParalysis, Tutor::kCows, Tutor::kCows};
      s.rules.botsHaveCountdown = false;
      s.botStyle = {4000, 7000, 0, 0};
      s.bots = 1;
      break;
    default:
      // Queue and private rooms: every seat picks about every 1.5 s, so the pile grows with the room to
      // last about two minutes. Bots keep a person's pace, each a little quicker or slower and more or
      // less careful than the next, so that a room of them is not one player nine times.
      s.cardsPerSeat = 60;
      s.botStyle = {1000, 2400, 12, 40, 200, 6};
      break;
  }
  return s;
}

void Game::Impl::StartMatch(Room& room, const ModeSetup& setup) {
  room.book = setup.book;
  ++room.rounds;
  room.lastRoundScores.clear();
  DealShape shape = setup.deal;
  shape.cardCount =
      PileSize(setup.deal.cardCount, setup.cardsPerSeat, static_cast<int32_t>(room.members.size()));
  const uint64_t dealSeed = room.rng.State();
  Deal deal = setup.tutorialDeal ? TutorialDeal() : DealPile(shape, room.rng);
  std::vector<Seat> seats;
  room.bots.clear();
  int64_t nowMs = clock.MonotonicMs();
  for (Member& m : room.members) {
    m.state = PlayerState::kPlaying;
    seats.push_back({m.uid, m.name, m.headUrl, m.bot});
    if (m.bot) {
      BotDriver d;
      d.uid = m.uid;
      d.rng = room.rng.Fork();
      d.style = PersonalStyle(setup.botStyle, d.rng);
      d.nextMs = nowMs + d.rng.Range(d.style.minThinkMs, d.style.maxThinkMs);
      room.bots.push_back(d);
    }
  }
  room.match = std::make_unique<Match>(room.id, room.type, setup.rules, std::move(deal), std::move(seats),
                                       room.rng.Fork());
  if (!setup.tutorialDeal) BeginRecording(room, dealSeed);
  SendRoomState(room);
  Outbox out;
  room.match->Start(clock.UnixSeconds(), out);
  Deliver(room, out);
  LogInfo("room " + std::to_string(room.id) + ": match started with " + std::to_string(room.members.size()) +
          " players");
}

// Sends a match's notices to the humans still in the room; each message is encoded once.
void Game::Impl::Deliver(Room& room, Outbox& out) {
  for (const Outgoing& o : out) {
    auto frame = std::make_shared<const std::string>(EncodeServerFrame(*o.message, room.id));
    for (const Member& m : room.members) {
      if (m.bot) continue;
      if (o.toUid != 0 && m.uid != o.toUid) continue;
      if (o.toUid == 0 && m.uid == o.exceptUid) continue;
      if (m.session == 0) continue;
      ++framesOut;
      NoteSent(room, m.uid, *frame);
      transport.SendShared(m.session, frame);
    }
    // What the whole room sees goes to its watchers too; what one player alone sees does not.
    if (o.toUid == 0) SendToWatchers(room, frame);
  }
  out.clear();
}

void Game::Impl::HandlePick(Session& s, const quarn::PBPickCardREQ& req) {
  Online* o = FindOnline(s.uid);
  if (o->room != 0 && HostedElsewhere(*rooms.at(o->room))) return PickOnStrand(s, *rooms.at(o->room), req);
  quarn::PBPickCardACK ack;
  Room* room = o->room != 0 ? rooms.at(o->room).get() : nullptr;
  ResultCode code = ResultCode::kCannotPickNow;
  Outbox out;
  if (room == nullptr) {
    code = ResultCode::kNotInRoom;
  } else if (room->match) {
    code = room->match->Pick(s.uid, req.x(), req.y(), req.index(), clock.UnixSeconds(), out);
    if (code == ResultCode::kOk) ++picks;
  }
  // The answer follows the notices, so a client that waits for it already holds the new pile.
  uint32_t serverId = o->room != 0 ? o->room : kNoRoom;
  if (room != nullptr) Deliver(*room, out);
  ack.set_ret(ToWire(code));
  SendFrame(s.id, ack, serverId);
  if (room != nullptr) FinishIfEnded(room->id);
}

void Game::Impl::HandleUseItem(Session& s, const quarn::PBUseItemREQ& req) {
  Online* o = FindOnline(s.uid);
  if (o->room == 0) return;
  Room& room = *rooms.at(o->room);
  if (HostedElsewhere(room)) return UseItemOnStrand(s, room, req);
  if (!room.match) return;
  Outbox out;
  ResultCode code = room.match->UseItem(s.uid, req.item_id(), clock.UnixSeconds(), out);
  if (code != ResultCode::kOk) {
    // There is no answer to an item request; the player's own record shows what they still hold.
    LogInfo("uid " + std::to_string(s.uid) + ": item " + std::to_string(req.item_id()) + " refused (" +
            std::to_string(ToWire(code)) + ")");
    return;
  }
  uint32_t id = room.id;
  Deliver(room, out);
  FinishIfEnded(id);
}

void Game::Impl::RunBots(Room& room, int64_t nowSec, int64_t nowMs) {
  Match& match = *room.match;
  for (BotDriver& bot : room.bots) {
    if (match.Ended()) return;
    if (nowMs < bot.nextMs) continue;
    bot.nextMs = nowMs + bot.rng.Range(bot.style.minThinkMs, bot.style.maxThinkMs);
    const MatchPlayer* me = match.Find(bot.uid);
    if (me == nullptr || me->state != PlayerState::kPlaying || !match.Running(nowSec) ||
        nowSec < me->paralysedUntil) {
      continue;
    }
    Outbox out;
    if (room.type == RoomType::kGuide) {
      Tutor::Turn(match, bot.uid, nowSec, out);
    } else if (!me->items.empty() && bot.rng.Chance(bot.style.itemUsePercent)) {
      match.UseItem(bot.uid, me->items.front(), nowSec, out);
    } else {
      std::vector<FreeCard> free;
      for (int32_t index : match.GetBoard().FreeCards()) {
        const Card* c = match.GetBoard().Find(index);
        free.push_back({c->index, c->kind, c->x, c->y});
      }
      int32_t choice = ChooseCard(free, me->hand, me->Limit(), bot.style, bot.rng);
      if (choice >= 0) {
        const FreeCard& c = free[static_cast<size_t>(choice)];
        if (match.Pick(bot.uid, c.x, c.y, c.index, nowSec, out) == ResultCode::kOk) ++picks;
      }
    }
    Deliver(room, out);
  }
}

bool Game::Impl::FinishIfEnded(uint32_t roomId) {
  auto it = rooms.find(roomId);
  if (it == rooms.end()) return false;
  Room& room = *it->second;
  // Its strand hands it back when it has ended or has no humans left (ReleaseIfDone).
  if (room.strand >= 0) return true;
  if (room.match && room.match->Ended()) ReleaseSeatsOf(room);
  bool humans = std::any_of(room.members.begin(), room.members.end(), [](const Member& m) { return !m.bot; });
  if (!room.match || !room.match->Ended()) {
    if (!humans) {
      DissolveRoom(roomId);
      return false;
    }
    return true;
  }
  int64_t now = clock.UnixSeconds();
  size_t seats = room.match->Players().size();
  // The match's results go to the store together: all of its players' records or none.
  std::vector<UserRecord> results;
  for (const Standing& st : room.match->Standings()) {
    if (st.bot) continue;
    bool won = st.rank == 1 && st.score > 0 && (seats > 1 || room.match->GetBoard().Empty());
    Online* o = FindOnline(st.uid);
    std::optional<UserRecord> offline;
    UserRecord* record = nullptr;
    if (o != nullptr) {
      record = &o->record;
    } else if (const MatchPlayer* p = room.match->Find(st.uid)) {
      offline = store.LoadOrCreate(p->seat.name, now);
      if (offline) record = &*offline;
    }
    if (record == nullptr) continue;
    RecordMatch(*record, now, room.book, st.score, st.clears, won);
    // A learner who left ends the tutorial in first place as soon as the first clear is made; only one
    // who plays it to the end has finished it, as the client sees it.
    bool stayed = std::any_of(room.members.begin(), room.members.end(),
                              [&st](const Member& m) { return m.uid == st.uid; });
    if (room.type == RoomType::kGuide && won && stayed) record->finishGuide = 1;
    results.push_back(*record);
  }
  if (!results.empty() && !store.SaveMatch(results))
    LogError("room " + std::to_string(roomId) + ": could not save the match's results");
  rankingAtMs = -1;
  LogInfo("room " + std::to_string(roomId) + ": match ended");
  FinishRecording(room);
  std::vector<uint32_t> humansToSync;
  for (const Member& m : room.members) {
    if (!m.bot) humansToSync.push_back(m.uid);
  }
  // Those who left during the match were booked above too, and their menu shows the profile.
  for (const Standing& st : room.match->Standings()) {
    if (!st.bot && std::find(humansToSync.begin(), humansToSync.end(), st.uid) == humansToSync.end())
      humansToSync.push_back(st.uid);
  }
  if (room.type == RoomType::kCustom && humans) {
    // A private room stays for the next round: everyone back to "not ready", with the points just won.
    room.lastRoundScores.clear();
    for (const MatchPlayer& p : room.match->Players()) room.lastRoundScores[p.seat.uid] = p.score;
    room.match.reset();
    room.bots.clear();
    for (Member& m : room.members) m.state = PlayerState::kNotReady;
    SendRoomState(room);
  } else {
    DissolveRoom(roomId);
  }
  for (uint32_t uid : humansToSync) SyncUser(uid);
  return rooms.count(roomId) != 0;
}

void Game::Impl::DissolveRoom(uint32_t roomId) {
  auto it = rooms.find(roomId);
  if (it == rooms.end()) return;
  DropWatchers(*it->second);
  for (const Member& m : it->second->members) {
    if (Online* o = FindOnline(m.uid); o != nullptr && o->room == roomId) o->room = 0;
  }
  rooms.erase(it);
}

}  // namespace BriskoServer
