/*
 * Plays a fixed script of four sessions against a Game with a hand-driven clock, an in-memory
 * store and a seed, and boils everything the server sends down to one hash, so that runs can be
 * compared. HashingTransport stands in for the network: it hashes each frame, then decodes it to
 * keep each session's room, board and hand. The script reads those back to choose its next
 * request, so a change in the server's output can also change the input that follows.
 */
#include "server/core/Replay.h"

#include <map>

#include "protocol.pb.h"
#include "server/core/ClientBoard.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace BriskoServer {

namespace {

// Hashes what the server sends, and follows each player's pile the way a client would.
class HashingTransport final : public GameTransport {
 public:
  void Send(SessionId session, std::string frame) override {
    // The session goes in before the bytes, so the same frame sent to another player changes the
    // hash. Hashing comes before decoding, so a frame that cannot be decoded counts too.
    Mix(&session, sizeof(session));
    Mix(frame.data(), frame.size());
    ++_frames;
    std::optional<Envelope> e = DecodeServerFrame(frame);
    if (!e) return;
    Follow(session, *e);
  }
  void Close(SessionId session) override { Mix(&session, sizeof(session)); }
  ReplayResult Result() const { return {_hash, _frames, _ends}; }
  // A session without a board yet gets an empty one.
  ClientBoard& BoardOf(SessionId s) { return _boards[s]; }
  // Until a room has been announced to the session, its requests go out with room 1.
  uint32_t RoomOf(SessionId s) { return _rooms.count(s) ? _rooms[s] : 1; }
  const std::vector<std::pair<int32_t, int32_t>>& HandOf(SessionId s) { return _hands[s]; }

 private:
  // 64-bit FNV-1a: xor, then multiply, which makes the result depend on the order of the bytes.
  void Mix(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      _hash ^= bytes[i];
      _hash *= 0x100000001B3ULL;
    }
  }
  void Follow(SessionId s, const Envelope& e) {
    // Counts notices and not matches: a match whose end is sent to two sessions adds two.
    if (e.proto == "PBRoomEndNotify") ++_ends;
    if (e.proto == "PBCreateRoomACK") {
      quarn::PBCreateRoomACK m;
      m.ParsePartialFromString(e.payload);
      _rooms[s] = m.room_id();
    } else if (e.proto == "PBRoomStateNotify") {
      quarn::PBRoomStateNotify m;
      m.ParsePartialFromString(e.payload);
      _rooms[s] = m.room_id();
    } else if (e.proto == "PBLoginACK") {
      quarn::PBLoginACK m;
      m.ParsePartialFromString(e.payload);
      _uids[s] = m.info().uid();
    } else if (e.proto == "PBRoomStartNotify") {
      quarn::PBRoomStartNotify m;
      m.ParsePartialFromString(e.payload);
      _boards[s].Apply(m);
    } else if (e.proto == "PBRoomCardUpdateNotify") {
      quarn::PBRoomCardUpdateNotify m;
      m.ParsePartialFromString(e.payload);
      _boards[s].Apply(m);
    } else if (e.proto == "PBUserStateNotify") {
      quarn::PBUserStateNotify m;
      m.ParsePartialFromString(e.payload);
      // These notices also describe the other seats, and without this check their cards would
      // replace the session's own hand.
      if (m.info().uid() != _uids[s]) return;
      auto& hand = _hands[s];
      hand.clear();
      for (const auto& c : m.info().cards()) hand.emplace_back(c.id(), c.count());
    }
  }

  uint64_t _hash = 0xCBF29CE484222325ULL;
  uint64_t _frames = 0;
  uint64_t _ends = 0;
  std::map<SessionId, ClientBoard> _boards;
  std::map<SessionId, uint32_t> _rooms;
  std::map<SessionId, uint32_t> _uids;
  std::map<SessionId, std::vector<std::pair<int32_t, int32_t>>> _hands;
};

}  // namespace

ReplayResult Replay(uint64_t seed) {
  SetLogLevel(LogLevel::kSilent);
  // A fixed start, so times and days taken from this clock are the same in every run.
  ManualClock clock(1'798'000'000);
  std::string error;
  std::unique_ptr<Store> store = Store::Open(":memory:", error);
  if (!store) return {};
  HashingTransport t;
  GameOptions options;
  options.seed = seed;
  options.idleTimeoutSec = 0;
  options.roomNumbering = RoomNumbering::kFromSeed;
  // Declared after the clock, store and transport it is given, and so destroyed before them.
  Game game(options, clock, *store, t);
  auto send = [&](SessionId s, const google::protobuf::Message& m) {
    game.OnFrame(s, EncodeClientFrame(m, t.RoomOf(s)));
  };

  for (SessionId s = 1; s <= 4; ++s) {
    game.OnOpen(s);
    quarn::PBLoginREQ login;
    login.set_user_name("player" + std::to_string(s));
    login.set_sdk_user_name("");
    send(s, login);
  }
  // Players 1 and 2 in a private room with a password; a wrong guess first.
  quarn::PBCreateRoomREQ create;
  create.set_password("pw");
  send(1, create);
  quarn::PBJoinRoomREQ join;
  // Counts on the room's number having come back through Send before OnFrame returned; otherwise
  // this would still be 1.
  join.set_room_id(t.RoomOf(1));
  join.set_password("nope");
  send(2, join);
  join.set_password("pw");
  send(2, join);
  quarn::PBPlayerStateREQ ready;
  ready.set_state(2);
  for (SessionId s : {SessionId{1}, SessionId{2}}) {
    ready.set_room_id(t.RoomOf(s));
    send(s, ready);
  }
  // Player 3 waits in the queue for bots; player 4 plays the tutorial.
  send(3, quarn::PBAddQueueREQ());
  send(4, quarn::PBGuideRoomREQ());
  // The length is given because the text begins with a zero byte, which would otherwise end it at
  // once.
  game.OnFrame(4, std::string("\x00\x02zz", 4));  // one malformed frame, dropped

  // Four minutes of play in steps of 100 ms: each player takes the free card with the lowest identity
  // that fits its hand on its turn, every 700 ms, and tries an item now and then.
  for (int step = 0; step < 2400; ++step) {
    clock.Advance(100);
    game.Tick();
    for (SessionId s = 1; s <= 4; ++s) {
      // Staggers the players: player 1 acts when step % 7 is 5, player 2 at 3, player 3 at 1 and
      // player 4 at 6.
      if ((step + static_cast<int>(s) * 2) % 7 != 0) continue;
      std::vector<FreeCard> free = t.BoardOf(s).FreeCards();
      int32_t held = 0;
      for (const auto& [kind, count] : t.HandOf(s)) held += count;
      for (const FreeCard& c : free) {
        bool clears = false;
        // Two of the kind already held means this card completes three.
        for (const auto& [kind, count] : t.HandOf(s)) clears = clears || (kind == c.kind && count == 2);
        // With six cards held, only a card that completes three is taken, so a seventh never just
        // fills the hand.
        if (!clears && held >= 6 && s != 2) continue;  // player 2 is careless and will go out
        quarn::PBPickCardREQ pick;
        pick.set_x(c.x);
        pick.set_y(c.y);
        pick.set_index(c.index);
        send(s, pick);
        break;
      }
      if (step % 35 == 0) {
        quarn::PBUseItemREQ use;
        use.set_item_id(1 + (step / 35) % 19);
        send(s, use);
      }
    }
    if (step == 50) {
      quarn::PBSendMsgREQ chat;
      chat.set_msg("加油!");
      send(1, chat);
    }
    // About 90 seconds in, player 2 drops. The transport keeps its board and hand, so the loop may
    // go on sending picks for the closed session.
    if (step == 900) game.OnClose(2);
  }
  // One last request, whose answer still enters the hash before the result is taken.
  send(1, quarn::PBGetVigorREQ());
  return t.Result();
}

}  // namespace BriskoServer
