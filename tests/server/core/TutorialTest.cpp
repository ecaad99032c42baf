// The tutorial room played through the game by a learner who does what the hints ask: every hint of the
// client's tutorial must find its trigger in what the server sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "protocol.pb.h"
#include "server/core/ClientBoard.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace BriskoServer {
namespace {

// A single session plays the whole tutorial, which is why Frames can ignore the session id it is
// given.
constexpr SessionId kSession = 1;
// The hints are numbered 0 to 11, one flag each in Learner::seen. Raise this before adding a hint,
// or the new index falls outside the array.
constexpr int kHints = 12;

// Queues what the game sends instead of passing it on at once. TutorialRun::Drain delivers it
// after the call into the game has returned, so the learner never runs inside a game call.
class Frames final : public GameTransport {
 public:
  void Send(SessionId, std::string frame) override { frames.push_back(std::move(frame)); }
  void Close(SessionId) override {}
  std::vector<std::string> frames;
};

// A newcomer: picks sensibly every `paceMs`, uses each item `readMs` after it arrives (as long as the hint
// pointing at it takes to read), and the sunshine only when something hurts.
class Learner {
 public:
  Learner(int64_t paceMs, int64_t readMs) : _paceMs(paceMs), _readMs(readMs) {}

  // Frames have to be handled in the order they were sent: the login answer sets _uid, which
  // decides below whose notices count, and the room state sets roomType before the start notice is
  // judged.
  void OnFrame(const Envelope& e, int64_t nowMs) {
    if (e.proto == "PBLoginACK") {
      _uid = Parse<quarn::PBLoginACK>(e).info().uid();
    } else if (e.proto == "PBRoomStateNotify") {
      auto m = Parse<quarn::PBRoomStateNotify>(e);
      roomId = m.room_id();
      roomType = m.room_type();
    } else if (e.proto == "PBRoomStartNotify") {
      _board.Apply(Parse<quarn::PBRoomStartNotify>(e));
      // Counts only when a room state of type 4 came before this start.
      if (roomType == 4) seen[0] = true;
    } else if (e.proto == "PBRoomCardUpdateNotify") {
      _board.Apply(Parse<quarn::PBRoomCardUpdateNotify>(e));
    } else if (e.proto == "PBRemoveCardNotify") {
      if (Parse<quarn::PBRemoveCardNotify>(e).uid() == _uid) seen[1] = true;
    } else if (e.proto == "PBUserUseItemNotify") {
      if (Parse<quarn::PBUserUseItemNotify>(e).uid() == _uid) seen[2] = true;
    } else if (e.proto == "PBUserStateNotify") {
      auto info = Parse<quarn::PBUserStateNotify>(e).info();
      if (info.uid() == _uid) OnOwnState(info, nowMs);
    } else if (e.proto == "PBRoomEndNotify") {
      end = Parse<quarn::PBRoomEndNotify>(e);
      ended = true;
      int32_t best = 0;
      int32_t mine = 0;
      for (const auto& line : end.info()) {
        best = std::max(best, line.score());
        if (line.uid() == _uid) mine = line.score();
      }
      // A tie for first place counts as a win, but a score of zero does not: 30 against 30 sets
      // the flag, 0 against 0 leaves it clear.
      seen[4] = mine > 0 && mine >= best;
    } else if (e.proto == "PBSyncUserInfoNotify") {
      profile = Parse<quarn::PBSyncUserInfoNotify>(e).info();
    }
  }

  // The learner's next request, if it is time for one.
  std::unique_ptr<google::protobuf::Message> Act(int64_t nowMs, int64_t nowUnix) {
    // Two clocks meet here: the start countdown and the effects are in Unix seconds, the learner's
    // own pace in monotonic milliseconds.
    if (!ended && _playing && nowUnix >= _startEnd && nowMs >= _nextMs) {
      bool hurt = _fog || nowUnix < _paralysedUntil || nowUnix < _cowsUntil;
      // The map is ordered by id, so when several items are ready the lowest id goes first, and
      // one request is made per call.
      for (const auto& [id, since] : _heldSince) {
        bool ready = nowMs - since >= _readMs;
        // Item 16 is kept until an effect hurts, and items 1 to 3 until the hand holds a card; the
        // others go once read. With a read time of 1000 ms, item 4 first seen at 5000 is used from
        // 6000 on.
        if (ready && (id == 16 ? hurt : !(id <= 3 && _hand.empty()))) {
          _nextMs = nowMs + _paceMs;
          auto use = std::make_unique<quarn::PBUseItemREQ>();
          use->set_item_id(id);
          // Erasing invalidates the loop's iterator, so the method must return straight after.
          // Should the item still be listed in a later record of the learner, it counts as newly
          // arrived and its reading time starts again.
          _heldSince.erase(id);
          return use;
        }
      }
      // Checked after the items because paralysis stops picks but not the use of an item.
      if (nowUnix < _paralysedUntil) return nullptr;
      // When no card fits, _nextMs stays as it was, so the learner tries again on the next step
      // instead of waiting out a full pace.
      if (auto pick = Pick()) {
        _nextMs = nowMs + _paceMs;
        return pick;
      }
    }
    return nullptr;
  }

  // Goes into the envelope of every request, also those sent before a room state has named the
  // real room.
  uint32_t roomId = 1;
  int32_t roomType = 0;
  bool ended = false;
  quarn::PBRoomEndNotify end;
  quarn::PBUserInfo profile;
  std::array<bool, kHints> seen{};

 private:
  template <typename T>
  static T Parse(const Envelope& e) {
    T m;
    m.ParsePartialFromString(e.payload);
    return m;
  }

  // Rebuilds the learner's picture from a full record. Hand and effects are reset first, because
  // an effect that is missing from the record has ended.
  void OnOwnState(const quarn::PBPlayerInfo& info, int64_t nowMs) {
    _playing = info.state() == 3;
    _hand.clear();
    for (const auto& c : info.cards()) _hand[c.id()] = c.count();
    std::map<int32_t, int64_t> held;
    bool hurt = false;
    _fog = false;
    // The hand limit starts at 7 and is adjusted by the effects listed: one effect 3 of strength 1
    // gives 6, and an effect 2 of strength 1 beside it brings it back to 7.
    _limit = 7;
    _paralysedUntil = 0;
    _cowsUntil = 0;
    for (const auto& b : info.buffs()) {
      if (b.id() == 1) _fog = true;
      if (b.id() == 2) _limit += b.effect();
      if (b.id() == 3) {
        _limit -= b.effect();
        seen[3] = true;
      }
      if (b.id() == 5) _paralysedUntil = b.value();
      if (b.id() == 6) _cowsUntil = b.value();
      // Not reset above, unlike the other end times: the last value stays, and Act compares it
      // with the current time.
      if (b.id() == 7) _startEnd = b.value();
      hurt = hurt || b.id() == 1 || b.id() == 5 || b.id() == 6;
    }
    // Runs after the hand and the effects have been read, since hints 5 and 6 depend on both.
    for (const auto& item : info.items()) {
      int32_t id = item.id();
      // An item already held keeps the time it was first seen. Without this each new record would
      // restart the reading time, and a slow reader might never use anything.
      held[id] = _heldSince.count(id) ? _heldSince[id] : nowMs;
      if (id == 16 && hurt) seen[5] = true;
      if (id >= 1 && id <= 3 && !_hand.empty()) seen[6] = true;
      if (id >= 13 && id <= 15) seen[7] = true;
      if (id >= 10 && id <= 12) seen[8] = true;
      if (id >= 4 && id <= 6) seen[9] = true;
      if (id >= 7 && id <= 9) seen[10] = true;
      if (id >= 17 && id <= 19) seen[11] = true;
    }
    // Replacing the whole map also forgets the items that are no longer in the record.
    _heldSince = held;
  }

  // Greedy choice: prefers a card that completes a triple, then one that makes a pair, then a new
  // kind. Among equals the first free card wins, because the comparison is strict.
  std::unique_ptr<quarn::PBPickCardREQ> Pick() {
    int32_t size = 0;
    for (const auto& [kind, count] : _hand) size += count;
    std::vector<FreeCard> free = _board.FreeCards();
    const FreeCard* best = nullptr;
    int32_t bestValue = -1;
    for (const FreeCard& c : free) {
      int32_t count = _hand.count(c.kind) ? _hand[c.kind] : 0;
      // A third card of a kind clears and so needs no room. Any other must fit: with a limit of 7,
      // a hand of 6 may take one more card, a hand of 7 may not.
      if (count < 2 && size + 1 > _limit) continue;
      if (count * 10 > bestValue) {
        bestValue = count * 10;
        // Points into the local vector, which must stay unchanged until the request has been
        // filled in.
        best = &c;
      }
    }
    if (best == nullptr) return nullptr;
    auto pick = std::make_unique<quarn::PBPickCardREQ>();
    pick->set_x(best->x);
    pick->set_y(best->y);
    pick->set_index(best->index);
    return pick;
  }

  int64_t _paceMs;
  int64_t _readMs;
  uint32_t _uid = 0;
  ClientBoard _board;
  std::map<int32_t, int32_t> _hand;
  std::map<int32_t, int64_t> _heldSince;
  bool _playing = false;
  bool _fog = false;
  int32_t _limit = 7;
  int64_t _startEnd = 0;
  int64_t _paralysedUntil = 0;
  int64_t _cowsUntil = 0;
  int64_t _nextMs = 0;
};

// One learner in one game on a manual clock. The game is declared last so that it is destroyed
// first, before the clock, store and transport it was given.
struct TutorialRun {
  TutorialRun(uint64_t seed, int64_t paceMs, int64_t readMs) : clock(1'798'000'000), learner(paceMs, readMs) {
    SetLogLevel(LogLevel::kSilent);
    std::string error;
    store = Store::Open(":memory:", error);
    GameOptions options;
    options.seed = seed;
    options.idleTimeoutSec = 0;
    game = std::make_unique<Game>(options, clock, *store, frames);
    game->OnOpen(kSession);
    quarn::PBLoginREQ login;
    login.set_user_name("newcomer");
    // Login comes first, and Send drains its answer, so the learner knows its uid before the
    // tutorial room's first notices arrive.
    Send(login);
    Send(quarn::PBGuideRoomREQ());
  }
  void Send(const google::protobuf::Message& m) {
    game->OnFrame(kSession, EncodeClientFrame(m, learner.roomId));
    Drain();
  }
  void Drain() {
    // The queue is emptied before the frames are handled, so none is delivered twice.
    for (const std::string& f : std::exchange(frames.frames, {})) {
      if (auto e = DecodeServerFrame(f)) learner.OnFrame(*e, clock.MonotonicMs());
    }
  }
  // Plays until the end notice, for at most the match's ten minutes.
  void Play() {
    PlayUntil([] { return false; });
  }
  // Plays until done() holds or the match is over.
  void PlayUntil(const std::function<bool()>& done) {
    // Advances in steps of 50 ms with at most one request per step. The limit of 11 minutes lies
    // beyond the match's length, so a match that fails to end stops the loop and shows up in the
    // caller's check.
    while (!learner.ended && !done() && clock.MonotonicMs() < 11 * 60 * 1000) {
      clock.Advance(50);
      game->Tick();
      Drain();
      if (auto request = learner.Act(clock.MonotonicMs(), clock.UnixSeconds())) Send(*request);
    }
    Drain();
  }

  ManualClock clock;
  std::unique_ptr<Store> store;
  Frames frames;
  Learner learner;
  std::unique_ptr<Game> game;
};

TEST(Tutorial, EveryHintOfTheClientsTutorialFindsItsTrigger) {
  struct Case {
    uint64_t seed;
    int64_t paceMs;
    int64_t readMs;
  };
  // Quick and slow learners; a slow reader holds each item a while before using it.
  const Case cases[] = {{1, 1500, 1000}, {2, 1500, 4000}, {3, 3000, 2000}, {4, 4000, 6000}, {5, 1000, 500}};
  // A fresh run per case, with its own store, so no profile carries over from one case to the
  // next.
  for (const Case& c : cases) {
    TutorialRun run(c.seed, c.paceMs, c.readMs);
    run.Play();
    const Learner& l = run.learner;
    ASSERT_TRUE(l.ended) << "seed " << c.seed;
    for (int hint = 0; hint < kHints; ++hint) {
      EXPECT_TRUE(l.seen[static_cast<size_t>(hint)])
          << "hint " << hint << ", seed " << c.seed << ", pace " << c.paceMs << ", read " << c.readMs;
    }
    // Winning finishes the tutorial, and the tutorial counts for nothing in the statistics.
    EXPECT_EQ(l.profile.finish_guide(), 1) << c.seed;
    EXPECT_EQ(l.profile.all_score(), 0) << c.seed;
    EXPECT_EQ(l.profile.score(), 0) << c.seed;
    EXPECT_EQ(l.profile.win_times(), 0) << c.seed;
    EXPECT_EQ(l.profile.all_win_times(), 0) << c.seed;
    EXPECT_EQ(l.profile.clear_times(), 0) << c.seed;
    EXPECT_EQ(l.profile.all_clear_times(), 0) << c.seed;
  }
}

// Only a win played to the end finishes the tutorial: a learner ahead after the first clear who leaves,
// or whose connection drops, ends the match in first place but has not finished it.
TEST(Tutorial, LeavingAheadDoesNotFinishIt) {
  const struct {
    const char* what;
    bool closeConnection;
  } cases[] = {{"leave request", false}, {"lost connection", true}};
  for (const auto& c : cases) {
    TutorialRun run(1, 1500, 1000);
    // Stops as soon as the learner's first clear has been announced, the earliest moment at which
    // it has points to be ahead with.
    run.PlayUntil([&] { return run.learner.seen[1]; });
    ASSERT_TRUE(run.learner.seen[1]) << c.what;
    if (c.closeConnection) {
      run.game->OnClose(kSession);
      // The seat waits for the learner through its grace period, in which the learner does not return.
      EXPECT_EQ(run.game->Stats().rooms, 1u) << c.what;
      // 620 steps of 50 ms are 31 seconds. Frames are not drained here, so the learner hears
      // nothing after the drop.
      for (int i = 0; i < 31 * 20; ++i) {
        run.clock.Advance(50);
        run.game->Tick();
      }
    } else {
      quarn::PBLeaveRoomREQ leave;
      leave.set_room_id(run.learner.roomId);
      run.Send(leave);
    }
    ASSERT_EQ(run.game->Stats().rooms, 0u) << c.what;
    // Asks the store as well as the learner: after a lost connection the learner's own profile
    // still shows what it was last sent.
    std::optional<UserRecord> record = run.store->LoadOrCreate("newcomer", run.clock.UnixSeconds());
    ASSERT_TRUE(record) << c.what;
    EXPECT_EQ(record->finishGuide, 0) << c.what;
    EXPECT_EQ(run.learner.profile.finish_guide(), 0) << c.what;
  }
}

}  // namespace
}  // namespace BriskoServer
