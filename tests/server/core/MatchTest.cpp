/*
 * Drives a Match directly, without Game or a network. Time is a number passed to each call, and
 * the messages a call produces are appended to an Outbox, which the tests search by message type.
 * The fixture deals a pile in which every card is free and turns random items off, so hands,
 * scores and items follow from the picks alone. Make must run before the helpers that use the
 * match. Because the Outbox keeps growing, a test clears it just before the step whose messages it
 * checks. ItemTest runs one scenario on this fixture for each listed item.
 */
#include <gtest/gtest.h>

#include <functional>

#include "protocol.pb.h"
#include "server/core/Match.h"
#include "support/server/WireValue.h"

namespace BriskoServer {
namespace {

// Times are in seconds. A match started at kT0 takes picks from kT0 + 3, and the first pick
// countdown runs out 15 later, at kT0 + 18.
constexpr int64_t kT0 = 1'000'000;

// A flat pile: `kinds` kinds, three cards each, side by side so that every card is free.
Deal FlatDeal(int32_t kinds) {
  Deal deal;
  for (int32_t slot = 0; slot < 3 * kinds; ++slot) {
    // Indexes start at 1, and rows hold eight cards spaced two units apart. Slot 9 becomes index
    // 10, kind 1001 + 3 = 1004, at x 2, y 2.
    deal.cards.push_back(Card{slot + 1, 1001 + slot / 3, 2 * (slot % 8), 2 * (slot / 8), 0});
  }
  return deal;
}

// Index of the n-th card (0-based) of kind 1001 + k in FlatDeal.
int32_t CardOf(int32_t k, int32_t n) {
  // CardOf(2, 1) is 8: slot 7 of the deal, the second card of kind 1003.
  return 3 * k + n + 1;
}

class MatchTest : public ::testing::Test {
 protected:
  // Seats players with uids 1 to `players` and starts the match at kT0. The messages of the start
  // are thrown away, so a test that checks them has to build its own Match. Calling it again
  // replaces the match and empties the Outbox.
  void Make(int32_t kinds, MatchRules rules = {}, int players = 2) {
    std::vector<Seat> seats;
    for (int i = 1; i <= players; ++i)
      seats.push_back({static_cast<uint32_t>(i), "p" + std::to_string(i), "", false});
    // With no random items, a clear yields only what scriptedItems lists. Each player goes through
    // that list separately: the first entry on their first clear, the second on their next.
    rules.itemChancePercent = 0;
    match = std::make_unique<Match>(77, RoomType::kCustom, rules, FlatDeal(kinds), seats, Rng(5));
    match->Start(kT0, out);
    out.clear();
  }
  ResultCode Pick(uint32_t uid, int32_t index, int64_t now = kT0 + 3) {
    // The client sends a card's position along with its index, so the position is looked up here.
    // An index not on the board is sent with 0, 0, which lets a test see the match refuse it.
    const Card* c = match->GetBoard().Find(index);
    return match->Pick(uid, c ? c->x : 0, c ? c->y : 0, index, now, out);
  }
  // The uid must be seated, since the result of Find is dereferenced unchecked. The reference
  // shows the live state, so it reflects later picks.
  const MatchPlayer& P(uint32_t uid) { return *match->Find(uid); }
  // The last full record the owner received.
  quarn::PBPlayerInfo LastOwnState(uint32_t uid) {
    quarn::PBPlayerInfo info;
    for (const Outgoing& o : out) {
      // Later records overwrite earlier ones, so the last wins. Notices for the room have toUid 0
      // and are passed over. If the owner got no record, an empty one is returned.
      auto* s = dynamic_cast<const quarn::PBUserStateNotify*>(o.message.get());
      if (s != nullptr && o.toUid == uid) info = s->info();
    }
    return info;
  }
  template <typename T>
  const T* Find() {
    // Returns the first match since the last clear, not the newest. The message belongs to the
    // Outbox, so the pointer must not be used after out.clear().
    for (const Outgoing& o : out) {
      if (auto* m = dynamic_cast<const T*>(o.message.get())) return m;
    }
    return nullptr;
  }
  std::unique_ptr<Match> match;
  Outbox out;
};

TEST_F(MatchTest, StartSendsThePileAndTheStartCountdown) {
  std::vector<Seat> seats{{1, "a", "", false}, {2, "b", "", false}};
  match = std::make_unique<Match>(77, RoomType::kMatch, MatchRules{}, FlatDeal(2), seats, Rng(1));
  match->Start(kT0, out);
  const auto* start = Find<quarn::PBRoomStartNotify>();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->room_id(), 77u);
  // Each card takes four numbers in the flat pos list, so two kinds of three cards give 24.
  EXPECT_EQ(start->pos_size(), 6 * 4);
  quarn::PBPlayerInfo own = LastOwnState(1);
  ASSERT_EQ(own.buffs_size(), 1);
  EXPECT_EQ(own.buffs(0).id(), Wire(Buff::kStartCountdown));
  EXPECT_EQ(own.buffs(0).value(), kT0 + 3);
  // The pick countdown begins when the start countdown ends, not at Start: 3 + 15 = 18 after kT0.
  EXPECT_EQ(own.nextpicktime(), kT0 + 3 + 15);
  EXPECT_EQ(own.state(), Wire(PlayerState::kPlaying));
}

// A player's full record goes to that player after every change; the rest of the room gets the public
// part (score, state) only when it changed, and a pick that puts its player out sends one record, not
// the pick's and then the going out's.
TEST_F(MatchTest, StateNoticesReachTheRoomOnlyWhenWhatItSeesChanged) {
  // `own` is the number of full records player 1 gets for the action, `shown` the number of public
  // notices the others get about player 1. `state` is compared with the last public notice, so it
  // has no effect where `shown` is 0.
  struct Case {
    const char* what;
    std::function<void()> act;
    int own;
    int shown;
    PlayerState state;
  };
  // The lambdas run later, each on the match the loop has just made. An action that needs
  // preparation clears the Outbox itself, so only its final pick is counted. Seven different kinds
  // fill the limit of 7, and the eighth card goes over it.
  const std::vector<Case> cases = {
      {"a pick", [&] { Pick(1, CardOf(0, 0)); }, 1, 0, PlayerState::kPlaying},
      {"a pick that clears",
       [&] {
         Pick(1, CardOf(0, 0));
         Pick(1, CardOf(0, 1));
         out.clear();
         Pick(1, CardOf(0, 2));
       },
       1, 1, PlayerState::kPlaying},
      {"a pick over the limit",
       [&] {
         for (int32_t k = 0; k < 7; ++k) Pick(1, CardOf(k, 0));
         out.clear();
         Pick(1, CardOf(7, 0));
       },
       1, 1, PlayerState::kOut},
      {"the countdown running out", [&] { match->Tick(kT0 + 3 + 15, out); }, 1, 0, PlayerState::kPlaying},
      {"leaving", [&] { match->MarkOut(1, kT0 + 4, out); }, 1, 1, PlayerState::kOut},
  };
  for (const Case& c : cases) {
    // Three players keep the match running when player 1 goes out, and eight kinds allow eight
    // cards without a clear.
    Make(8, {}, 3);
    c.act();
    int own = 0, shown = 0;
    PlayerState last = PlayerState::kPlaying;
    for (const Outgoing& o : out) {
      auto* s = dynamic_cast<const quarn::PBUserStateNotify*>(o.message.get());
      // The countdown case gives the other players records too, so only those about player 1 are
      // counted.
      if (s == nullptr || s->info().uid() != 1) continue;
      own += o.toUid == 1 ? 1 : 0;
      // toUid 0 addresses the whole room, and exceptUid leaves out the player who already gets the
      // full record.
      if (o.toUid == 0 && o.exceptUid == 1) {
        ++shown;
        last = static_cast<PlayerState>(s->info().state());
        EXPECT_EQ(s->info().cards_size(), 0) << c.what;  // the hand stays private
      }
    }
    EXPECT_EQ(own, c.own) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    if (shown > 0) {
      EXPECT_EQ(last, c.state) << c.what;
    }
  }
  // At the start the room's notice has shown everyone playing with 0 points: only the owners hear.
  std::vector<Seat> seats{{1, "a", "", false}, {2, "b", "", false}};
  match = std::make_unique<Match>(77, RoomType::kMatch, MatchRules{}, FlatDeal(2), seats, Rng(1));
  out.clear();
  match->Start(kT0, out);
  for (const Outgoing& o : out) {
    if (dynamic_cast<const quarn::PBUserStateNotify*>(o.message.get())) {
      EXPECT_NE(o.toUid, 0u);
    }
  }
}

// The client gives every entry of the record a button of its own and does not read an entry's count,
// so two items of one id must be two entries, or the second one cannot be seen or used.
TEST_F(MatchTest, EveryHeldItemIsAnEntryOfItsOwn) {
  MatchRules rules;
  // Player 1 makes three clears, which hand out 16, 3 and 16 in that order.
  rules.scriptedItems = {16, 3, 16};
  Make(3, rules);
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t n = 0; n < 3; ++n) ASSERT_EQ(Pick(1, CardOf(k, n)), ResultCode::kOk);
  }
  quarn::PBPlayerInfo own = LastOwnState(1);
  ASSERT_EQ(own.items_size(), 3);
  EXPECT_EQ(own.items(0).id(), 16);
  EXPECT_EQ(own.items(1).id(), 3);
  EXPECT_EQ(own.items(2).id(), 16);
  for (const quarn::PBItemInfo& item : own.items()) EXPECT_EQ(item.count(), 1);
}

TEST_F(MatchTest, PicksAreRefusedBeforeTheStartAndForCardsThatAreNotFree) {
  Make(2);
  // One second before picks open. The same card is accepted below at kT0 + 3, so only the time is
  // at fault here.
  EXPECT_EQ(Pick(1, CardOf(0, 0), kT0 + 2), ResultCode::kCannotPickNow);
  EXPECT_EQ(Pick(1, 999), ResultCode::kCardNotFree);
  EXPECT_EQ(match->Pick(1, 7, 7, CardOf(0, 0), kT0 + 3, out), ResultCode::kCardNotFree);  // wrong origin
  // A uid without a seat gets the same code as a pick at the wrong time.
  EXPECT_EQ(Pick(3, CardOf(0, 0)), ResultCode::kCannotPickNow);                           // not seated
  EXPECT_EQ(Pick(1, CardOf(0, 0)), ResultCode::kOk);
  EXPECT_EQ(Pick(2, CardOf(0, 0)), ResultCode::kCardNotFree);  // already taken
}

TEST_F(MatchTest, ThreeOfAKindClearForPointsAndTheCountdownRestarts) {
  Make(3);
  Pick(1, CardOf(0, 0));
  Pick(1, CardOf(1, 0));
  out.clear();
  // The two picks come at different times to show that the countdown restarts from the latest one:
  // 6 + 15, not 5 + 15.
  Pick(1, CardOf(0, 1), kT0 + 5);
  Pick(1, CardOf(0, 2), kT0 + 6);
  const auto* cleared = Find<quarn::PBRemoveCardNotify>();
  ASSERT_NE(cleared, nullptr);
  EXPECT_EQ(cleared->card_id(), 1001);
  EXPECT_EQ(P(1).score, 10);
  EXPECT_EQ(P(1).clears, 1);
  // Three cards of kind 1001 leave the hand, and the single 1002 stays.
  EXPECT_EQ(P(1).HandSize(), 1);
  EXPECT_EQ(P(1).nextPickTime, kT0 + 6 + 15);
  const auto* update = Find<quarn::PBRoomCardUpdateNotify>();
  ASSERT_NE(update, nullptr);
  // The Outbox was cleared after the first two picks, so the first update in it is for the third
  // card taken.
  EXPECT_EQ(update->remove_index(), CardOf(0, 1));
  // The client empties the hand on the clear notice and redraws it from the record, so the record
  // must follow the notice.
  out.clear();
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(2, n), kT0 + 7);
  std::vector<std::string> order;
  for (const Outgoing& o : out) {
    if (o.toUid == 1) order.push_back(o.message->GetDescriptor()->name());
  }
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], "PBRemoveCardNotify");
  EXPECT_EQ(order.back(), "PBUserStateNotify");
}

TEST_F(MatchTest, TheCountdownLowersTheLimitAndAFullHandGoesOut) {
  // Three seats, so that players 2 and 3 play on when player 1 goes out and the match does not
  // end.
  Make(8, {}, 3);
  for (int32_t k = 0; k < 7; ++k) ASSERT_EQ(Pick(1, CardOf(k, 0)), ResultCode::kOk);
  // A hand equal to the limit is still allowed; only a larger one puts its player out.
  EXPECT_EQ(P(1).HandSize(), 7);
  EXPECT_EQ(P(1).state, PlayerState::kPlaying);
  // Player 2 lets the countdown run out: one step off the limit each time.
  match->Tick(kT0 + 3 + 15, out);
  EXPECT_EQ(P(2).shrink, 1);
  EXPECT_EQ(P(2).Limit(), 6);
  // The next countdown is counted from the tick at kT0 + 18 and so ends at kT0 + 33.
  EXPECT_EQ(P(2).nextPickTime, kT0 + 18 + 15);
  quarn::PBPlayerInfo own = LastOwnState(2);
  ASSERT_GE(own.buffs_size(), 1);
  EXPECT_EQ(own.buffs(own.buffs_size() - 1).id(), Wire(Buff::kShrink));
  EXPECT_EQ(own.buffs(own.buffs_size() - 1).effect(), 1);
  // Player 1 picked recently, but its countdown ran out too (last pick at kT0 + 3): seven cards in a
  // limit of six puts it out.
  EXPECT_EQ(P(1).state, PlayerState::kOut);
  EXPECT_FALSE(match->Ended());
  EXPECT_EQ(Pick(1, CardOf(7, 0), kT0 + 19), ResultCode::kCannotPickNow);
}

TEST_F(MatchTest, AnEighthCardPutsThePlayerOutAndTheLastOneStandingEndsTheMatch) {
  Make(8);
  for (int32_t k = 0; k < 7; ++k) Pick(1, CardOf(k, 0));
  // Player 1 already holds a card of each of these kinds, so neither pair can become a triple.
  Pick(2, CardOf(0, 1));
  Pick(2, CardOf(0, 2));
  Pick(2, CardOf(1, 1));
  Pick(2, CardOf(1, 2));  // two pairs, no clear
  // The pick that puts its player out is still a valid pick and returns kOk.
  EXPECT_EQ(Pick(1, CardOf(7, 0)), ResultCode::kOk);
  EXPECT_EQ(P(1).state, PlayerState::kOut);
  ASSERT_TRUE(match->Ended());
  const auto* end = Find<quarn::PBRoomEndNotify>();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->room_type(), Wire(RoomType::kCustom));
  ASSERT_EQ(end->info_size(), 2);
  EXPECT_EQ(match->Standings()[0].rank, 1);
  // Rank depends on score alone: being out costs no place, and equal scores share rank 1.
  EXPECT_EQ(match->Standings()[1].rank, match->Standings()[0].score == match->Standings()[1].score ? 1 : 2);
}

TEST_F(MatchTest, StandingsAreSortedWithDenseRanks) {
  // Four kinds make twelve cards. The four clears below take them all: player 1 scores 20, and
  // players 2 and 3 score 10 each.
  Make(4, {}, 3);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  for (int32_t n = 0; n < 3; ++n) Pick(2, CardOf(1, n));
  for (int32_t n = 0; n < 3; ++n) Pick(3, CardOf(2, n));
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(3, n));
  ASSERT_TRUE(match->Ended());  // the pile is empty
  const auto& s = match->Standings();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].uid, 1u);
  EXPECT_EQ(s[0].score, 20);
  EXPECT_EQ(s[0].rank, 1);
  EXPECT_EQ(s[1].rank, 2);
  EXPECT_EQ(s[2].rank, 2);
  EXPECT_EQ(s[1].uid, 2u);  // equal scores keep seat order
}

TEST_F(MatchTest, APlayerMarkedOutLeavesTheOthersPlaying) {
  Make(3, {}, 3);
  match->MarkOut(2, kT0 + 4, out);
  EXPECT_EQ(P(2).state, PlayerState::kOut);
  EXPECT_FALSE(match->Ended());
  EXPECT_EQ(Pick(1, CardOf(0, 0)), ResultCode::kOk);
  match->MarkOut(3, kT0 + 5, out);
  // One player is left, which ends the match although the pile still has cards.
  EXPECT_TRUE(match->Ended());
}

// --- items: every item id, given to player 1 by its first clear, used on its only rival ---

struct ItemCase {
  // The id handed out by the script. `check` receives player 1 as the user, player 2 as the rival
  // and the time of use, so it can compare end times with `now`.
  int32_t item;
  std::function<void(const MatchPlayer& user, const MatchPlayer& rival, int64_t now)> check;
};

class ItemTest : public MatchTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemTest, HasItsEffect) {
  const ItemCase& c = GetParam();
  MatchRules rules;
  rules.scriptedItems = {c.item};
  Make(6, rules);
  Pick(1, CardOf(1, 0));  // one card kept in hand for warmth
  // Gives the rival one card of kind 1003, so a card passed over from player 1 makes two.
  Pick(2, CardOf(2, 0));
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  // The clear removed the three cards of kind 1001, so player 1 holds the item and a single 1002.
  ASSERT_EQ(P(1).items, (std::vector<int32_t>{c.item}));
  const int64_t now = kT0 + 4;
  out.clear();
  ASSERT_EQ(match->UseItem(1, c.item, now, out), ResultCode::kOk);
  EXPECT_TRUE(P(1).items.empty());
  const auto* used = Find<quarn::PBUserUseItemNotify>();
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->item_id(), c.item);
  EXPECT_EQ(used->uid(), 1u);
  c.check(P(1), P(2), now);
}

// Neighbouring ids share an effect and differ in strength. Fog lasts 2 cards for item 4 and 4 for
// item 6; the limit of 7 rises by 1 for item 7 and by 3 for item 9; paralysis lasts 3 seconds for
// item 13 and 8 for item 15.
INSTANTIATE_TEST_SUITE_P(
    EveryItem, ItemTest,
    ::testing::Values(
        ItemCase{1,
                 [](const MatchPlayer& u, const MatchPlayer& r, int64_t) {
                   EXPECT_EQ(u.HandSize(), 0);
                   // The user's single 1002 has moved to the rival, next to the rival's own 1003.
                   EXPECT_EQ(r.CountOf(1002), 1);
                   EXPECT_EQ(r.HandSize(), 2);
                 }},
        ItemCase{3,
                 [](const MatchPlayer& u, const MatchPlayer& r, int64_t) {
                   EXPECT_EQ(u.HandSize(), 0);
                   EXPECT_EQ(r.HandSize(), 2);
                 }},
        ItemCase{4, [](const MatchPlayer&, const MatchPlayer& r, int64_t) { EXPECT_EQ(r.fogLeft, 2); }},
        ItemCase{6, [](const MatchPlayer&, const MatchPlayer& r, int64_t) { EXPECT_EQ(r.fogLeft, 4); }},
        ItemCase{7, [](const MatchPlayer& u, const MatchPlayer&, int64_t) { EXPECT_EQ(u.Limit(), 8); }},
        ItemCase{9, [](const MatchPlayer& u, const MatchPlayer&, int64_t) { EXPECT_EQ(u.Limit(), 10); }},
        ItemCase{10, [](const MatchPlayer& u, const MatchPlayer&,
                        int64_t now) { EXPECT_EQ(u.immuneUntil, now + 10); }},
        ItemCase{12, [](const MatchPlayer& u, const MatchPlayer&,
                        int64_t now) { EXPECT_EQ(u.immuneUntil, now + 20); }},
        ItemCase{13, [](const MatchPlayer&, const MatchPlayer& r,
                        int64_t now) { EXPECT_EQ(r.paralysedUntil, now + 3); }},
        ItemCase{15, [](const MatchPlayer&, const MatchPlayer& r,
                        int64_t now) { EXPECT_EQ(r.paralysedUntil, now + 8); }},
        ItemCase{17,
                 [](const MatchPlayer&, const MatchPlayer& r, int64_t now) {
                   EXPECT_EQ(r.cows, 2);
                   EXPECT_EQ(r.cowsUntil, now + 8);
                 }},
        ItemCase{19, [](const MatchPlayer&, const MatchPlayer& r, int64_t now) {
                   EXPECT_EQ(r.cows, 4);
                   EXPECT_EQ(r.cowsUntil, now + 12);
                 }}));

TEST_F(MatchTest, ParalysisStopsPicksUntilItEnds) {
  MatchRules rules;
  rules.scriptedItems = {13};
  Make(3, rules);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  ASSERT_EQ(match->UseItem(1, 13, kT0 + 4, out), ResultCode::kOk);
  // Used at kT0 + 4, item 13 lasts 3 seconds. At kT0 + 6 the pick is refused; at kT0 + 7, the end
  // itself, it is accepted.
  EXPECT_EQ(Pick(2, CardOf(1, 0), kT0 + 6), ResultCode::kCannotPickNow);
  out.clear();
  match->Tick(kT0 + 7, out);
  quarn::PBPlayerInfo own = LastOwnState(2);
  for (const auto& b : own.buffs())
    EXPECT_NE(b.id(), Wire(Buff::kParalysis));  // the display is told it ended
  EXPECT_EQ(Pick(2, CardOf(1, 0), kT0 + 7), ResultCode::kOk);
}

TEST_F(MatchTest, ImmunityBlocksARivalsItem) {
  MatchRules rules;
  rules.scriptedItems = {10, 13};
  Make(4, rules);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  ASSERT_EQ(match->UseItem(1, 10, kT0 + 4, out), ResultCode::kOk);  // player 1 immune for 10 s
  for (int32_t n = 0; n < 3; ++n) Pick(2, CardOf(1, n), kT0 + 5);
  for (int32_t n = 0; n < 3; ++n) Pick(2, CardOf(2, n), kT0 + 5);  // player 2 holds 10 and 13
  out.clear();
  // Immunity runs from kT0 + 4 to kT0 + 14, so it still holds here. The use succeeds and the item
  // is gone, but the rival is untouched.
  ASSERT_EQ(match->UseItem(2, 13, kT0 + 6, out), ResultCode::kOk);
  EXPECT_EQ(P(1).paralysedUntil, 0);  // spent without effect
  ASSERT_NE(Find<quarn::PBUserUseItemNotify>(), nullptr);
  EXPECT_EQ(Find<quarn::PBUserUseItemNotify>()->target(), 1u);
  // An unknown id is told apart from a known item that is not held, although player 2 holds
  // neither.
  EXPECT_EQ(match->UseItem(2, 99, kT0 + 6, out), ResultCode::kInvalidRequest);
  EXPECT_EQ(match->UseItem(1, 13, kT0 + 6, out), ResultCode::kItemNotHeld);
}

TEST_F(MatchTest, SunshineClearsOnesOwnNegativeEffects) {
  MatchRules rules;
  rules.scriptedItems = {17, 16};
  Make(4, rules);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  for (int32_t n = 0; n < 3; ++n) Pick(2, CardOf(1, n));
  // Both players got 17 for their first clear, as each follows the script separately. Player 1
  // reaches 16 with the second clear below.
  ASSERT_EQ(match->UseItem(2, 17, kT0 + 4, out), ResultCode::kOk);
  ASSERT_EQ(P(1).cows, 2);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(2, n), kT0 + 5);
  // The cows would last until kT0 + 12, so at kT0 + 5 only the item can have removed them.
  ASSERT_EQ(match->UseItem(1, 16, kT0 + 5, out), ResultCode::kOk);
  EXPECT_EQ(P(1).cows, 0);
  EXPECT_EQ(P(1).cowsUntil, 0);
  EXPECT_EQ(P(1).fogLeft, 0);
  EXPECT_EQ(P(1).paralysedUntil, 0);
}

TEST_F(MatchTest, FogCountsDownWithEveryCardTaken) {
  MatchRules rules;
  rules.scriptedItems = {4};
  Make(3, rules);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  match->UseItem(1, 4, kT0 + 4, out);
  ASSERT_EQ(P(2).fogLeft, 2);
  // Fog counts cards, not seconds: these two picks at the same time take it from 2 to 1 to 0.
  Pick(2, CardOf(1, 0), kT0 + 5);
  out.clear();
  Pick(2, CardOf(1, 1), kT0 + 5);
  EXPECT_EQ(P(2).fogLeft, 0);
  quarn::PBPlayerInfo own = LastOwnState(2);
  for (const auto& b : own.buffs()) EXPECT_NE(b.id(), Wire(Buff::kFog));
}

TEST_F(MatchTest, TargetedItemsNeedARivalAndWarmthNeedsCards) {
  MatchRules rules;
  rules.scriptedItems = {17, 1};
  std::vector<Seat> seats{{1, "solo", "", false}};
  match = std::make_unique<Match>(77, RoomType::kMatch, rules, FlatDeal(3), seats, Rng(1));
  match->Start(kT0, out);
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(0, n));
  for (int32_t n = 0; n < 3; ++n) Pick(1, CardOf(1, n));
  // With a single seat there is no rival to aim at.
  EXPECT_EQ(match->UseItem(1, 17, kT0 + 4, out), ResultCode::kNoTarget);
  // Both clears emptied the hand, and that is the reason returned, not the missing rival.
  EXPECT_EQ(match->UseItem(1, 1, kT0 + 4, out), ResultCode::kNoCardsToGive);
  EXPECT_EQ(P(1).items.size(), 2u);  // refused items are kept
}

}  // namespace
}  // namespace BriskoServer
