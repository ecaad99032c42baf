// The queue with its bots, private rooms, mode rooms, readiness, leaving and chat.

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <random>

#include "core/GameImpl.h"
#include "server/core/Log.h"
#include "server/core/Names.h"
#include "server/core/Printable.h"

namespace BriskoServer {

namespace {
// Checked in HandleCreateRoom alone, in bytes: 32 pass, 33 are refused. A longer password sent
// with a join is hashed and compared like any other guess.
constexpr size_t kMaxPasswordBytes = 32;
// Both chat limits apply. A UTF-8 code point takes at most four bytes, so 60 of them fit exactly
// into the 240 bytes below.
constexpr size_t kMaxChatCodePoints = 60;
constexpr size_t kMaxChatBytes = 240;
// Counts members already seated: the tenth player may still join, the eleventh is told the room is
// full.
constexpr size_t kPrivateRoomSize = 10;
// Private rooms have six digits, queue and mode rooms seven, as they always had.
constexpr uint32_t kPrivateRoomFirst = 100'000;
constexpr uint32_t kPrivateRoomLast = 999'999;
// Starts right after the last private number, so a room number drawn from one range cannot fall
// into the other.
constexpr uint32_t kMatchRoomFirst = 1'000'000;
constexpr uint32_t kMatchRoomLast = 9'999'999;

// 64 bits from the machine's random source: the game's own generator is seeded, and what it draws can
// be worked back from the deals a player sees.
uint64_t UnpredictableBits() {
  uint64_t bits = 0;
  // RAND_bytes returns 1 on success. On failure the bits come from two 32-bit draws of the
  // system's random device, the first shifted into the upper half.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&bits), sizeof(bits)) == 1) return bits;
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// Gives 32 bytes whatever the length of the text, which lets OpensPrivateRoom compare a guess of
// any length over a fixed size.
std::array<unsigned char, 32> Digest(const std::string& text) {
  std::array<unsigned char, 32> d{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d.data());
  return d;
}

const char* const kBotNames[] = {"小鹿", "阿星", "糖糖", "大熊", "木木", "橙子", "小七", "阿飞",
                                 "豆豆", "米粒", "Kiki", "Leo",  "Momo", "Nana", "Toby", "阿柒"};
}  // namespace

// --- queue ---

void Game::Impl::BroadcastQueueState() {
  quarn::PBQueueStateNotify n;
  n.set_maxcount(options.queueRoomSize);
  // Seated bots count too: one human and two bots are shown as 3.
  n.set_nowcount(static_cast<int32_t>(queue.size()));
  SendToMembers(queue, n, kNoRoom);
}

// Answers first and queues afterwards, so the client has its acknowledgement before the queue
// notices. The last step may already start a match, after which the player is no longer queued but
// in a room.
void Game::Impl::HandleAddQueue(Session& s) {
  Online* o = FindOnline(s.uid);
  quarn::PBAddQueueACK ack;
  RollDay(o->record, DayOf(clock.UnixSeconds()));
  ResultCode code = ResultCode::kOk;
  if (o->room != 0) {
    code = ResultCode::kAlreadyInRoom;
  } else if (o->queued) {
    code = ResultCode::kAlreadyQueued;
  } else if (o->record.vigor <= 0) {
    code = ResultCode::kNoVigor;
  }
  ack.set_ret(ToWire(code));
  SendFrame(s.id, ack, kNoRoom);
  if (code != ResultCode::kOk) return;
  // Entering the queue is also how a player who skipped the tutorial carries on.
  if (o->record.finishGuide == 0) {
    o->record.finishGuide = 1;
    SaveUser(o->record);
    SyncUser(s.uid);
  }
  // Must be worked out before the player is added, who would otherwise count as a human already
  // waiting. Only the first human sets the bot timer; later ones do not push the bots back.
  bool firstHuman = std::none_of(queue.begin(), queue.end(), [](const Member& m) { return !m.bot; });
  o->queued = true;
  queue.push_back({s.uid, false, o->record.name, o->record.headUrl, PlayerState::kPlaying, s.id});
  if (firstHuman) nextBotMs = clock.MonotonicMs() + options.botWaitMs;
  BroadcastQueueState();
  FormQueueRooms();
}

// Answers with success even when the player is not queued, which makes a repeated request
// harmless. Bots left behind without a human are cleared by the next FillQueue.
void Game::Impl::HandleDelQueue(Session& s) {
  Online* o = FindOnline(s.uid);
  quarn::PBDelQueueACK ack;
  ack.set_ret(0);
  SendFrame(s.id, ack, kNoRoom);
  if (!o->queued) return;
  o->queued = false;
  std::erase_if(queue, [&](const Member& m) { return m.uid == s.uid; });
  BroadcastQueueState();
}

// Names go round the list of 16, with a number added from the second round on. Cursor 3 gives the
// fourth name as it is, cursor 16 the first name with "2" (16 / 16 + 1), and cursor 143 the last
// name with "9"; then it starts again at 0.
Member Game::Impl::MakeBotMember() {
  Member m;
  m.uid = nextBotUid++;
  m.bot = true;
  size_t count = sizeof(kBotNames) / sizeof(kBotNames[0]);
  m.name = kBotNames[botNameCursor % count];
  if (botNameCursor >= count) m.name += std::to_string(botNameCursor / count + 1);
  botNameCursor = (botNameCursor + 1) % (count * 9);
  m.state = PlayerState::kPlaying;
  return m;
}

// Bots sit down one at a time once a human has waited a while, so a lone player gets a full room.
void Game::Impl::FillQueue(int64_t nowMs) {
  bool anyHuman = std::any_of(queue.begin(), queue.end(), [](const Member& m) { return !m.bot; });
  if (!anyHuman) {
    queue.clear();  // bots never wait alone
    return;
  }
  // At most one bot sits down per call. The next time is counted from now, so a late call does not
  // bring several bots at once.
  if (nowMs < nextBotMs) return;
  queue.push_back(MakeBotMember());
  nextBotMs = nowMs + rng.Range(options.botJoinMinMs, options.botJoinMaxMs);
  BroadcastQueueState();
  FormQueueRooms();
}

// Seats players in order of arrival, one full room per turn of the loop. With a room size of 4 and
// 9 in the queue, two rooms start and the ninth member stays queued if human.
void Game::Impl::FormQueueRooms() {
  auto size = static_cast<size_t>(options.queueRoomSize);
  while (queue.size() >= size) {
    // Copied out before the erase, because the queue is changed and announced again while this
    // room is still being set up.
    std::vector<Member> seated(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(size));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(size));
    Room& room = CreateRoom(RoomType::kMatch, NewMatchRoomId());
    int64_t now = clock.UnixSeconds();
    for (Member& m : seated) {
      if (!m.bot) {
        Online* o = FindOnline(m.uid);
        // A human without an online entry gets no seat, and the match starts with one player
        // fewer.
        if (o == nullptr) continue;
        // The flag, the room number and the queue itself have to change together: the other
        // handlers decide by queued and room alone whether a player is free.
        o->queued = false;
        o->room = room.id;
        SpendVigor(o->record, now);
        SaveUser(o->record);
        // The menu shows vigor from the profile; a player who leaves early gets no end-of-match sync.
        SyncUser(m.uid);
      }
      room.members.push_back(m);
    }
    // Left over with no human among them, bots would only wait for each other, so they go before
    // the new count is announced.
    if (!queue.empty() && std::none_of(queue.begin(), queue.end(), [](const Member& m) { return !m.bot; })) {
      queue.clear();
    }
    BroadcastQueueState();
    // StartMatch needs the complete member list, since it sizes the pile and makes the seats from
    // it. HostRoom comes last, once the match exists and its opening notices are out.
    StartMatch(room, SetupFor(RoomType::kMatch, false));
    HostRoom(room);
  }
}

// --- rooms ---

Room& Game::Impl::CreateRoom(RoomType type, uint32_t id) {
  // The id must be unused, as an existing room under it would be replaced. The room lives on the
  // heap, so the returned reference stays valid while the table grows, until the room is erased.
  auto room = std::make_unique<Room>();
  room->id = id;
  room->type = type;
  room->rng = rng.Fork();
  Room& ref = *room;
  rooms[id] = std::move(room);
  return ref;
}

// Draws again until a number is free, so the range must have one left. Both ends are included: for
// private rooms hi - lo + 1 is 900,000, and a remainder of 0 gives 100,000, one of 899,999 gives
// 999,999.
uint32_t Game::Impl::UnusedRoomNumber(uint32_t lo, uint32_t hi) {
  for (;;) {
    uint32_t id = options.roomNumbering == RoomNumbering::kFromSeed
                      ? static_cast<uint32_t>(rng.Range(static_cast<int32_t>(lo), static_cast<int32_t>(hi)))
                      : lo + static_cast<uint32_t>(UnpredictableBits() % (hi - lo + 1));
    if (rooms.count(id) == 0) return id;
  }
}

uint32_t Game::Impl::NewPrivateRoomId() {
  return UnusedRoomNumber(kPrivateRoomFirst, kPrivateRoomLast);
}

uint32_t Game::Impl::NewMatchRoomId() {
  // Seeded numbering counts up here instead of drawing, so it takes nothing from the generator and
  // does not look at the room table.
  if (options.roomNumbering == RoomNumbering::kFromSeed) return nextRoomId++;
  return UnusedRoomNumber(kMatchRoomFirst, kMatchRoomLast);
}

// --- guessing ---

namespace {
// The prefixes keep accounts and addresses apart, as both are counted in the same wrongJoins
// table.
std::string AccountKey(uint32_t uid) {
  return "uid " + std::to_string(uid);
}
std::string AddressKey(const std::string& address) {
  return "address " + address;
}
}  // namespace

// The longer of the two waits holds, so neither a new account at the same address nor a new
// address for the same account shortens it. Sessions without a known address are judged by account
// alone; otherwise they would all share one key.
int64_t Game::Impl::JoinWaitMs(const Session& s, int64_t nowMs) const {
  int64_t wait = wrongJoins.WaitMs(AccountKey(s.uid), nowMs);
  if (!s.address.empty()) wait = std::max(wait, wrongJoins.WaitMs(AddressKey(s.address), nowMs));
  return wait;
}

// Counts the failure under both keys. A wait of 0 means that neither has reached its limit yet.
// Once one has, HandleJoinRoom turns the session away before it gets here, which is what keeps the
// log to one line.
void Game::Impl::NoteWrongJoin(const Session& s, int64_t nowMs) {
  int64_t wait = wrongJoins.Note(AccountKey(s.uid), nowMs);
  if (!s.address.empty()) wait = std::max(wait, wrongJoins.Note(AddressKey(s.address), nowMs));
  if (wait == 0) return;
  // One line for a burst of guesses, not one per guess.
  LogWarning("uid " + std::to_string(s.uid) + (s.address.empty() ? "" : " from " + Printable(s.address)) +
             ": " + std::to_string(options.wrongJoinsPerMinute) +
             " wrong room numbers or passwords within a minute; its joins wait " +
             std::to_string(wait / 1000) + " s");
}

quarn::PBRoomStateNotify Game::Impl::RoomStateOf(const Room& room) const {
  quarn::PBRoomStateNotify n;
  n.set_room_id(room.id);
  n.set_room_type(static_cast<int32_t>(room.type));
  for (const Member& m : room.members) {
    quarn::PBPlayerInfo* p = n.add_players();
    p->set_uid(m.uid);
    p->set_name(m.name);
    const MatchPlayer* mp = room.match ? room.match->Find(m.uid) : nullptr;
    auto last = room.lastRoundScores.find(m.uid);
    // The score comes from the match if there is one, even an ended one, then from the last round,
    // and is otherwise 0. The state comes from the match only while it has not ended; after that
    // the member's own readiness counts.
    p->set_score(mp ? mp->score : last != room.lastRoundScores.end() ? last->second : 0);
    p->set_state(static_cast<int32_t>(mp && !room.match->Ended() ? mp->state : m.state));
    if (!m.headUrl.empty()) p->set_wx_headurl(m.headUrl);
  }
  return n;
}

void Game::Impl::SendRoomState(Room& room) {
  SendToRoom(room, RoomStateOf(room));
}

// Each human gets a separate message with their own record, and does so only while a match is
// running. A seat kept for a dropped player has session 0 and is passed over.
void Game::Impl::SendOwnRecords(Room& room) {
  if (!room.match || !room.match->Started() || room.match->Ended()) return;
  int64_t now = clock.UnixSeconds();
  for (const Member& m : room.members) {
    if (m.bot) continue;
    const MatchPlayer* mp = room.match->Find(m.uid);
    if (mp == nullptr || m.session == 0) continue;
    quarn::PBUserStateNotify own;
    own.set_room_id(room.id);
    room.match->FillInfo(*mp, now, true, *own.mutable_info());
    SendFrame(m.session, own, room.id);
  }
}

void Game::Impl::HandleCreateRoom(Session& s, const quarn::PBCreateRoomREQ& req) {
  Online* o = FindOnline(s.uid);
  quarn::PBCreateRoomACK ack;
  ResultCode code = ResultCode::kOk;
  if (o->room != 0) {
    code = ResultCode::kAlreadyInRoom;
  } else if (o->queued) {
    code = ResultCode::kAlreadyQueued;
  } else if (req.password().size() > kMaxPasswordBytes) {
    code = ResultCode::kInvalidRequest;
  }
  if (code != ResultCode::kOk) {
    ack.set_ret(ToWire(code));
    SendFrame(s.id, ack, kNoRoom);
    return;
  }
  Room& room = CreateRoom(RoomType::kCustom, NewPrivateRoomId());
  // Without a password the room opens to whoever knows its number. With one, only the digest is
  // kept.
  if (!req.password().empty()) {
    room.hasPassword = true;
    room.passwordDigest = Digest(req.password());
  }
  room.members.push_back({s.uid, false, o->record.name, o->record.headUrl, PlayerState::kNotReady, s.id});
  o->room = room.id;
  ack.set_ret(0);
  ack.set_room_id(room.id);
  // The answer goes out before the room state, so the client knows the number of its room when the
  // first state for it arrives.
  SendFrame(s.id, ack, kNoRoom);
  LogInfo("uid " + std::to_string(s.uid) + " created room " + std::to_string(room.id));
  SendRoomState(room);
}

// The digests are of equal length, so the comparison takes the same time for any guess.
bool Game::Impl::OpensPrivateRoom(const Room* room, const std::string& password) const {
  // A missing room and a queue or mode room are refused alike, so only private rooms can be joined
  // by number. If the room has no password, whatever the player typed is ignored.
  return room != nullptr && room->type == RoomType::kCustom &&
         (!room->hasPassword ||
          CRYPTO_memcmp(Digest(password).data(), room->passwordDigest.data(), room->passwordDigest.size()) == 0);
}

void Game::Impl::HandleJoinRoom(Session& s, const quarn::PBJoinRoomREQ& req) {
  Online* o = FindOnline(s.uid);
  quarn::PBJoinRoomACK ack;
  auto it = rooms.find(req.room_id());
  // One reading of the clock serves both the check of the wait and the note of a wrong guess.
  const int64_t nowMs = clock.MonotonicMs();
  ResultCode code = ResultCode::kOk;
  if (o->room != 0) {
    code = ResultCode::kAlreadyInRoom;
  } else if (o->queued) {
    code = ResultCode::kAlreadyQueued;
  } else if (JoinWaitMs(s, nowMs) > 0) {
    // Not even looked at: while it waits, a guesser learns nothing, a right guess included.
    code = ResultCode::kTooManyRequests;
  } else if (!OpensPrivateRoom(it == rooms.end() ? nullptr : it->second.get(), req.password())) {
    // One answer for both, so the answers tell nobody which numbers are open rooms.
    code = ResultCode::kNoRoomOrWrongPassword;
    NoteWrongJoin(s, nowMs);
  } else if (it->second->members.size() >= kPrivateRoomSize) {
    // Full or already playing is told only to those who passed the password check, and does not
    // count as a wrong guess.
    code = ResultCode::kRoomFull;
  } else if (it->second->match && !it->second->match->Ended()) {
    code = ResultCode::kMatchStarted;
  }
  ack.set_ret(ToWire(code));
  if (code != ResultCode::kOk) {
    SendFrame(s.id, ack, kNoRoom);
    return;
  }
  // The iterator is valid here: a number without a room was refused by OpensPrivateRoom above.
  Room& room = *it->second;
  room.members.push_back({s.uid, false, o->record.name, o->record.headUrl, PlayerState::kNotReady, s.id});
  o->room = room.id;
  ack.set_room_id(room.id);
  SendFrame(s.id, ack, kNoRoom);
  SendRoomState(room);
}

// Takes a player out of a room; a running match goes on with that player out.
void Game::Impl::RemoveMember(Room& room, uint32_t uid) {
  // A room run by a strand is not touched from the lobby; the leaving is passed on instead.
  if (HostedElsewhere(room)) return LeaveHostedRoom(room, uid);
  if (room.match && room.match->Started() && !room.match->Ended()) {
    Outbox out;
    // Comes before the member is erased, because Deliver goes through the member list and the one
    // leaving should still get these notices.
    room.match->MarkOut(uid, clock.UnixSeconds(), out);
    Deliver(room, out);
  }
  std::erase_if(room.members, [uid](const Member& m) { return m.uid == uid; });
  // On its room strand the lobby has done this already.
  if (room.strand < 0) {
    // The number is compared because the player may be in another room by now, which must not be
    // cleared.
    if (Online* o = FindOnline(uid); o != nullptr && o->room == room.id) o->room = 0;
  }
  quarn::PBLeaveRoomNotify n;
  n.set_room_id(room.id);
  n.set_uid(uid);
  SendToRoom(room, n);
  bool humans = std::any_of(room.members.begin(), room.members.end(), [](const Member& m) { return !m.bot; });
  // With no humans left there is nobody to tell. The callers follow up with FinishIfEnded, which
  // dissolves such a room in the lobby.
  if (!humans) return;
  SendRoomState(room);
  SendOwnRecords(room);
  // The one who was not ready may be the one who left; the others have no way left to start.
  StartRoundIfReady(room);
}

void Game::Impl::HandleLeaveRoom(Session& s, const quarn::PBLeaveRoomREQ& req) {
  Online* o = FindOnline(s.uid);
  quarn::PBLeaveRoomACK ack;
  // The room number is optional in the request; if given, it must be the player's current room, so
  // a late request for an earlier room does not take them out of this one.
  if (o->room == 0 || (req.has_room_id() && req.room_id() != o->room)) {
    ack.set_ret(ToWire(ResultCode::kNotInRoom));
    SendFrame(s.id, ack, kNoRoom);
    return;
  }
  // Kept in a local because RemoveMember may set the player's room to 0, and FinishIfEnded still
  // needs the number. That call comes last, as it may dissolve the room.
  uint32_t roomId = o->room;
  RemoveMember(*rooms.at(roomId), s.uid);
  ack.set_ret(0);
  SendFrame(s.id, ack, kNoRoom);
  FinishIfEnded(roomId);
}

void Game::Impl::HandlePlayerState(Session& s, const quarn::PBPlayerStateREQ& req) {
  Online* o = FindOnline(s.uid);
  quarn::PBPlayerStateACK ack;
  ResultCode code = ResultCode::kOk;
  // Any number from the wire can land here; the check below lets just the two readiness states
  // through before it is stored.
  auto state = static_cast<PlayerState>(req.state());
  Room* room = o->room != 0 ? rooms.at(o->room).get() : nullptr;
  if (room == nullptr || (req.has_room_id() && req.room_id() != o->room)) {
    code = ResultCode::kNotInRoom;
  } else if (state != PlayerState::kNotReady && state != PlayerState::kReady) {
    code = ResultCode::kInvalidRequest;
  } else if (room->strand >= 0 || (room->match && !room->match->Ended())) {
    // The strand is tested first, so the lobby does not look at a match that a room strand is
    // running.
    code = ResultCode::kMatchStarted;
  }
  ack.set_ret(ToWire(code));
  SendFrame(s.id, ack, kNoRoom);
  if (code != ResultCode::kOk) return;
  for (Member& m : room->members) {
    if (m.uid == s.uid) m.state = state;
  }
  SendRoomState(*room);
  StartRoundIfReady(*room);
}

// A private room starts once at least two players are in and every one of them is ready.
void Game::Impl::StartRoundIfReady(Room& room) {
  // Private rooms alone start this way. A lone ready player is not enough, and after a round
  // FinishIfEnded sets everyone back to not ready, so each round needs everyone's consent again.
  if (room.type != RoomType::kCustom || (room.match && !room.match->Ended())) return;
  bool allReady =
      room.members.size() >= 2 && std::all_of(room.members.begin(), room.members.end(),
                                              [](const Member& m) { return m.state == PlayerState::kReady; });
  if (allReady) StartMatch(room, SetupFor(RoomType::kCustom, false));
}

// Solo (kNone), tutorial and hell rooms: the server seats the player at once; there is no answer.
void Game::Impl::HandleModeRoom(Session& s, RoomType type) {
  Online* o = FindOnline(s.uid);
  int64_t now = clock.UnixSeconds();
  RollDay(o->record, DayOf(now));
  // Stays null if the player may start. The tutorial costs no vigor, so it is open to a player who
  // has none left.
  const char* refusal = nullptr;
  if (o->room != 0 || o->queued) {
    refusal = "already in a room or the queue";
  } else if (type != RoomType::kGuide && o->record.vigor <= 0) {
    refusal = "no vigor left";
  } else if (type == RoomType::kHell && o->record.winScore < kGoldMedalScore) {
    refusal = "no gold medal today";
  }
  if (refusal != nullptr) {
    // These requests have no answer of their own: a fresh profile shows the player why.
    LogInfo("uid " + std::to_string(s.uid) + ": mode room refused: " + refusal);
    SyncUser(s.uid);
    return;
  }
  bool solo = type == RoomType::kNone;
  if (type != RoomType::kGuide) SpendVigor(o->record, now);
  // Playing another mode counts as having passed the tutorial, as entering the queue does. The
  // tutorial itself is marked in FinishIfEnded, if the player wins and stays.
  if (o->record.finishGuide == 0 && type != RoomType::kGuide) o->record.finishGuide = 1;
  SaveUser(o->record);
  if (type != RoomType::kGuide) SyncUser(s.uid);
  // Solo arrives as kNone but is run as a kMatch room, with the flag choosing the solo rules.
  ModeSetup setup = SetupFor(solo ? RoomType::kMatch : type, solo);
  Room& room = CreateRoom(setup.type, NewMatchRoomId());
  room.members.push_back({s.uid, false, o->record.name, o->record.headUrl, PlayerState::kPlaying, s.id});
  // The bots must be seated before StartMatch, which makes seats and drivers from the member list.
  // Hell adds three for a table of four, the tutorial one tutor.
  for (int32_t i = 0; i < setup.bots; ++i) room.members.push_back(MakeBotMember());
  o->room = room.id;
  StartMatch(room, setup);
  HostRoom(room);
}

// --- chat ---

void Game::Impl::HandleChat(Session& s, const quarn::PBSendMsgREQ& req) {
  Online* o = FindOnline(s.uid);
  quarn::PBSendMsgACK ack;
  // Filled in by IsCleanText, so the test against the limit has to come after that call in the
  // condition below. The byte limit comes before both and bounds the text that is scanned.
  size_t points = 0;
  ResultCode code = ResultCode::kOk;
  // Set by the last part of the condition, hence only for text that passed the other checks. This
  // stripped text is what the room sees, not the one received.
  std::string shown;
  if (o->room == 0) {
    code = ResultCode::kNotInRoom;
  } else if (req.msg().empty() || req.msg().size() > kMaxChatBytes || !IsCleanText(req.msg(), points) ||
             points > kMaxChatCodePoints || (shown = WithoutInvisible(req.msg())).empty()) {
    // A line of nothing but invisible characters is as empty as one of none.
    code = ResultCode::kBadChatText;
  }
  ack.set_ret(ToWire(code));
  SendFrame(s.id, ack, o->room != 0 ? o->room : kNoRoom);
  if (code != ResultCode::kOk) return;
  Room& room = *rooms.at(o->room);
  quarn::PBUserMsgNotify n;
  n.set_name(o->record.name);
  n.set_msg(shown);
  if (HostedElsewhere(room)) {
    // The notice is captured by copy, since the strand may run this after the handler has
    // returned.
    OnRoom(room, [this, n](Room& r) { SendToRoom(r, n); });
    return;
  }
  SendToRoom(room, n);
}

}  // namespace BriskoServer
