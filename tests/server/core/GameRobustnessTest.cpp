// Random and hostile input from many connections at once: the game must neither crash nor send
// anything that is not a well-formed envelope (run it under the sanitizers too).

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "protocol.pb.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Rng.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace BriskoServer {
namespace {

// Decodes each frame the game sends and fails the test on one that does not parse. A failed
// ASSERT_TRUE returns from Send only, so the run goes on and that frame is not counted. Close just
// records the id; because closed is a set, closing a session twice still counts as 1.
class CheckingTransport final : public GameTransport {
 public:
  void Send(SessionId session, std::string frame) override {
    std::optional<Envelope> e = DecodeServerFrame(frame);
    ASSERT_TRUE(e) << "unparsable frame to session " << session;
    ++frames;
    // Counts notices, not matches: a start sent to three sessions adds three.
    starts += e->proto == "PBRoomStartNotify" ? 1 : 0;
  }
  void Close(SessionId session) override { closed.insert(session); }
  uint64_t frames = 0;
  std::set<SessionId> closed;
  uint64_t starts = 0;
};

std::string RandomBytes(Rng& rng, int32_t maxLen) {
  std::string s(static_cast<size_t>(rng.Range(0, maxLen)), '\0');
  for (char& c : s) c = static_cast<char>(rng.Range(0, 255));
  return s;
}

// A request of a random type with random field values.
std::string RandomRequest(Rng& rng, uint32_t room) {
  switch (rng.Range(0, 16)) {
    case 0: {
      quarn::PBLoginREQ m;
      // The pool has at most seven names for twelve sessions, so several connections keep logging
      // in to the same account. The other names are raw bytes that need not be valid text.
      m.set_user_name(rng.Chance(80) ? "u" + std::to_string(rng.Range(0, 6)) : RandomBytes(rng, 40));
      return EncodeClientFrame(m, 1);
    }
    case 1: {
      quarn::PBPickCardREQ m;
      m.set_x(rng.Range(-2, 20));
      m.set_y(rng.Range(-2, 20));
      m.set_index(rng.Range(-5, 130));
      return EncodeClientFrame(m, room);
    }
    case 2: {
      quarn::PBUseItemREQ m;
      m.set_item_id(rng.Range(-3, 25));
      return EncodeClientFrame(m, room);
    }
    case 3: {
      quarn::PBJoinRoomREQ m;
      // The caller's room is used only when the draw is 0; otherwise the id is an arbitrary 32-bit
      // number that will hardly ever name a real room.
      m.set_room_id(static_cast<uint32_t>(rng.Range(0, 3)) == 0 ? room : static_cast<uint32_t>(rng.Next()));
      m.set_password(RandomBytes(rng, 40));
      return EncodeClientFrame(m, room);
    }
    case 4:
      return EncodeClientFrame(quarn::PBCreateRoomREQ(), room);
    case 5: {
      quarn::PBPlayerStateREQ m;
      m.set_room_id(room);
      m.set_state(rng.Range(-1, 5));
      return EncodeClientFrame(m, room);
    }
    case 6:
      return EncodeClientFrame(quarn::PBAddQueueREQ(), room);
    case 7:
      return EncodeClientFrame(quarn::PBDelQueueREQ(), room);
    case 8: {
      quarn::PBLeaveRoomREQ m;
      m.set_room_id(rng.Chance(50) ? room : static_cast<uint32_t>(rng.Next()));
      return EncodeClientFrame(m, room);
    }
    case 9: {
      quarn::PBSendMsgREQ m;
      m.set_msg(RandomBytes(rng, 80));
      return EncodeClientFrame(m, room);
    }
    case 10:
      return EncodeClientFrame(quarn::PBGuideRoomREQ(), room);
    case 11:
      return EncodeClientFrame(quarn::PBSoloRoomREQ(), room);
    case 12:
      return EncodeClientFrame(quarn::PBGetVigorREQ(), 1);
    case 13:
      return EncodeClientFrame(quarn::PBTryHellModeREQ(), room);
    case 14: {
      quarn::PBSetUserWxInfoREQ m;
      m.set_wx_province(RandomBytes(rng, 60));
      m.set_wx_head_url(rng.Chance(50) ? "https://x/" + RandomBytes(rng, 20) : RandomBytes(rng, 40));
      return EncodeClientFrame(m, 1);
    }
    case 15:
      return EncodeClientFrame(quarn::PBGetUserInfoREQ(), 1);
    default: {
      // A well-formed envelope whose payload is noise, or noise altogether.
      quarn::PBMessage e;
      e.set_proto(rng.Chance(50) ? "PBPickCardREQ" : RandomBytes(rng, 12));
      e.set_payload(RandomBytes(rng, 30));
      std::string body;
      // Partial serialization skips the check for required fields, so an envelope without a server
      // id can still be written.
      e.SerializePartialToString(&body);
      // A frame is a two-byte length, high byte first, then the body. The high byte can be fixed
      // at zero because the name and payload here are far below 256 bytes together. The explicit
      // length 1 keeps the NUL, which a plain literal would lose. Without the prefix, the first
      // two body bytes are read as the length.
      std::string frame =
          rng.Chance(50) ? std::string("\x00", 1) + static_cast<char>(body.size()) + body : body;
      return rng.Chance(70) ? frame : RandomBytes(rng, 64);
    }
  }
}

TEST(GameRobustness, RandomInputFromManyConnectionsNeverBreaksTheGame) {
  SetLogLevel(LogLevel::kSilent);
  ManualClock clock;
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store);
  CheckingTransport transport;
  GameOptions options;
  // Small rooms let random queue requests from twelve sessions fill one and start a match.
  options.queueRoomSize = 3;
  // With default options the fifth bad frame closes a connection, as the next test shows. The
  // raised limits keep the noise flowing for the whole run.
  options.malformedLimit = 1000;
  options.floodDropLimit = 1000;
  Game game(options, clock, *store, transport);
  // The fixed seed repeats the same request sequence on each run, so a failure can be reproduced.
  Rng rng(99);
  constexpr SessionId kSessions = 12;
  for (SessionId s = 1; s <= kSessions; ++s) game.OnOpen(s);
  for (int i = 0; i < 20000; ++i) {
    SessionId s = static_cast<SessionId>(rng.Range(1, static_cast<int32_t>(kSessions)));
    // About a third of the frames carry 1, the number the login requests also use; the rest carry
    // a six-digit room number.
    uint32_t room = static_cast<uint32_t>(rng.Range(1, 3) == 1 ? 1 : 100000 + rng.Range(0, 899999));
    game.OnFrame(s, RandomRequest(rng, room));
    if (i % 50 == 0) {
      clock.Advance(rng.Range(0, 3000));
      game.Tick();
    }
    // The same id is closed and opened at once, so a new connection must cope with whatever its
    // predecessor left in rooms or queue.
    if (rng.Chance(1)) {
      game.OnClose(s);
      game.OnOpen(s);
    }
  }
  // No more input: the clock moves on by 2000 steps of 500, so running matches must finish or time
  // out on ticks alone.
  for (int i = 0; i < 2000; ++i) {
    clock.Advance(500);
    game.Tick();
  }
  EXPECT_GT(transport.frames, 1000u);
  EXPECT_GT(transport.starts, 0u);  // the noise reached real matches
  GameStats stats = game.Stats();
  EXPECT_LE(stats.players, kSessions);
  // Once everyone has gone, nothing is left behind: no player, no queue place, no room.
  for (SessionId s = 1; s <= kSessions; ++s) game.OnClose(s);
  game.Tick();
  stats = game.Stats();
  EXPECT_EQ(stats.sessions, 0u);
  EXPECT_EQ(stats.players, 0u);
  EXPECT_EQ(stats.queued, 0u);
  EXPECT_EQ(stats.rooms, 0u);
}

// Bad frames of either kind, a broken envelope or an envelope whose payload does not parse, are
// dropped; the fifth closes the connection.
TEST(GameRobustness, FiveBadFramesOfEitherKindCloseTheConnection) {
  SetLogLevel(LogLevel::kSilent);
  ManualClock clock;
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store);
  CheckingTransport transport;
  Game game(GameOptions{}, clock, *store, transport);
  // This envelope itself is well formed and names a known message; only its payload is broken.
  // That takes it past the envelope check to the payload parser. The other case has a correct
  // length, 3, and fails at the envelope.
  quarn::PBMessage envelope;
  envelope.set_proto("PBLoginREQ");
  envelope.set_server_id(1);
  envelope.set_payload("\xff\xff");  // wire type 7 does not exist
  std::string body = envelope.SerializePartialAsString();
  const struct {
    const char* name;
    std::string frame;
  } cases[] = {
      {"broken envelope", std::string("\x00\x03\xff\xff\xff", 5)},
      {"payload that does not parse", std::string("\x00", 1) + static_cast<char>(body.size()) + body},
  };
  SessionId id = 0;
  for (const auto& c : cases) {
    // A new session id for each case starts its count of bad frames from zero.
    game.OnOpen(++id);
    for (int i = 0; i < 4; ++i) game.OnFrame(id, c.frame);
    EXPECT_EQ(transport.closed.count(id), 0u) << c.name;
    game.OnFrame(id, c.frame);
    EXPECT_EQ(transport.closed.count(id), 1u) << c.name;
  }
}

}  // namespace
}  // namespace BriskoServer
