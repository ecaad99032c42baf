// Watching a private room without a seat: what a watcher is sent (the room's stream without any one
// player's own parts), that it cannot act, the cap per room and the limits on guessing. The game runs
// in this process on a manual clock; two players play through the wire messages as clients do.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "protocol.pb.h"
#include "server/core/BotBrain.h"
#include "server/core/ClientBoard.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"
#include "support/LogCapture.h"

namespace BriskoServer {
namespace {

// Decodes each frame on arrival and files it under its session. The tests read these histories
// both to check what was sent and to work out what a client would know.
class RecordingTransport final : public GameTransport {
 public:
  void Send(SessionId session, std::string frame) override {
    if (std::optional<Envelope> e = DecodeServerFrame(frame)) frames[session].push_back(*e);
  }
  void Close(SessionId) override {}
  // A std::map keeps references to its values valid when other sessions are added, so a test can
  // hold one session's history and watch it grow during play.
  std::map<SessionId, std::vector<Envelope>> frames;
};

// Picks out the messages of type T by the short name of the type, without its package, which is
// what an envelope carries in proto. Frames of other types and payloads that do not parse are left
// out.
template <typename T>
std::vector<T> AllOf(const std::vector<Envelope>& frames, size_t from = 0) {
  std::vector<T> found;
  for (size_t i = from; i < frames.size(); ++i) {
    T m;
    if (frames[i].proto == T::descriptor()->name() && m.ParsePartialFromString(frames[i].payload))
      found.push_back(m);
  }
  return found;
}

// The pile a client knows from the frames it got: every quarter received of each card not taken.
using Pile = std::map<int32_t, std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>>>;

// Replays a history into the pile it describes. Because the quarters are kept in sets, two
// sessions compare equal even if they got them in another order, in other batches or more than
// once.
Pile PileSeen(const std::vector<Envelope>& frames) {
  Pile pile;
  auto add = [&pile](const quarn::PBPosInfo& p) {
    pile[p.index()].insert({p.angle(), p.x(), p.y(), p.id(), p.height()});
  };
  for (const Envelope& e : frames) {
    if (e.proto == "PBRoomStartNotify") {
      quarn::PBRoomStartNotify start;
      start.ParsePartialFromString(e.payload);
      // A start notice carries a whole pile, so anything known from before it is dropped.
      pile.clear();
      for (const auto& p : start.pos()) add(p);
    } else if (e.proto == "PBRoomCardUpdateNotify") {
      quarn::PBRoomCardUpdateNotify update;
      update.ParsePartialFromString(e.payload);
      // The taken card goes before the update's positions are added. Removing an index the pile
      // does not hold changes nothing.
      pile.erase(update.remove_index());
      for (const auto& p : update.pos()) add(p);
    }
  }
  return pile;
}

// Nothing of what one player alone is sent: the full record (hand, items, effects, countdown), the
// clears of a hand, the answers to picks.
void ExpectNothingPrivate(const std::vector<Envelope>& frames) {
  // Uses EXPECT throughout, so one run reports every leak and not just the first.
  for (const quarn::PBUserStateNotify& n : AllOf<quarn::PBUserStateNotify>(frames)) {
    EXPECT_EQ(n.info().cards_size(), 0) << n.ShortDebugString();
    EXPECT_EQ(n.info().items_size(), 0) << n.ShortDebugString();
    EXPECT_EQ(n.info().buffs_size(), 0) << n.ShortDebugString();
    // This field is present in a player's own record, even where the hand is empty; Table::Pick
    // tells the two kinds of record apart by it too.
    EXPECT_FALSE(n.info().has_nextpicktime()) << n.ShortDebugString();
  }
  EXPECT_TRUE(AllOf<quarn::PBRemoveCardNotify>(frames).empty());
  EXPECT_TRUE(AllOf<quarn::PBPickCardACK>(frames).empty());
}

// A game with its store, clock and recorded transport, plus helpers that send a request as a
// client would and return the code or number from the answer. The game handles a request within
// Send, so the answer can be read straight afterwards.
class Table {
 public:
  // Checks with EXPECT because gtest's ASSERT macros return from the function, which a constructor
  // does not allow.
  explicit Table(GameOptions options = {}) {
    std::string error;
    store = Store::Open(":memory:", error);
    EXPECT_TRUE(store) << error;
    game = std::make_unique<Game>(options, clock, *store, transport);
  }
  void Send(SessionId s, const google::protobuf::Message& message, uint32_t room = 1) {
    game->OnFrame(s, EncodeClientFrame(message, room));
  }
  // Returns a live reference, empty for a session that has received nothing. Take its size before
  // an action to single out what the action caused.
  std::vector<Envelope>& Got(SessionId s) { return transport.frames[s]; }
  template <typename T>
  std::optional<T> Last(SessionId s) {
    // Searches the whole history, so this is the newest message of its type ever received; if the
    // latest request got no such answer, an older one comes back.
    std::vector<T> all = AllOf<T>(Got(s));
    if (all.empty()) return std::nullopt;
    return all.back();
  }
  SessionId Player(const std::string& name, const std::string& address = "") {
    // Session ids count up from 1 in the order players are made, and _last is the id of the newest
    // one.
    game->OnOpen(++_last, address);
    quarn::PBLoginREQ login;
    login.set_user_name(name);
    Send(_last, login);
    // A missing answer becomes uid 0, which the check below reports.
    uids[_last] = Last<quarn::PBLoginACK>(_last).value_or(quarn::PBLoginACK()).info().uid();
    EXPECT_NE(uids[_last], 0u) << name;
    return _last;
  }
  // Returns 0 when no answer came, so callers can test for a room number other than 0.
  uint32_t CreateRoom(SessionId s, const std::string& password) {
    quarn::PBCreateRoomREQ create;
    create.set_password(password);
    Send(s, create);
    return Last<quarn::PBCreateRoomACK>(s).value_or(quarn::PBCreateRoomACK()).room_id();
  }
  int32_t Join(SessionId s, uint32_t room, const std::string& password) {
    quarn::PBJoinRoomREQ join;
    join.set_room_id(room);
    join.set_password(password);
    Send(s, join);
    return Last<quarn::PBJoinRoomACK>(s).value_or(quarn::PBJoinRoomACK()).ret();
  }
  int32_t Watch(SessionId s, uint32_t room, const std::string& password) {
    quarn::PBWatchRoomREQ watch;
    watch.set_room_id(room);
    watch.set_password(password);
    Send(s, watch);
    std::optional<quarn::PBWatchRoomACK> ack = Last<quarn::PBWatchRoomACK>(s);
    // -1 stands for no answer at all, which keeps it apart from 0, the code for success.
    return ack ? ack->ret() : -1;
  }
  int32_t Leave(SessionId s) {
    Send(s, quarn::PBLeaveRoomREQ());
    return Last<quarn::PBLeaveRoomACK>(s).value_or(quarn::PBLeaveRoomACK()).ret();
  }
  void Ready(SessionId s) {
    quarn::PBPlayerStateREQ ready;
    ready.set_state(2);
    Send(s, ready);
  }
  // Host and guest in a room with a password, the round started and its start countdown over.
  uint32_t StartRound(SessionId host, SessionId guest, const std::string& password = "pw") {
    // Only the clock moves on at the end; no Tick is made here. The room number is returned for
    // the tests that send a watcher in.
    const uint32_t room = CreateRoom(host, password);
    EXPECT_EQ(Join(guest, room, password), 0);
    Ready(host);
    Ready(guest);
    clock.Advance(3'000);
    return room;
  }
  // The free cards as the session knows them.
  std::vector<FreeCard> FreeCards(SessionId s) {
    // The board is rebuilt from the history at each call, so it rests solely on what this session
    // was sent, and works for a watcher as well as for a player.
    ClientBoard board;
    for (const auto& start : AllOf<quarn::PBRoomStartNotify>(Got(s))) board.Apply(start);
    // Finds the last start notice, so that updates belonging to an earlier pile are not applied to
    // the current one.
    size_t from = 0;
    for (size_t i = 0; i < Got(s).size(); ++i)
      if (Got(s)[i].proto == "PBRoomStartNotify") from = i;
    for (const auto& update : AllOf<quarn::PBRoomCardUpdateNotify>(Got(s), from)) board.Apply(update);
    return board.FreeCards();
  }
  // One pick chosen as a careful player would from what the session was sent; the answer's code, or
  // -1 when nothing lies free.
  int32_t Pick(SessionId s) {
    std::vector<FreeCard> free = FreeCards(s);
    if (free.empty()) return -1;
    std::vector<std::pair<int32_t, int32_t>> hand;
    for (const auto& n : AllOf<quarn::PBUserStateNotify>(Got(s))) {
      // Skips the other player's records and public records of this player. The latter carry no
      // cards and would wrongly empty the hand.
      if (n.info().uid() != uids[s] || !n.info().has_nextpicktime()) continue;
      // Each full record replaces the one before, so the last one in the history decides.
      hand.clear();
      for (const auto& c : n.info().cards()) hand.emplace_back(c.id(), c.count());
    }
    // The generator has a fixed seed, so the same game gives the same choices on each run.
    int32_t choice = ChooseCard(free, hand, 7, BotStyle{0, 0, 0, 0}, rng);
    // A negative choice falls back to the first free card, so a request is still sent and the
    // game's answer decides. The index is valid because an empty list returned earlier.
    const FreeCard& card = free[static_cast<size_t>(std::max(choice, 0))];
    quarn::PBPickCardREQ pick;
    pick.set_x(card.x);
    pick.set_y(card.y);
    pick.set_index(card.index);
    Send(s, pick);
    return Last<quarn::PBPickCardACK>(s).value_or(quarn::PBPickCardACK()).ret();
  }
  bool Ended(SessionId s) { return Last<quarn::PBRoomEndNotify>(s).has_value(); }

  // The game comes after the clock, store and transport because members are destroyed in reverse
  // order, and it was given all three.
  ManualClock clock;
  std::unique_ptr<Store> store;
  RecordingTransport transport;
  std::unique_ptr<Game> game;
  std::map<SessionId, uint32_t> uids;
  Rng rng{5};

 private:
  SessionId _last = 0;
};

// The payloads of one kind of message, in the order they came, from the frame at `from` on.
std::vector<std::string> Payloads(const std::vector<Envelope>& frames, const std::string& proto, size_t from = 0) {
  std::vector<std::string> found;
  for (size_t i = from; i < frames.size(); ++i)
    if (frames[i].proto == proto) found.push_back(frames[i].payload);
  return found;
}

TEST(Watching, AWatcherWhoComesBeforeTheRoundSeesTheWholeMatchAsThePlayersDoWithoutTheirHands) {
  Table t;
  SessionId host = t.Player("host");
  SessionId guest = t.Player("guest");
  SessionId watcher = t.Player("watcher");
  const uint32_t room = t.CreateRoom(host, "pw");
  // Watching starts before the guest joins, so the watcher gets a room state with one seat that
  // the guest never sees. The comparison of seats below allows for that.
  ASSERT_EQ(t.Watch(watcher, room, "pw"), 0);
  EXPECT_EQ(t.Last<quarn::PBWatchRoomACK>(watcher)->room_id(), room);
  ASSERT_EQ(t.Last<quarn::PBRoomStateNotify>(watcher).value_or(quarn::PBRoomStateNotify()).players_size(), 1);
  EXPECT_TRUE(t.Last<quarn::PBRoomStartNotify>(watcher) == std::nullopt) << "no match runs yet";

  ASSERT_EQ(t.Join(guest, room, "pw"), 0);
  EXPECT_EQ(t.Last<quarn::PBRoomStateNotify>(watcher)->players_size(), 2) << "the seats as they fill";
  quarn::PBSendMsgREQ chat;
  chat.set_msg("开始吧");
  t.Send(guest, chat, room);
  EXPECT_EQ(t.Last<quarn::PBUserMsgNotify>(watcher).value_or(quarn::PBUserMsgNotify()).msg(), "开始吧");
  t.Ready(host);
  t.Ready(guest);
  t.clock.Advance(3'000);
  // The players alternate, and a refused pick just uses up a turn. At 500 ms a turn, the cap of
  // 2000 stops a match that never ends after 1000 seconds on the clock.
  for (int turn = 0; turn < 2000 && !t.Ended(host); ++turn) {
    if (t.Pick(turn % 2 == 0 ? host : guest) == -1) break;
    t.clock.Advance(500);
    t.game->Tick();
  }
  ASSERT_TRUE(t.Ended(host));

  const std::vector<Envelope>& seen = t.Got(watcher);
  for (const char* proto : {"PBRoomStartNotify", "PBRoomCardUpdateNotify", "PBUserUseItemNotify", "PBRoomEndNotify"})
    EXPECT_EQ(Payloads(seen, proto), Payloads(t.Got(guest), proto)) << proto;
  // The room's notices since the guest came in: readiness, the start, the end of the round.
  std::vector<std::string> seats = Payloads(seen, "PBRoomStateNotify");
  ASSERT_FALSE(seats.empty());
  // Drops the room state with the host alone, sent when the watcher came. What remains starts with
  // the guest's arrival, as the guest's own list does.
  seats.erase(seats.begin());
  EXPECT_EQ(seats, Payloads(t.Got(guest), "PBRoomStateNotify"));
  EXPECT_FALSE(Payloads(seen, "PBRoomCardUpdateNotify").empty());
  // Every change of a player's score or state, as the other player sees it, reaches the watcher.
  std::vector<std::string> publicRecords;
  // Both sides are parsed and serialized again before they are compared, so they are in the same
  // form.
  for (const auto& n : AllOf<quarn::PBUserStateNotify>(seen)) publicRecords.push_back(n.SerializeAsString());
  for (SessionId other : {host, guest}) {
    for (const auto& n : AllOf<quarn::PBUserStateNotify>(t.Got(other))) {
      // A player's own records hold the hand and items and must not reach the watcher, so only
      // those about the other player are looked for.
      if (n.info().uid() == t.uids[other]) continue;
      EXPECT_NE(std::find(publicRecords.begin(), publicRecords.end(), n.SerializeAsString()), publicRecords.end())
          << n.ShortDebugString();
    }
  }
  ExpectNothingPrivate(seen);
}

TEST(Watching, AWatcherWhoComesMidMatchGetsThePileAsItLiesAndFollowsItFromThere) {
  Table t;
  SessionId host = t.Player("host");
  SessionId guest = t.Player("guest");
  SessionId watcher = t.Player("watcher");
  const uint32_t room = t.StartRound(host, guest);
  // Twelve picks, six for each player. All must succeed, or the watcher would not find a pile that
  // is partly taken.
  for (int turn = 0; turn < 12; ++turn) ASSERT_EQ(t.Pick(turn % 2 == 0 ? host : guest), 0) << turn;
  ASSERT_FALSE(t.Ended(host));

  // Marks the end of the login frames, so the five that follow can be checked by position.
  const size_t loggedIn = t.Got(watcher).size();
  ASSERT_EQ(t.Watch(watcher, room, "pw"), 0);
  const std::vector<Envelope>& seen = t.Got(watcher);
  // The answer, the seats, the pile, then each seat's public record (its points, not its hand).
  ASSERT_EQ(seen.size(), loggedIn + 5);
  EXPECT_EQ(seen[loggedIn].proto, "PBWatchRoomACK");
  EXPECT_EQ(seen[loggedIn + 1].proto, "PBRoomStateNotify");
  EXPECT_EQ(seen[loggedIn + 2].proto, "PBRoomStartNotify");
  EXPECT_EQ(seen[loggedIn + 3].proto, "PBUserStateNotify");
  EXPECT_EQ(seen[loggedIn + 4].proto, "PBUserStateNotify");
  // The height must match the one the host got at the start, although cards have been taken since.
  EXPECT_EQ(t.Last<quarn::PBRoomStartNotify>(watcher)->all_height(),
            t.Last<quarn::PBRoomStartNotify>(host)->all_height());
  // The seats show the points made so far, and everyone still playing.
  const quarn::PBRoomStateNotify seats = *t.Last<quarn::PBRoomStateNotify>(watcher);
  int32_t points = 0;
  for (const auto& p : seats.players()) {
    points += p.score();
    EXPECT_EQ(p.state(), 3) << p.ShortDebugString();
  }
  int32_t pointsPlayed = 0;
  for (SessionId s : {host, guest}) {
    std::optional<quarn::PBUserStateNotify> own;
    for (const auto& n : AllOf<quarn::PBUserStateNotify>(t.Got(s)))
      if (n.info().uid() == t.uids[s]) own = n;
    ASSERT_TRUE(own);
    pointsPlayed += own->info().score();
  }
  // Without points on the table the next comparison would hold for 0 and 0 and prove nothing.
  EXPECT_GT(pointsPlayed, 0) << "the players have cleared before the watcher came";
  EXPECT_EQ(points, pointsPlayed);
  // The histories differ, a full pile with updates for the host and a single later start notice
  // for the watcher, but both must lead to the same pile.
  EXPECT_EQ(PileSeen(seen), PileSeen(t.Got(host)));

  // Updates before this point reached the host alone. From here on both must get the same ones.
  const size_t joinedAt = t.Got(host).size();
  // The codes are ignored: a refused pick is no problem, as the test asks only that both piles
  // stay equal.
  for (int turn = 0; turn < 12 && !t.Ended(host); ++turn) t.Pick(turn % 2 == 0 ? host : guest);
  EXPECT_EQ(PileSeen(seen), PileSeen(t.Got(host))) << "and the pile stays the same after more picks";
  EXPECT_EQ(Payloads(seen, "PBRoomCardUpdateNotify"), Payloads(t.Got(host), "PBRoomCardUpdateNotify", joinedAt));
  ExpectNothingPrivate(seen);
}

TEST(Watching, AWatcherCannotActAndItsFirstRefusalIsLoggedOnce) {
  BriskoTestSupport::LogCapture capture;
  // The refusal is logged at info level, so that level must be on for the capture to count it.
  SetLogLevel(LogLevel::kInfo);
  Table t;
  SessionId host = t.Player("host");
  SessionId guest = t.Player("guest");
  SessionId watcher = t.Player("watcher");
  const uint32_t room = t.StartRound(host, guest);
  ASSERT_EQ(t.Watch(watcher, room, "pw"), 0);
  // Taken from the watcher's own view, so the pick names a card that really lies free and is
  // refused because of who asks.
  const FreeCard card = t.FreeCards(watcher).at(0);

  auto pick = std::make_shared<quarn::PBPickCardREQ>();
  pick->set_x(card.x);
  pick->set_y(card.y);
  pick->set_index(card.index);
  auto ready = std::make_shared<quarn::PBPlayerStateREQ>();
  ready->set_state(2);
  auto chat = std::make_shared<quarn::PBSendMsgREQ>();
  chat->set_msg("加油");
  auto join = std::make_shared<quarn::PBJoinRoomREQ>();
  join->set_room_id(room);
  join->set_password("pw");
  auto watchAgain = std::make_shared<quarn::PBWatchRoomREQ>();
  watchAgain->set_room_id(room);
  watchAgain->set_password("pw");
  struct Case {
    // Shared pointers let one list hold requests of different types; unique ones could not be
    // copied out of the initializer list.
    std::shared_ptr<google::protobuf::Message> request;
    std::string answer;
    int32_t ret;
  };
  const std::vector<Case> cases = {
      {pick, "PBPickCardACK", 1015},
      {ready, "PBPlayerStateACK", 1007},
      {chat, "PBSendMsgACK", 1007},
      {std::make_shared<quarn::PBCreateRoomREQ>(), "PBCreateRoomACK", 1006},
      {join, "PBJoinRoomACK", 1006},
      {std::make_shared<quarn::PBAddQueueREQ>(), "PBAddQueueACK", 1006},
      {watchAgain, "PBWatchRoomACK", 1006},
  };
  // Taken before the first refused request; the counts compared at the end show that none of them
  // reached a player.
  const size_t hostSaw = t.Got(host).size();
  const size_t guestSaw = t.Got(guest).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request->GetTypeName());
    const size_t before = t.Got(watcher).size();
    t.Send(watcher, *c.request, room);
    // Exactly one new frame: the answer alone, with no notice beside it.
    ASSERT_EQ(t.Got(watcher).size(), before + 1);
    const Envelope& answer = t.Got(watcher).back();
    EXPECT_EQ(answer.proto, c.answer);
    quarn::PBPickCardACK ret;  // every answer carries its code in field 1
    ASSERT_TRUE(ret.ParsePartialFromString(answer.payload));
    EXPECT_EQ(ret.ret(), c.ret);
  }
  quarn::PBUseItemREQ item;
  item.set_item_id(1);
  t.Send(watcher, item, room);
  // A refused solo request has no code to check. It shows as one more profile notice, so those are
  // counted before and after.
  const size_t profiles = AllOf<quarn::PBSyncUserInfoNotify>(t.Got(watcher)).size();
  t.Send(watcher, quarn::PBSoloRoomREQ(), room);
  EXPECT_EQ(AllOf<quarn::PBSyncUserInfoNotify>(t.Got(watcher)).size(), profiles + 1) << "a solo refused";

  EXPECT_EQ(t.Got(host).size(), hostSaw) << "nothing reached the players: no pick, chat or readiness";
  EXPECT_EQ(t.Got(guest).size(), guestSaw);
  EXPECT_EQ(t.FreeCards(host).size(), t.FreeCards(watcher).size());
  // Nine requests were refused by now, seven from the list, the item and the solo, yet the line
  // appears once.
  EXPECT_EQ(capture.Count(Engine::LogLevel::kInfo, "a watcher cannot act"), 1u);
  // Still watching: the next pick of a player reaches the watcher.
  ASSERT_EQ(t.Pick(host), 0);
  EXPECT_EQ(PileSeen(t.Got(watcher)), PileSeen(t.Got(host)));
}

TEST(Watching, WatchersAreCappedPerRoomAndAPlaceFreesWhenOneLeavesOrDrops) {
  GameOptions options;
  options.maxWatchersPerRoom = 2;
  Table t(options);
  SessionId host = t.Player("host");
  const uint32_t room = t.CreateRoom(host, "");
  SessionId first = t.Player("first");
  SessionId second = t.Player("second");
  SessionId third = t.Player("third");
  EXPECT_EQ(t.Watch(first, room, ""), 0);
  EXPECT_EQ(t.Watch(second, room, ""), 0);
  // Two watchers fill the cap, so the third is refused until the first leaves.
  EXPECT_EQ(t.Watch(third, room, ""), 1003);
  EXPECT_EQ(t.Leave(first), 0);
  EXPECT_EQ(t.Watch(third, room, ""), 0);
  EXPECT_EQ(t.Watch(first, room, ""), 1003);
  // A dropped watcher frees its place at once: the clock does not move before the next watch
  // succeeds.
  t.game->OnClose(second);
  EXPECT_EQ(t.Watch(first, room, ""), 0);
  // Watchers take no seat: the room still takes its players.
  EXPECT_EQ(t.Join(t.Player("guest"), room, ""), 0);

  options.maxWatchersPerRoom = 0;
  // A second table with its own game, so the rooms and watchers above play no part in this check.
  Table closed(options);
  const uint32_t shut = closed.CreateRoom(closed.Player("host"), "");
  EXPECT_EQ(closed.Watch(closed.Player("fan"), shut, ""), 1003) << "0: nobody may watch";
}

TEST(Watching, AWrongNumberOrPasswordIsAnsweredAsAJoinAndCountsAgainstTheSameGuessingLimit) {
  Table t;
  SessionId host = t.Player("host", "192.0.2.1");
  const uint32_t room = t.CreateRoom(host, "4321");
  SessionId solo = t.Player("solo", "192.0.2.2");
  t.Send(solo, quarn::PBSoloRoomREQ());
  const uint32_t soloRoom = t.Last<quarn::PBRoomStateNotify>(solo).value_or(quarn::PBRoomStateNotify()).room_id();
  // Makes sure the solo room exists, so its refusal below is not merely that of room 0.
  ASSERT_NE(soloRoom, 0u);
  SessionId guesser = t.Player("guesser", "198.51.100.7");
  struct Case {
    uint32_t room;
    const char* password;
  };
  // Four wrong guesses: a wrong password, an empty one, another room number and a solo room. All
  // get the same code, so the answer does not tell which part was wrong.
  for (const Case& c : {Case{room, "0000"}, Case{room, ""}, Case{room + 1, "4321"}, Case{soloRoom, ""}}) {
    EXPECT_EQ(t.Watch(guesser, c.room, c.password), 1002) << c.room << " " << c.password;
  }
  // The fifth wrong guess, a join this time, starts the wait for watches and joins alike.
  EXPECT_EQ(t.Join(guesser, room, "1111"), 1002);
  // The password is right this time, so 1010 shows that the wait is applied whatever is sent.
  EXPECT_EQ(t.Watch(guesser, room, "4321"), 1010);
  EXPECT_EQ(t.Join(guesser, room, "4321"), 1010);
  // After 60 seconds the same request that was refused with 1010 succeeds.
  t.clock.Advance(60'000);
  EXPECT_EQ(t.Watch(guesser, room, "4321"), 0);
}

TEST(Watching, WhenTheRoomClosesItsWatcherIsToldAndIsFreeToPlay) {
  Table t;
  SessionId host = t.Player("host");
  SessionId guest = t.Player("guest");
  SessionId watcher = t.Player("watcher");
  const uint32_t room = t.StartRound(host, guest);
  ASSERT_EQ(t.Watch(watcher, room, "pw"), 0);
  EXPECT_EQ(t.Join(watcher, room, "pw"), 1006) << "a watcher takes no seat while it watches";
  // The room closes when both players have gone; the watcher does not keep it open.
  EXPECT_EQ(t.Leave(host), 0);
  EXPECT_EQ(t.Leave(guest), 0);
  std::optional<quarn::PBLeaveRoomNotify> gone = t.Last<quarn::PBLeaveRoomNotify>(watcher);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->room_id(), room);
  EXPECT_EQ(gone->uid(), t.uids[watcher]) << "the notice names the watcher itself";
  // Creating a room is refused with 1006 to a session that is watching, so a room number here
  // shows that the watcher has been released without asking to leave.
  EXPECT_NE(t.CreateRoom(watcher, ""), 0u);
}

}  // namespace
}  // namespace BriskoServer
