// A player whose connection drops mid-match keeps the seat for a grace period: the match goes on as if
// the player were idle, the others see nothing happen, and a login of the account within the period
// brings the player back into the match as it stands. The game runs in this process on a manual clock.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "protocol.pb.h"
#include "server/core/ClientBoard.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace BriskoServer {
namespace {

constexpr int32_t kGraceSec = 30;

class RecordingTransport final : public GameTransport {
 public:
  void Send(SessionId session, std::string frame) override {
    if (std::optional<Envelope> e = DecodeServerFrame(frame)) frames[session].push_back(*e);
  }
  void Close(SessionId session) override { closed.insert(session); }
  std::map<SessionId, std::vector<Envelope>> frames;
  std::set<SessionId> closed;
};

template <typename T>
std::optional<T> Parse(const Envelope& e) {
  T m;
  if (e.proto != T::descriptor()->name() || !m.ParsePartialFromString(e.payload)) return std::nullopt;
  return m;
}

// Two friends, 阿甲 and 阿乙, in a private room whose match has begun, with a card in 阿乙's hand.
class Table {
 public:
  Table() {
    SetLogLevel(LogLevel::kSilent);
    std::string error;
    store = Store::Open(":memory:", error);
    EXPECT_TRUE(store) << error;
    GameOptions options;
    options.rejoinGraceSec = kGraceSec;
    game = std::make_unique<Game>(options, clock, *store, transport);
    a = LogIn("阿甲");
    b = LogIn("阿乙");
    Send(a, quarn::PBCreateRoomREQ());
    room = Last<quarn::PBCreateRoomACK>(a)->room_id();
    quarn::PBJoinRoomREQ join;
    join.set_room_id(room);
    Send(b, join);
    quarn::PBPlayerStateREQ ready;
    ready.set_room_id(room);
    ready.set_state(2);
    Send(a, ready);
    Send(b, ready);
    Pass(4);  // the start countdown
    EXPECT_EQ(Pick(b), 0);
    Pass(1);
  }

  SessionId LogIn(const std::string& name) {
    game->OnOpen(++_last);
    quarn::PBLoginREQ login;
    login.set_user_name(name);
    Send(_last, login);
    return _last;
  }
  template <typename T>
  void Send(SessionId s, const T& message) {
    game->OnFrame(s, EncodeClientFrame(message, room == 0 ? 1 : room));
  }
  void Pass(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000);
      game->Tick();
    }
  }
  template <typename T>
  std::optional<T> Last(SessionId s) {
    const std::vector<Envelope>& got = transport.frames[s];
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (std::optional<T> m = Parse<T>(*it)) return m;
    return std::nullopt;
  }
  // The pile as the session has learned it from its notices.
  ClientBoard BoardOf(SessionId s) {
    ClientBoard board;
    for (const Envelope& e : transport.frames[s]) {
      if (auto start = Parse<quarn::PBRoomStartNotify>(e)) board.Apply(*start);
      if (auto update = Parse<quarn::PBRoomCardUpdateNotify>(e)) board.Apply(*update);
    }
    return board;
  }
  // Picks the free card with the lowest identity; the answer's code.
  int32_t Pick(SessionId s) {
    std::vector<FreeCard> free = BoardOf(s).FreeCards();
    if (free.empty()) return -1;
    quarn::PBPickCardREQ pick;
    pick.set_x(free.front().x);
    pick.set_y(free.front().y);
    pick.set_index(free.front().index);
    Send(s, pick);
    return Last<quarn::PBPickCardACK>(s).value_or(quarn::PBPickCardACK()).ret();
  }
  // The last full record the session got of its own player.
  quarn::PBPlayerInfo OwnRecord(SessionId s, uint32_t uid) {
    const std::vector<Envelope>& got = transport.frames[s];
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (auto n = Parse<quarn::PBUserStateNotify>(*it); n && n->info().uid() == uid) return n->info();
    return {};
  }
  uint32_t UidOf(SessionId s) {
    return transport.frames[s].empty() ? 0
                                       : Parse<quarn::PBLoginACK>(transport.frames[s].front())->info().uid();
  }
  bool SawLeave(SessionId s, uint32_t uid) {
    for (const Envelope& e : transport.frames[s])
      if (auto n = Parse<quarn::PBLeaveRoomNotify>(e); n && n->uid() == uid) return true;
    return false;
  }
  // Names of the messages the session got after its login answer.
  std::vector<std::string> AfterLogin(SessionId s) {
    std::vector<std::string> names;
    for (const Envelope& e : transport.frames[s])
      if (e.proto != "PBLoginACK") names.push_back(e.proto);
    return names;
  }

  ManualClock clock;
  std::unique_ptr<Store> store;
  RecordingTransport transport;
  std::unique_ptr<Game> game;
  SessionId a = 0;
  SessionId b = 0;
  uint32_t room = 0;

 private:
  SessionId _last = 0;
};

struct GraceCase {
  const char* name;
  int awaySec;         // from the drop to the login that comes back
  bool matchEndsAway;  // the other player leaves meanwhile, which ends the match
  bool droppedTwice;   // back 5 s after the drop, dropped again 15 s later
  bool back;           // the login finds the match
};

class RejoinGrace : public ::testing::TestWithParam<GraceCase> {};

TEST_P(RejoinGrace, ASeatWaitsForItsPlayerOnlyWhileTheGraceLastsAndTheMatchRuns) {
  const GraceCase& c = GetParam();
  Table t;
  const uint32_t uidA = t.UidOf(t.a);
  const uint32_t uidB = t.UidOf(t.b);
  const quarn::PBPlayerInfo before = t.OwnRecord(t.b, uidB);
  ASSERT_EQ(before.cards_size(), 1);
  t.game->OnClose(t.b);
  if (c.droppedTwice) {
    t.Pass(5);
    SessionId between = t.LogIn("阿乙");
    EXPECT_EQ(t.AfterLogin(between).size(), 4u) << "back the first time";
    t.Pass(15);
    t.game->OnClose(between);
  }
  if (c.matchEndsAway) {
    t.Pass(2);
    t.Send(t.a, quarn::PBLeaveRoomREQ());
    ASSERT_TRUE(t.Last<quarn::PBRoomEndNotify>(t.a)) << "the one left playing has won";
  }
  t.Pass(c.awaySec - (c.matchEndsAway ? 2 : 0));
  if (!c.matchEndsAway) {
    EXPECT_EQ(t.SawLeave(t.a, uidB), !c.back) << "the others see the seat as it was";
  }

  const SessionId again = t.LogIn("阿乙");
  const std::vector<std::string> got = t.AfterLogin(again);
  if (!c.back) {
    EXPECT_TRUE(got.empty()) << got.front();
    EXPECT_EQ(t.Pick(again), -1);
    quarn::PBPickCardREQ pick;
    t.Send(again, pick);
    EXPECT_EQ(t.Last<quarn::PBPickCardACK>(again)->ret(), 1007) << "in no room";
    return;
  }
  // The order a client builds a match in: the room, the pile, the own record, the others' records.
  EXPECT_EQ(got, (std::vector<std::string>{"PBRoomStateNotify", "PBRoomStartNotify", "PBUserStateNotify",
                                           "PBUserStateNotify"}));
  const quarn::PBRoomStateNotify state = *t.Last<quarn::PBRoomStateNotify>(again);
  EXPECT_EQ(state.room_id(), t.room);
  ASSERT_EQ(state.players_size(), 2);
  for (const auto& p : state.players()) EXPECT_EQ(p.state(), 3) << p.name();
  // The same pile as the player who stayed sees it, and the same hand as before the drop.
  std::vector<FreeCard> seen = t.BoardOf(again).FreeCards();
  std::vector<FreeCard> stayed = t.BoardOf(t.a).FreeCards();
  ASSERT_EQ(seen.size(), stayed.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].index, stayed[i].index);
  const quarn::PBPlayerInfo own = t.OwnRecord(again, uidB);
  ASSERT_EQ(own.cards_size(), 1);
  EXPECT_EQ(own.cards(0).id(), before.cards(0).id());
  EXPECT_GT(own.nextpicktime(), t.clock.UnixSeconds()) << "a countdown running now";
  // The countdown ran on while away: every 15 s without a pick cost a place.
  bool shrunk = false;
  for (const auto& buff : own.buffs()) shrunk = shrunk || (buff.id() == 3 && buff.effect() >= 1);
  EXPECT_TRUE(shrunk);
  EXPECT_EQ(t.OwnRecord(again, uidA).score(), t.OwnRecord(t.a, uidA).score());
  EXPECT_EQ(t.Pick(again), 0) << "and plays on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejoinGrace,
    ::testing::Values(GraceCase{"WithinGrace", 20, false, false, true},
                      GraceCase{"PastGrace", kGraceSec + 1, false, false, false},
                      GraceCase{"MatchEndsDuringGrace", 10, true, false, false},
                      // The second drop has a grace of its own: the first one's end passes unnoticed.
                      GraceCase{"SecondDrop", 20, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A login from a new connection while the old one still seems open (the server has not noticed the
// drop) takes the account over and comes back into the match too.
TEST(Rejoin, ALoginOverAConnectionThatStillHangsComesBackIntoTheMatch) {
  Table t;
  const SessionId again = t.LogIn("阿乙");
  EXPECT_TRUE(t.transport.closed.count(t.b));
  t.game->OnClose(t.b);
  EXPECT_EQ(t.AfterLogin(again).size(), 4u);
  EXPECT_EQ(t.Pick(again), 0);
}

// Both players away at once and neither back: the first to leave ends the match, which takes the
// other along; the room is gone and nothing is left waiting.
TEST(Rejoin, EveryoneAwayPastTheGraceClosesTheRoom) {
  Table t;
  t.game->OnClose(t.a);
  t.game->OnClose(t.b);
  EXPECT_EQ(t.game->Stats().rooms, 1u) << "both seats wait";
  t.Pass(kGraceSec + 1);
  EXPECT_EQ(t.game->Stats().rooms, 0u);
  const SessionId again = t.LogIn("阿甲");
  EXPECT_TRUE(t.AfterLogin(again).empty());
}

// A player out of the match (here the last but one, which ends it) has nothing to come back for: a
// drop leaves the room at once.
TEST(Rejoin, NoSeatIsHeldForAPlayerWhoseMatchIsOver) {
  Table t;
  const uint32_t uidB = t.UidOf(t.b);
  // 阿乙 goes out: cards that do not fit, one pick after another, fill the hand past its limit.
  for (int i = 0; i < 40 && t.OwnRecord(t.b, uidB).state() != 4; ++i) t.Pick(t.b);
  ASSERT_EQ(t.OwnRecord(t.b, uidB).state(), 4);
  t.game->OnClose(t.b);
  EXPECT_TRUE(t.SawLeave(t.a, uidB));
}

}  // namespace
}  // namespace BriskoServer
