/*
 * Feeds server messages to a battle screen and checks the row of cards drawn for the player's own
 * hand. The fixture seats two players and starts a match, so each test begins with the board up. A
 * record built by WithHand goes in through MyState and comes out as myCardItems, with the limit
 * shown beside it. A clear notice goes in through Receive, empties that row and fills
 * clearAnimalList and the animation panel until a timer takes them away, so those tests depend on
 * how far they advance the clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "client/battle/BattleTestWorld.h"
#include "client/config/LoadConfigSystem.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/ui/LogLines.h"

namespace {

using namespace BattleTest;

class BattleHandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.EnterRoom({Player(kMyUid, "me"), Player(7, "rival")});
    world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  }
  // Each pair becomes one card entry in the order given; repeated kinds are not merged and counts
  // are not checked, so a test can pass a hand no game would deal.
  static quarn::PBPlayerInfo WithHand(std::vector<std::pair<int32_t, int32_t>> hand) {
    quarn::PBPlayerInfo me = Player(kMyUid, "me", 2);
    for (auto [kind, count] : hand) {
      auto* card = me.add_cards();
      card->set_id(kind);
      card->set_count(count);
    }
    return me;
  }
  // Skips references whose widget is gone, so a lost card shows up as a shorter list, not as a
  // crash.
  std::vector<float> HandXs() const {
    std::vector<float> xs;
    for (const auto& ref : world.battle->myCardItems)
      if (Engine::Widget* w = ref.Get()) xs.push_back(w->Rect.AnchoredPosition.X);
    return xs;
  }
  // The room id has to be the one the fixture entered: a clear for another room is ignored.
  quarn::PBRemoveCardNotify Clear(int32_t kind) {
    quarn::PBRemoveCardNotify clear;
    clear.set_room_id(kRoom);
    clear.set_uid(kMyUid);
    clear.set_card_id(kind);
    return clear;
  }

  BattleTestWorld world;
};

TEST_F(BattleHandTest, HandIsDrawnInFullWhateverTheLimit) {
  world.MyState(WithHand({{1003, 2}, {1007, 1}, {1004, 3}, {1010, 2}, {1011, 1}}));
  // 2 + 1 + 3 + 2 + 1 = 9 cards, 106 apart, so the last stands at 8 * 106 = 848.
  const std::vector<float> expected = {0, 106, 212, 318, 424, 530, 636, 742, 848};
  EXPECT_EQ(HandXs(), expected);
  // Width follows the limit, not the nine cards: 7 * 106 + 5 = 747.
  EXPECT_EQ(world.View()->UserCards->Rect.SizeDelta.X, 747) << "only the frame shows the limit of 7";
  EXPECT_EQ(world.View()->CardLimitText->Value, "7");
  // Expanded in the record's order: 3, 3, 7, 4, 4, 4, ...
  const auto* second =
      world.battle->myCardItems[2].Get()->Find("IconBack/Icon")->GetComponent<Engine::UI::Image>();
  EXPECT_EQ(second->SpriteRef, world.battle->configSystem->petsImageSprites.at(1007));
}

TEST_F(BattleHandTest, EffectsOnTheLimitSetTheNumberAndTheFrame) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> buffs;  // id, effect
    std::string limit;
    float width;
  };
  // Buff 2 adds its effect to the base of 7 and buff 3 takes it away, with a floor of 0: 7 + 2 - 1
  // = 8 gives 8 * 106 + 5 = 853, and 7 - 9 gives 0 and a bare 5. Taking away kLeast adds
  // 2147483648, which is past the largest int32_t.
  const Case cases[] = {
      {{}, "7", 747},
      {{{2, 2}, {3, 1}}, "8", 853},
      {{{3, 9}}, "0", 5},
      {{{2, 3}}, "10", 1065},
      // Numbers no item makes stop at the largest limit instead of wrapping round to a small one.
      {{{2, kMost}, {2, kMost}}, "2147483647", static_cast<float>(kMost) * 106 + 5},
      {{{3, kLeast}}, "2147483647", static_cast<float>(kMost) * 106 + 5}};
  for (const Case& c : cases) {
    quarn::PBPlayerInfo me = WithHand({{1003, 1}});
    for (auto [id, effect] : c.buffs) {
      auto* buff = me.add_buffs();
      buff->set_id(id);
      buff->set_effect(effect);
    }
    // All cases share one world, so this also shows that the limit starts from 7 each time: the
    // case after the 0 reads 10, not 3.
    world.MyState(me);
    EXPECT_EQ(world.View()->CardLimitText->Value, c.limit);
    EXPECT_EQ(world.View()->UserCards->Rect.SizeDelta.X, c.width);
    EXPECT_EQ(world.battle->myCardItems.size(), 1u) << "each state redraws the hand from scratch";
  }
}

// A record of two billion cards (no hand can hold them) draws a bounded row and says so.
TEST_F(BattleHandTest, AnAbsurdHandShowsABoundedRowAndTheGameGoesOn) {
  BriskoTestSupport::LogLines log;
  world.MyState(WithHand({{1003, 2'000'000'000}, {1005, 1}}));
  EXPECT_EQ(world.battle->myCardItems.size(), 64u);
  // The message gives the full total, 2000000000 + 1, while the row stops at 64.
  EXPECT_TRUE(log.Contains("[Battle] a hand of 2000000001 cards; showing the first 64"));
  world.MyState(WithHand({{1003, 2}, {1005, 1}}));
  EXPECT_EQ(world.battle->myCardItems.size(), 3u);
}

TEST_F(BattleHandTest, UnknownKindsAreLeftOutOfTheHand) {
  world.MyState(WithHand({{1003, 1}, {4242, 2}, {1005, 1}}));
  // The two unknown cards leave no gap: 1005 stands at 106, right after 1003, not at 318.
  EXPECT_EQ(HandXs(), (std::vector<float>{0, 106}));
}

TEST_F(BattleHandTest, ClearOfThreeShowsThemForEightTenthsOfASecond) {
  world.MyState(WithHand({{1003, 2}}));
  ASSERT_EQ(world.battle->myCardItems.size(), 2u);
  world.Receive(Clear(1003));
  EXPECT_TRUE(world.battle->myCardItems.empty()) << "the hand waits for the next own state";
  Engine::Widget* panel = world.View()->AnimationPanel;
  // Three cards are shown though the hand held two: 3 * 106 = 318, centred on 0.
  EXPECT_EQ(panel->Rect.SizeDelta.X, 318);
  ASSERT_EQ(world.battle->clearAnimalList.size(), 3u);
  std::vector<float> xs;
  for (const auto& ref : world.battle->clearAnimalList) xs.push_back(ref.Get()->Rect.AnchoredPosition.X);
  EXPECT_EQ(xs, (std::vector<float>{-106, 0, 106}));
  world.Frames(2);
  auto* animator = world.battle->clearAnimalList[0].Get()->GetComponent<Engine::UI::Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->PlayingState(), "clearCard");

  // Just short of the 0.8 seconds; the further 0.1 below goes past it.
  world.Advance(0.75);
  EXPECT_EQ(world.battle->clearAnimalList.size(), 3u);
  world.Advance(0.1);
  EXPECT_TRUE(world.battle->clearAnimalList.empty());
  EXPECT_EQ(panel->Rect.SizeDelta.X, 0);
}

TEST_F(BattleHandTest, ClearOfAnUnknownKindStillEmptiesTheHandAndShowsAnEmptyArea) {
  world.MyState(WithHand({{1003, 2}}));
  world.Receive(Clear(9999));
  EXPECT_TRUE(world.battle->myCardItems.empty());
  EXPECT_TRUE(world.battle->clearAnimalList.empty());
  // The panel takes its width for three cards even when there is no picture to put in it.
  EXPECT_EQ(world.View()->AnimationPanel->Rect.SizeDelta.X, 318);
  world.Advance(0.85);
  EXPECT_EQ(world.View()->AnimationPanel->Rect.SizeDelta.X, 0);
}

TEST_F(BattleHandTest, SecondClearWithinTheFirstsTimeReplacesItsCards) {
  world.Receive(Clear(1003));
  world.Advance(0.5);
  world.Receive(Clear(1004));
  // Three, not six: the first clear's cards are gone as soon as the second arrives.
  ASSERT_EQ(world.battle->clearAnimalList.size(), 3u);
  // 0.5 + 0.35 = 0.85 seconds since the first clear, but only 0.35 since the second.
  world.Advance(0.35);
  // The first clear's timer empties the panel and takes the second's cards with it.
  EXPECT_TRUE(world.battle->clearAnimalList.empty());
  EXPECT_EQ(world.View()->AnimationPanel->Rect.SizeDelta.X, 0);
}

}  // namespace
