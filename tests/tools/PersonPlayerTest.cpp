/*
 * Checks a simulated human player at three levels: its card choice alone, one seat reacting to
 * notices, and matches played to their end. The seat tests are a closed loop without a server:
 * Start feeds the notices that open a match, Run steps a made-up clock through Update, and each
 * message the player sends is recorded in taps. A picked card is answered with its removal and an
 * acceptance. Start has to come before Run, and a replaced player needs Start again.
 */
#include <gtest/gtest.h>

#include "protocol.pb.h"
#include "tools/MatchFeel.h"
#include "tools/PersonPlayer.h"

namespace {

using BriskoServer::Envelope;
using BriskoServer::FreeCard;
using BriskoServer::Rng;
using BriskoTools::PersonPace;
using BriskoTools::PersonPlayer;

using Hand = std::vector<std::pair<int32_t, int32_t>>;

TEST(PersonPlayer, ChoosesWhatMakesOrExtendsAPairAndNeverOverfills) {
  struct Case {
    const char* name;
    std::vector<int32_t> free;  // kinds, one card each
    // Pairs of kind and count: {1, 2} is two cards of kind 1, so one more makes the three that
    // clear.
    Hand hand;
    int32_t limit;
    int32_t expectedKind;  // 0: waits
  };
  // The hand's size is the sum of the counts: 2 + 2 + 2 + 1 = 7 is full, and only a third 1 still
  // goes in. Six singles leave one place of 7; taking kind 4 makes a pair that can clear next,
  // while kind 9 would leave seven singles and nothing to clear.
  const Case cases[] = {
      {"a clear beats a pair and a popular new kind", {3, 3, 3, 2, 1}, {{1, 2}, {2, 1}}, 7, 1},
      {"a pair beats a new kind with more copies", {3, 3, 3, 2}, {{2, 1}}, 7, 2},
      {"a new kind with more copies on the board", {4, 3, 3}, {}, 7, 3},
      {"a full hand takes only a clear", {5, 6, 1}, {{1, 2}, {2, 2}, {3, 2}, {4, 1}}, 7, 1},
      {"a full hand without a clear waits", {5, 6}, {{1, 2}, {2, 2}, {3, 2}, {4, 1}}, 7, 0},
      {"the last place goes to a pair, not a seventh single",
       {9, 4},
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}},
       7,
       4},
      {"and without a pair to make it waits", {9}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, 7, 0},
      {"a held pair leaves the last place to anything", {9}, {{1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 7, 9},
      {"a lowered limit counts", {9, 8}, {{1, 1}, {2, 1}, {3, 1}}, 3, 0},
      {"an empty board waits", {}, {}, 7, 0},
  };
  for (const Case& c : cases) {
    std::vector<FreeCard> free;
    for (size_t i = 0; i < c.free.size(); ++i)
      free.push_back({static_cast<int32_t>(i + 1), c.free[i], 2 * static_cast<int32_t>(i), 0});
    // Random draws may only settle ties, so the expected kind must come out with each of five
    // seeds.
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      Rng rng(seed);
      int32_t choice = PersonPlayer::ChooseCard(free, c.hand, c.limit, rng);
      // The choice is a position in free, not a card index; a negative one means waiting and maps
      // to 0.
      int32_t kind = choice < 0 ? 0 : free[static_cast<size_t>(choice)].kind;
      EXPECT_EQ(kind, c.expectedKind) << c.name;
    }
  }
}

// A seat fed by hand-made notices: a flat pile of free cards and the seat's own records.
class PersonFixture : public ::testing::Test {
 protected:
  static constexpr uint32_t kUid = 42;
  // The Unix second at 0 ms of the test clock. Run passes kUnix0 + ms / 1000, so a countdown
  // ending at kUnix0 + 3 is over from 3000 ms on.
  static constexpr int64_t kUnix0 = 1'000'000;

  template <typename T>
  void Feed(const T& m, int64_t nowMs) {
    Envelope e;
    e.proto = m.GetDescriptor()->name();
    // The partial form does not insist on required fields, so a test sets just those it needs.
    m.SerializePartialToString(&e.payload);
    e.hasPayload = true;
    person.OnFrame(e, nowMs);
  }
  void Start(int32_t cards) {
    quarn::PBLoginACK login;
    login.mutable_info()->set_uid(kUid);
    Feed(login, 0);
    quarn::PBRoomStateNotify room;
    room.set_room_id(9);
    room.add_players()->set_uid(kUid);
    Feed(room, 0);
    quarn::PBRoomStartNotify start;
    // Each card is a unit square given by four corners. Card i spans x from 2i to 2i + 1, so none
    // overlap, and i / 3 gives three cards per kind: 30 cards make kinds 1001 to 1010.
    for (int32_t i = 0; i < cards; ++i) {
      for (int32_t angle = 1; angle <= 4; ++angle) {
        quarn::PBPosInfo* pos = start.add_pos();
        pos->set_index(i + 1);
        pos->set_id(1001 + i / 3);
        pos->set_angle(angle);
        pos->set_x(2 * i + (angle == 2 || angle == 4 ? 1 : 0));
        pos->set_y(angle >= 3 ? 1 : 0);
      }
    }
    Feed(start, 0);
    OwnState(0, 0);
  }
  // The seat's own record: state playing, the start countdown ending at kUnix0 + 3.
  void OwnState(int64_t nowMs, int64_t paralysedUntil, std::vector<int32_t> items = {}) {
    quarn::PBUserStateNotify state;
    quarn::PBPlayerInfo* info = state.mutable_info();
    info->set_uid(kUid);
    info->set_state(3);
    quarn::PBBuffInfo* countdown = info->add_buffs();
    countdown->set_id(7);
    countdown->set_value(static_cast<int32_t>(kUnix0 + 3));
    if (paralysedUntil != 0) {
      quarn::PBBuffInfo* b = info->add_buffs();
      b->set_id(5);
      b->set_value(static_cast<int32_t>(paralysedUntil));
    }
    for (int32_t id : items) {
      quarn::PBItemInfo* item = info->add_items();
      item->set_id(id);
      item->set_count(1);
    }
    Feed(state, nowMs);
  }
  void Taken(int32_t index, int64_t nowMs) {
    quarn::PBRoomCardUpdateNotify update;
    update.set_room_id(9);
    update.set_remove_index(index);
    Feed(update, nowMs);
  }
  // Runs the seat in 10 ms steps from `fromMs` up to `toMs`; every tap is answered as accepted.
  void Run(int64_t fromMs, int64_t toMs) {
    for (int64_t ms = fromMs; ms <= toMs; ms += 10) {
      person.Update(ms, kUnix0 + ms / 1000, [&](const google::protobuf::Message& m, uint32_t room) {
        EXPECT_EQ(room, 9u);
        Tap tap{ms, m.GetDescriptor()->name(), 0, 0};
        if (auto* pick = dynamic_cast<const quarn::PBPickCardREQ*>(&m)) tap.index = pick->index();
        if (auto* use = dynamic_cast<const quarn::PBUseItemREQ*>(&m)) tap.item = use->item_id();
        taps.push_back(tap);
        // Only noted here: the answer waits until Update has returned, so OnFrame is not entered
        // from within the player's own send call. Using an item leaves index 0 and gets no answer.
        pending = tap.index != 0;
      });
      if (pending) {
        pending = false;
        Taken(taps.back().index, ms);
        quarn::PBPickCardACK ack;
        ack.set_ret(0);
        Feed(ack, ms);
      }
    }
  }
  struct Tap {
    int64_t ms;
    std::string proto;
    int32_t index;
    int32_t item;
  };
  PersonPace pace;
  // The replay test relies on a second player with the same pace and 3 behaving alike.
  PersonPlayer person{pace, 3};
  std::vector<Tap> taps;
  bool pending = false;
};

TEST_F(PersonFixture, TapsAReactionAfterTheStartAndThenAboutEveryCadence) {
  Start(30);
  Run(0, 20'000);
  ASSERT_GE(taps.size(), 10u);
  EXPECT_GE(taps[0].ms, 3000 + pace.minReactionMs);
  // Run looks every 10 ms, so a tap can come up to one step after it is due.
  EXPECT_LE(taps[0].ms, 3000 + pace.maxReactionMs + 10);
  for (size_t i = 1; i < taps.size(); ++i) {
    int64_t gap = taps[i].ms - taps[i - 1].ms;
    EXPECT_GE(gap, pace.minCadenceMs) << i;
    EXPECT_LE(gap, pace.maxCadenceMs + 10) << i;
  }
  EXPECT_EQ(person.Picks(), static_cast<int32_t>(taps.size()));
}

TEST_F(PersonFixture, ACardTakenByAnotherIsFollowedByAFreshLookAndATapAReactionLater) {
  Start(30);
  // Find the card the seat aims at: run until its first tap, then replay to just before it.
  Run(0, 5000);
  ASSERT_FALSE(taps.empty());
  int32_t aimed = taps[0].index;
  PersonPlayer fresh{pace, 3};
  person = fresh;
  taps.clear();
  Start(30);
  Run(0, 3000);  // the look happens at the end of the start countdown
  Taken(aimed, 3000);
  Run(3010, 6000);
  ASSERT_FALSE(taps.empty());
  EXPECT_NE(taps[0].index, aimed);
  EXPECT_GE(taps[0].ms, 3000 + pace.minReactionMs);
  EXPECT_LE(taps[0].ms, 3000 + pace.maxReactionMs + 10);
}

TEST_F(PersonFixture, AParalysedSeatWaitsOrReachesForTheSunshine) {
  Start(30);
  OwnState(0, kUnix0 + 8);
  Run(0, 7990);
  EXPECT_TRUE(taps.empty());
  Run(8000, 9500);
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(taps[0].proto, "PBPickCardREQ");
  EXPECT_LE(taps[0].ms, 8000 + pace.maxReactionMs + 10);

  PersonPlayer fresh{pace, 3};
  person = fresh;
  taps.clear();
  Start(30);
  OwnState(0, kUnix0 + 8, {16});
  // Stopping at 4500 ms, well before 8000, means a tap here cannot come from the paralysis having
  // run out.
  Run(0, 4500);
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(taps[0].item, 16);
}

// The harness itself: a whole queue match and a solo challenge, played to their end notices.
TEST(MatchFeel, PlaysAQueueMatchAndASoloChallengeToTheirEnd) {
  BriskoTools::QueueMatchRow row = BriskoTools::PlayQueueMatch(1, PersonPace{});
  EXPECT_TRUE(row.finished);
  EXPECT_EQ(row.seats, 10);
  EXPECT_GT(row.personPicks, 0);
  EXPECT_GT(row.botPicks, 0);
  EXPECT_GE(row.rank, 1);
  EXPECT_GT(row.lengthSec, 3.0);
  EXPECT_NE(row.winner, "");
  BriskoTools::SoloRow solo = BriskoTools::PlaySolo(1, PersonPace{});
  EXPECT_TRUE(solo.finished);
  EXPECT_GT(solo.cardsTaken, 0);
  EXPECT_EQ(solo.score % 10, 0);
}

}  // namespace
