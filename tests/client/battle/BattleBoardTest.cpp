/*
 * Checks how the battle board turns the server's quarter entries into cards on screen. A card is
 * drawn as soon as one of its quarters arrives and stays covered until it has four; then it is
 * free and a tap sends a pick request, but the card leaves the board when an update names it for
 * removal. Tests feed start and update notices through the world and read back the widgets, the
 * battle system's maps and the requests sent. The last test plays a whole dealt pile this way,
 * with the server's own board class as the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "client/battle/BattleTestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "server/core/Board.h"
#include "server/core/Deal.h"
#include "support/ui/LogLines.h"

namespace {

using namespace BattleTest;

class BattleBoardTest : public ::testing::Test {
 protected:
  void SetUp() override { world.EnterRoom({Player(kMyUid, "me"), Player(7, "rival")}); }

  size_t Picks() const { return world.Requests<quarn::PBPickCardREQ>().size(); }
  // Also false for a card that is not on the board, so a test expecting a free card has to check
  // separately that the card is there.
  bool Covered(int32_t index) const {
    Engine::Widget* card = world.Card(index);
    return card && card->Find("State") && card->Find("State")->ActiveSelf();
  }
  // Counts the handlers on the card's button: 0 while covered, 1 once free. A missing card or
  // button counts as 0 too.
  size_t TapActions(int32_t index) const {
    Engine::Widget* card = world.Card(index);
    auto* button = card ? card->GetComponent<Engine::UI::Button>() : nullptr;
    return button ? button->OnClick.Count() : 0;
  }
  quarn::PBRoomCardUpdateNotify Update(int32_t removeIndex, const std::vector<quarn::PBPosInfo>& entries) {
    quarn::PBRoomCardUpdateNotify update;
    update.set_room_id(kRoom);
    update.set_remove_index(removeIndex);
    for (const auto& e : entries) *update.add_pos() = e;
    return update;
  }

  // Every widget on the board's layers, named "card" or not.
  size_t BoardWidgets() const {
    // Widgets waiting to be destroyed can still hang on their layer, so they are left out of the
    // count.
    size_t n = 0;
    for (const auto& [height, layer] : world.battle->cardLayouts)
      if (layer.Get())
        for (const auto& child : layer.Get()->Children()) n += child->PendingDestroy() ? 0 : 1;
    return n;
  }

  BattleTestWorld world;
};

TEST_F(BattleBoardTest, FourQuartersOfOneCardMakeOneFreeCardThatATapPicks) {
  world.StartMatch(FourCorners(3, 2, 1001, 9, 0), 0);

  ASSERT_EQ(world.BoardCards().size(), 1u);
  Engine::Widget* card = world.Card(9);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->Name(), "card");
  // Placed by its origin: 53 per half column, 60 per half row, measured down the screen.
  EXPECT_EQ(card->Rect.AnchoredPosition, (Engine::Vec2{159, 120}));
  EXPECT_FALSE(Covered(9));
  EXPECT_NE(card->Find("IconBack/Icon")->GetComponent<Engine::UI::Image>()->SpriteRef, nullptr);

  world.Frames(1);
  world.Tap(card);
  ASSERT_TRUE(world.WaitForRequests<quarn::PBPickCardREQ>(1));
  EXPECT_TRUE(world.WaitForSound("ClickCard"));
  const auto pick = world.Requests<quarn::PBPickCardREQ>().front();
  EXPECT_EQ(pick.x(), 3);
  EXPECT_EQ(pick.y(), 2);
  EXPECT_EQ(pick.index(), 9);
  // The card stays until the server's update removes it; a second tap asks again.
  world.Frames(20);
  world.Tap(card);
  ASSERT_TRUE(world.WaitForRequests<quarn::PBPickCardREQ>(2));
  EXPECT_EQ(world.Requests<quarn::PBPickCardREQ>()[1].index(), 9);
}

TEST_F(BattleBoardTest, OriginComesFromWhicheverQuarterArrivesFirst) {
  struct Case {
    int32_t angle, x, y;
    Engine::Vec2 at;
  };
  // Angle 2 lies one half column right of the origin, angle 3 one half row below it, and angle 4
  // both. So angle 4 at (5, 3) gives origin (4, 2), placed at 4 * 53 = 212 and 2 * 60 = 120. Angle
  // 9 is none of the four quarters and its position is taken as it stands.
  const Case cases[] = {
      {4, 5, 3, {212, 120}}, {2, 1, 0, {0, 0}}, {3, 2, 5, {106, 240}}, {9, 4, 4, {212, 240}}};
  std::vector<quarn::PBPosInfo> entries;
  // A separate index and height for each entry make four different cards, and with one quarter of
  // four they are covered.
  for (int i = 0; i < 4; ++i) entries.push_back(Pos(cases[i].x, cases[i].y, 1002, cases[i].angle, 20 + i, i));
  world.StartMatch(entries, 3);
  for (int i = 0; i < 4; ++i) {
    Engine::Widget* card = world.Card(20 + i);
    ASSERT_NE(card, nullptr) << i;
    EXPECT_EQ(card->Rect.AnchoredPosition, cases[i].at) << "angle " << cases[i].angle;
    EXPECT_TRUE(Covered(20 + i));
  }
}

TEST_F(BattleBoardTest, LayersStackByHeightAndEmptyOnesStayHidden) {
  std::vector<quarn::PBPosInfo> entries = FourCorners(0, 0, 1001, 1, 0);
  // Card 1 is at height 0 and card 2 at height 2, which leaves layers 1 and 3 empty and hidden.
  // The top height 3 is inclusive, hence four layers.
  entries.push_back(Pos(1, 1, 1003, 1, 2, 2));
  world.StartMatch(entries, 3);

  ASSERT_EQ(world.battle->cardLayouts.size(), 4u);
  size_t previous = 0;
  for (uint32_t h = 0; h <= 3; ++h) {
    Engine::Widget* layer = world.battle->cardLayouts[h].Get();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Rect.AnchoredPosition, (Engine::Vec2{30, 10}));
    EXPECT_EQ(layer->ActiveSelf(), h == 0 || h == 2) << h;
    // Sibling order has to rise with height for higher cards to lie over lower ones.
    if (h > 0) {
      EXPECT_GT(layer->SiblingIndex(), previous);
    }
    previous = layer->SiblingIndex();
  }
}

TEST_F(BattleBoardTest, StartWithoutEntriesBuildsNoLayerButTheBoardCountsAsBuilt) {
  world.StartMatch({}, 5);
  // Updates wait until this flag is set, so it has to be true even for an empty board.
  EXPECT_TRUE(world.battle->loadCardSuccess);
  EXPECT_TRUE(world.battle->cardLayouts.empty());
  EXPECT_EQ(world.battle->CurrentRoomState, 2);
}

TEST_F(BattleBoardTest, CardFreedByALaterUpdateKeepsOneTapAction) {
  // Card 5 begins with two of its four quarters, enough to be drawn but not to be tapped.
  world.StartMatch({Pos(2, 2, 1004, 1, 5, 1), Pos(3, 2, 1004, 2, 5, 1), Pos(0, 0, 1001, 1, 6, 0)}, 1);
  EXPECT_TRUE(Covered(5));
  EXPECT_EQ(TapActions(5), 0u);

  world.Receive(Update(6, {Pos(2, 3, 1004, 3, 5, 1), Pos(3, 3, 1004, 4, 5, 1)}));
  EXPECT_EQ(world.Card(6), nullptr) << "the update's remove_index leaves the board";
  EXPECT_FALSE(Covered(5));
  // Nothing on the board has index 77 or 78, so these updates only repeat quarters already
  // received. Taking them in again must not add a second tap action, or one tap would send two
  // requests.
  world.Receive(Update(77, {Pos(2, 3, 1004, 3, 5, 1), Pos(2, 2, 1004, 1, 5, 1)}));
  world.Receive(Update(78, {Pos(3, 3, 1004, 4, 5, 1)}));
  EXPECT_EQ(TapActions(5), 1u);

  world.Frames(1);
  world.Tap(world.Card(5));
  ASSERT_TRUE(world.WaitForRequests<quarn::PBPickCardREQ>(1));
  world.Frames(30);
  EXPECT_EQ(Picks(), 1u) << "one tap, one request";
  EXPECT_EQ(world.Requests<quarn::PBPickCardREQ>()[0].x(), 2);
}

TEST_F(BattleBoardTest, UpdateThatWaitsForTheBoardIsAppliedAfterItWithNothingLost) {
  // The start arrives before the battle screen has its view; an update follows at once.
  world.battle->ClearAllData();
  world.ui->Close<Brisko::UIBattleModel>();
  world.Frames(2);
  // Holding the layouts keeps the battle view from being ready while the start and the updates
  // come in.
  world.HoldLayouts(true);
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  *room.add_players() = Player(kMyUid, "me");
  world.Receive(room);
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  for (const auto& e : FourCorners(0, 0, 1001, 1, 0)) *start.add_pos() = e;
  *start.add_pos() = Pos(4, 4, 1002, 1, 2, 0);
  *start.add_pos() = Pos(5, 4, 1002, 2, 2, 0);
  world.Receive(start);
  // Two updates wait; each keeps its own entries.
  world.Receive(Update(1, {Pos(4, 5, 1002, 3, 2, 0), Pos(5, 5, 1002, 4, 2, 0)}));
  world.Receive(Update(4, {Pos(8, 8, 1003, 1, 3, 0)}));
  world.Frames(5);
  EXPECT_FALSE(world.battle->loadCardSuccess) << "no view yet: the board waits";
  EXPECT_TRUE(world.BoardCards().empty());

  world.HoldLayouts(false);
  // Card 3 comes from the last update, so with updates applied in order, seeing it means the
  // earlier one is done as well.
  ASSERT_TRUE(world.Pump([&] { return world.battle->loadCardSuccess && world.Card(3) != nullptr; }));
  EXPECT_EQ(world.Card(1), nullptr) << "the update removed card 1 after the board was built";
  ASSERT_NE(world.Card(2), nullptr);
  EXPECT_FALSE(Covered(2)) << "the start's two quarters and the update's two make it free";
  EXPECT_TRUE(Covered(3));
  EXPECT_EQ(world.BoardCards().size(), 2u);
}

TEST_F(BattleBoardTest, StartWithNoBattleScreenOpensOneAndBuildsTheBoardOnIt) {
  BriskoTestSupport::LogLines log;
  world.ui->Close<Brisko::UIBattleModel>();
  world.Frames(2);
  ASSERT_EQ(world.BattleModel(), nullptr);
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  for (const auto& e : FourCorners(0, 0, 1001, 1, 0)) *start.add_pos() = e;
  world.Receive(start);
  ASSERT_TRUE(world.Pump([&] { return world.battle->loadCardSuccess; }));
  EXPECT_TRUE(log.Contains("without a battle screen; opening it"));
  ASSERT_NE(world.View(), nullptr);
  EXPECT_EQ(world.BoardCards().size(), 1u);
  EXPECT_FALSE(Covered(1));
  EXPECT_EQ(world.battle->playerItems.size(), 10u) << "the new screen has its slots";
}

TEST_F(BattleBoardTest, UpdateForAnotherRoomOrAMissingCardChangesOnlyWhatItShould) {
  world.StartMatch({Pos(0, 0, 1001, 1, 1, 0)}, 0);
  // This update would remove card 1 and add card 4 if the room number were ignored.
  auto other = Update(1, FourCorners(6, 6, 1001, 4, 0));
  other.set_room_id(kRoom + 1);
  world.Receive(other);
  world.Frames(2);
  EXPECT_NE(world.Card(1), nullptr);
  EXPECT_EQ(world.Card(4), nullptr);

  world.Receive(Update(999, FourCorners(6, 6, 1001, 4, 0)));
  EXPECT_NE(world.Card(1), nullptr);
  ASSERT_NE(world.Card(4), nullptr) << "an unknown remove_index still applies the entries";
  EXPECT_FALSE(Covered(4));
}

// A pile said to be billions of layers high is built in a moment, and its cards, whatever their height,
// are still placed on layers that stack by height.
TEST_F(BattleBoardTest, AStartAnnouncingAnAbsurdHeightMakesFewLayersAheadAndPlacesEveryCard) {
  BriskoTestSupport::LogLines log;
  std::vector<quarn::PBPosInfo> entries = FourCorners(0, 0, 1001, 1, 0);
  entries.push_back(Pos(2, 0, 1002, 1, 2, 5000));
  // The height is the top one counted from 0, so the log says one more, 4000000001. Layers 0 to
  // 1023 are made ahead and height 5000 gets its own for its card, at most 1025 in all.
  world.StartMatch(entries, 4'000'000'000u);
  EXPECT_TRUE(
      log.Contains("[Battle] the start notice says the pile is 4000000001 layers high; making 1024 now"));
  EXPECT_LE(world.battle->cardLayouts.size(), 1025u);
  ASSERT_NE(world.Card(1), nullptr);
  ASSERT_NE(world.Card(2), nullptr);
  EXPECT_EQ(world.Card(1)->Parent(), world.battle->cardLayouts[0].Get());
  EXPECT_EQ(world.Card(2)->Parent(), world.battle->cardLayouts[5000].Get());
  EXPECT_GT(world.Card(2)->Parent()->SiblingIndex(), world.battle->cardLayouts[1023].Get()->SiblingIndex());
}

TEST_F(BattleBoardTest, UnknownKindAndHeightAboveTheTopAreLoggedAndKeepTheMatchGoing) {
  BriskoTestSupport::LogLines log;
  // Kind 55 has no configuration. Its widget is on the layer all the same, so the layer holds two
  // widgets while the lookup by index finds card 2 alone.
  world.StartMatch({Pos(0, 0, 55, 1, 1, 0), Pos(2, 0, 1001, 1, 2, 0)}, 0);
  EXPECT_TRUE(log.Contains("------------------------------->carConfig is null55"));
  EXPECT_EQ(world.Card(1), nullptr) << "an unknown kind gets no entry";
  EXPECT_EQ(BoardWidgets(), 2u) << "its widget stays where it was placed";

  // The second entry is another quarter of the unknown card 1. The count goes from 2 to 3 through
  // card 3 alone.
  world.Receive(Update(0, {Pos(4, 4, 1002, 1, 3, 6), Pos(0, 1, 55, 3, 1, 0)}));
  EXPECT_TRUE(log.Contains("has no layer"));
  ASSERT_NE(world.Card(3), nullptr) << "a height the start did not announce gets its layer";
  EXPECT_EQ(world.Card(3)->Parent(), world.battle->cardLayouts[6].Get());
  EXPECT_EQ(BoardWidgets(), 3u) << "the unknown kind is not made twice";
}

TEST_F(BattleBoardTest, StartOverAnOldBoardDrawsTheNewMatchsCards) {
  world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  quarn::PBRoomStartNotify again;
  again.set_room_id(kRoom);
  // The new match uses index 1 again at another place, so a card left over from the old board
  // would show at (0, 0) instead of 6 * 53 = 318 and 6 * 60 = 360.
  for (const auto& e : FourCorners(6, 6, 1005, 1, 0)) *again.add_pos() = e;
  world.Receive(again);
  world.Frames(1);
  ASSERT_EQ(world.BoardCards().size(), 1u);
  EXPECT_EQ(world.Card(1)->Rect.AnchoredPosition, (Engine::Vec2{318, 360}));
  EXPECT_FALSE(world.View()->PreparePanel->ActiveSelf());
}

TEST_F(BattleBoardTest, ClearBetweenRoundsEmptiesTheBoardAndShowsThePreparePanel) {
  world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  ASSERT_FALSE(world.View()->PreparePanel->ActiveSelf());
  world.battle->ClearCardData();
  world.Frames(1);
  EXPECT_TRUE(world.BoardCards().empty());
  EXPECT_TRUE(world.battle->cardLayouts.empty());
  EXPECT_TRUE(world.battle->cardCount.empty());
  EXPECT_FALSE(world.battle->loadCardSuccess);
  EXPECT_TRUE(world.View()->PreparePanel->ActiveSelf());
  EXPECT_TRUE(world.View()->BtnExit->Owner()->ActiveSelf());
  EXPECT_EQ(world.View()->CardLimitText->Value, "7");
  EXPECT_EQ(world.View()->UserCards->Rect.SizeDelta.X, 747);
  EXPECT_EQ(world.battle->players.size(), 2u);
}

// The peer keeps the pile by the server's own rules; the test taps whatever the screen shows as free
// until the pile is gone. After every update the screen agrees with the pile: the same free cards,
// the same cards left.
TEST_F(BattleBoardTest, AServerDealtPileIsPlayedDownByTapsAndTheScreenAgreesWithItThroughout) {
  // A fixed seed deals the same pile on every run, so a failure can be repeated.
  BriskoServer::Rng rng(7);
  BriskoServer::Board pile(BriskoServer::DealPile({}, rng).cards);
  std::set<int32_t> seen;  // cards with a quarter sent and still on the pile: those the screen draws
  std::vector<quarn::PBPosInfo> start;
  for (const auto& q : pile.TakeInitialQuarters()) {
    start.push_back(Pos(q.x, q.y, q.kind, q.angle, q.index, q.height));
    seen.insert(q.index);
  }
  world.StartMatch(start, static_cast<uint32_t>(pile.AllHeight()));
  // Collects the cards whose cover is hidden. They are sorted by index because the list is
  // compared element by element with the pile's own list of free cards.
  auto freeOnScreen = [&] {
    std::vector<int32_t> free;
    for (const auto& [index, ref] : world.battle->cardItems)
      if (ref.Get() && !ref.Get()->Find("State")->ActiveSelf()) free.push_back(index);
    std::sort(free.begin(), free.end());
    return free;
  };
  size_t picks = 0;
  while (!pile.Empty()) {
    ASSERT_EQ(freeOnScreen(), pile.FreeCards()) << "after " << picks << " picks";
    ASSERT_EQ(world.BoardCards().size(), seen.size());
    const int32_t index = freeOnScreen().front();
    world.Frames(1);
    world.Tap(world.Card(index));
    // picks is raised first, so the wait is for as many requests as there have been taps.
    ASSERT_TRUE(world.WaitForRequests<quarn::PBPickCardREQ>(++picks));
    const auto pick = world.Requests<quarn::PBPickCardREQ>().back();
    const BriskoServer::Card* card = pile.Find(pick.index());
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(pick.index(), index);
    ASSERT_EQ(pick.x(), card->x);
    ASSERT_EQ(pick.y(), card->y);
    std::vector<quarn::PBPosInfo> uncovered;
    // The removed card leaves the set before the uncovered quarters go in. A card that already
    // showed a quarter is in the set, and inserting it again changes nothing, so the size stays a
    // count of cards.
    seen.erase(pick.index());
    for (const auto& q : pile.Remove(pick.index())) {
      uncovered.push_back(Pos(q.x, q.y, q.kind, q.angle, q.index, q.height));
      seen.insert(q.index);
    }
    world.Receive(Update(pick.index(), uncovered));
  }
  world.Frames(2);
  EXPECT_TRUE(world.BoardCards().empty());
  EXPECT_EQ(picks, 90u);
}

}  // namespace
