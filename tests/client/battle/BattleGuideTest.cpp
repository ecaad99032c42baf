#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "client/battle/UITipPanelModel.h"
#include "client/battle/UITipPanelView.h"
#include "client/common/Constant.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "server/core/Items.h"

namespace {

using namespace BattleTest;

// A room type, not a room id: the messages carry it beside the id kRoom.
constexpr int32_t kGuideRoom = 4;

// The player's own state with an empty hand, which matters to hints that depend on held cards. The
// order of the ids is not the order of the buttons: {13, 17} puts 17 on Item1.
quarn::PBPlayerInfo Me(std::vector<int32_t> items = {}) {
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2, 0);
  for (int32_t id : items) me.add_items()->set_id(id);
  return me;
}

void AddBuff(quarn::PBPlayerInfo& p, int32_t id, int32_t effect, int32_t value) {
  auto* buff = p.add_buffs();
  buff->set_id(id);
  buff->set_effect(effect);
  buff->set_value(value);
}

class BattleGuideTest : public ::testing::Test {
 protected:
  // A new player's tutorial match: the board is built, which brings hint 0.
  void StartTutorial() {
    world.account->User.FinishGuide = false;
    world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "tutor", 2)}, kGuideRoom);
    // One free card in the middle of the board, where no hint's own place lies.
    world.StartMatch(FourCorners(0, 9, 1001, 1, 0), 0);
  }
  Engine::Widget* Panel() const { return world.View()->GuidePanel; }
  bool HintShown() const { return Panel()->ActiveSelf(); }
  std::string HintText() const { return Panel()->Find("TipMsg")->GetComponent<Engine::UI::Text>()->Value; }
  int32_t Current() const { return world.View()->currentGuideIndex; }
  // The finger on screen, or nullptr.
  Engine::Widget* Finger() const {
    Engine::Widget* f = world.View()->tempGuideFinger.Get();
    return f && !f->PendingDestroy() ? f : nullptr;
  }
  // The widget the finger points at (its anchor), or nullptr.
  Engine::Widget* FingerOn() const {
    Engine::Widget* f = Finger();
    return f ? f->Parent() : nullptr;
  }
  Engine::Widget* ItemAnchor(Engine::UI::Button* item) const { return item->Owner()->Find("GuidePanel"); }
  size_t TimesShown(int32_t step) const {
    const auto& g = world.battle->guides;
    return g ? static_cast<size_t>(std::count(g->begin(), g->end(), step)) : 0;
  }
  void Clear(int32_t kind) {
    quarn::PBRemoveCardNotify clear;
    clear.set_room_id(kRoom);
    clear.set_card_id(kind);
    world.Receive(clear);
  }
  // Hint 0 is closed by a clear and hint 1 runs its course, so the panel is free.
  void PastTheFirstHints() {
    Clear(1001);
    world.Advance(4.5);
    ASSERT_FALSE(HintShown());
  }

  BattleTestWorld world;
};

// The tests are made in a fixed order, so the sunshine comes before the ranges and anything from 20
// on is hint 0.
TEST(GuideIndexByItemTest, ItemIdsMapToTheirHintsInOrder) {
  // Ranges are tried at both ends: 4 and 6 give 9, 7 and 9 give 10. Item 16 has hint 5 to itself
  // between 13 to 15 and 17 to 19, and 0 shares the hint of 1 to 3.
  const std::pair<int32_t, int32_t> cases[] = {{16, 5},  {1, 6},   {3, 6},  {0, 6},  {4, 9},  {6, 9},
                                               {7, 10},  {9, 10},  {10, 8}, {12, 8}, {13, 7}, {15, 7},
                                               {17, 11}, {19, 11}, {20, 0}, {99, 0}};
  Brisko::BattleSystem battle;
  for (const auto& [item, hint] : cases)
    EXPECT_EQ(battle.GetGuideIndexByItemId(item), hint) << "item " << item;
}

TEST_F(BattleGuideTest, FirstClearClosesHintZeroAndHintOneGoesAfterMoreThanThreeSeconds) {
  world.AlignToSecond();
  StartTutorial();
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(HintText(), Brisko::Constant::GuideMessage[0]);
  EXPECT_EQ(Finger(), nullptr) << "hint 0 has no finger";
  // 542 above the bottom edge of the screen.
  EXPECT_EQ(Panel()->Rect.AnchorMin.Y, 1.0f);
  // Y grows downwards from the anchor: from the bottom edge (1) a negative offset goes up into the
  // screen, from the top edge (0) a positive one goes down into it.
  EXPECT_EQ(Panel()->Rect.AnchoredPosition.Y, -542.0f);

  // Read before the clear, because hint 1 is stamped while that message is handled.
  const int64_t shownAt = world.Now();
  Clear(1001);
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(HintText(), Brisko::Constant::GuideMessage[1]);
  // 602 below the top edge.
  EXPECT_EQ(Panel()->Rect.AnchorMin.Y, 0.0f);
  EXPECT_EQ(Panel()->Rect.AnchoredPosition.Y, 602.0f);
  EXPECT_EQ(world.View()->Guide1ShowTime, shownAt);

  while (world.Now() < shownAt + 3) world.Advance(1.0 / 60);
  // With the hint shown in second 100, this is about 103.5: the difference is still 3. It reaches
  // 4 only when second 104 begins.
  world.Advance(0.5);
  EXPECT_TRUE(HintShown()) << "three seconds are not more than three";
  while (world.Now() < shownAt + 4) world.Advance(1.0 / 60);
  // Gives the view a frame in which the new second is already there.
  world.Frames(1);
  EXPECT_FALSE(HintShown());

  // Later clears close nothing and bring no hint.
  Clear(1001);
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(TimesShown(1), 1u);
}

// A hint is read, not tapped: a card that lies beneath it is taken as if the hint were not there,
// even where the hint's layout would catch taps.
TEST_F(BattleGuideTest, ACardBeneathTheHintCanStillBeTaken) {
  world.account->User.FinishGuide = false;
  world.EnterRoom({Player(kMyUid, "me", 2)}, kGuideRoom);
  world.StartMatch(FourCorners(4, 15, 1001, 1, 0), 0);
  ASSERT_TRUE(HintShown());
  Engine::Widget* card = world.Card(1);
  // A layout whose hint would catch taps; the hint is shown (again) over it.
  Panel()->GetComponent<Engine::UI::Image>()->RaycastTarget = true;
  Panel()->Find("TipMsg")->GetComponent<Engine::UI::Text>()->RaycastTarget = true;
  world.battle->Guide(0, "");
  // Laid over the card on purpose.
  const Engine::RectF cardAt = card->WorldRect();
  Panel()->Rect.AnchoredPosition.Y += cardAt.Center().Y - Panel()->WorldRect().Center().Y;
  ASSERT_TRUE(Panel()->WorldRect().Contains(cardAt.Center())) << "the card lies under the hint";
  world.Tap(card);
  EXPECT_TRUE(world.WaitForRequests<quarn::PBPickCardREQ>(1));
}

// The tutorial's first deal, three rows of free cards: the first hint sits above or below them, on
// screen, and hides none; a hint with a finger hides neither the finger nor what it points at.
TEST_F(BattleGuideTest, AHintHidesNothingItsStepNeeds) {
  world.account->User.FinishGuide = false;
  world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "tutor", 2)}, kGuideRoom);
  std::vector<quarn::PBPosInfo> deal;
  int32_t index = 1;
  for (int32_t y : {3, 9, 15})
    for (int32_t x : {4, 8, 12, 16}) {
      auto card = FourCorners(x, y, 1001 + index % 3, index, 0);
      deal.insert(deal.end(), card.begin(), card.end());
      ++index;
    }
  world.StartMatch(deal, 0);
  ASSERT_TRUE(HintShown());
  const auto hides = [&](const Engine::RectF& r) {
    const Engine::RectF p = Panel()->WorldRect();
    return p.X < r.X + r.W && r.X < p.X + p.W && p.Y < r.Y + r.H && r.Y < p.Y + p.H;
  };
  const Engine::RectF canvas = Engine::Widget::CanvasRect();
  const auto onScreen = [&] {
    const Engine::RectF p = Panel()->WorldRect();
    return p.Y >= canvas.Y && p.Y + p.H <= canvas.Y + canvas.H;
  };
  EXPECT_TRUE(onScreen());
  for (Engine::Widget* card : world.BoardCards())
    EXPECT_FALSE(hides(card->WorldRect())) << "hint 0 hides a free card at " << card->WorldRect().Y;

  PastTheFirstHints();
  quarn::PBPlayerInfo me = Me();
  AddBuff(me, 3, 1, 0);
  world.MyState(me);
  ASSERT_EQ(Current(), 3);
  ASSERT_NE(Finger(), nullptr);
  EXPECT_TRUE(onScreen());
  EXPECT_FALSE(hides(Finger()->WorldRect())) << "the countdown hint hides its finger";
  EXPECT_FALSE(hides(world.View()->Countdown->Owner()->WorldRect()))
      << "the countdown hint hides the countdown";
  for (Engine::Widget* card : world.BoardCards())
    EXPECT_FALSE(hides(card->WorldRect())) << "hint 3 hides a free card at " << card->WorldRect().Y;
}

// A card freed while a hint is on screen, right where the hint lies, makes the hint move off it.
TEST_F(BattleGuideTest, AHintMovesOffACardFreedBeneathIt) {
  StartTutorial();
  ASSERT_TRUE(HintShown());
  ASSERT_EQ(Panel()->Rect.AnchoredPosition.Y, -542.0f) << "nothing to hide at first";
  quarn::PBRoomCardUpdateNotify update;
  update.set_room_id(kRoom);
  update.set_remove_index(99);
  for (const auto& q : FourCorners(4, 15, 1002, 2, 0)) *update.add_pos() = q;
  world.Receive(update);
  ASSERT_TRUE(world.Pump([&] { return world.Card(2) != nullptr; }));
  const Engine::RectF card = world.Card(2)->WorldRect(), panel = Panel()->WorldRect();
  EXPECT_FALSE(panel.X < card.X + card.W && card.X < panel.X + panel.W && panel.Y < card.Y + card.H &&
               card.Y < panel.Y + panel.H)
      << "the hint at " << panel.Y << ".." << panel.Y + panel.H << " hides the card at " << card.Y;

  quarn::PBRoomCardUpdateNotify taken;
  taken.set_room_id(kRoom);
  taken.set_remove_index(2);
  world.Receive(taken);
  ASSERT_TRUE(world.Pump([&] { return world.Card(2) == nullptr; }));
  EXPECT_EQ(Panel()->Rect.AnchoredPosition.Y, -542.0f) << "back at its own place once that hides nothing";
}

// The sunshine hint comes while the player is paralysed: its finger on the item leaves the paralysis
// text readable.
TEST_F(BattleGuideTest, TheItemFingerLeavesTheParalysisTextInSight) {
  StartTutorial();
  PastTheFirstHints();
  quarn::PBPlayerInfo me = Me({16});
  AddBuff(me, 5, 0, static_cast<int32_t>(world.Now() + 10));
  world.MyState(me);
  ASSERT_EQ(Current(), 5);
  ASSERT_NE(Finger(), nullptr);
  const Engine::Widget* label = world.View()->Buff5Panel->Find("Label");
  ASSERT_TRUE(label && label->ActiveInHierarchy());
  const Engine::RectF f = Finger()->WorldRect(), t = label->WorldRect();
  EXPECT_FALSE(f.X < t.X + t.W && t.X < f.X + f.W && f.Y < t.Y + t.H && t.Y < f.Y + f.H)
      << "the finger at " << f.X << "," << f.Y << " covers the text at " << t.X << "," << t.Y;
}

TEST_F(BattleGuideTest, NoHintOutsideATutorialRoomOrOnceTheTutorialIsDone) {
  struct Case {
    const char* what;
    int32_t roomType;
    bool finished;
    bool forced;
    bool hint;
  };
  const Case cases[] = {
      {"a new player in a queue room", 1, false, false, false},
      {"a finished player in the tutorial room", kGuideRoom, true, false, false},
      {"a finished player replaying the tutorial", kGuideRoom, true, true, true},
  };
  uint32_t room = kRoom;
  for (const Case& c : cases) {
    world.account->User.FinishGuide = c.finished;
    world.account->forceGuideMode = c.forced;
    world.account->User.RoomId = 1;
    quarn::PBRoomStateNotify enter;
    enter.set_room_id(room);
    enter.set_room_type(c.roomType);
    *enter.add_players() = Player(kMyUid, "me", 2);
    world.Receive(enter);
    world.Pump([&] { return world.View() && world.View()->Started(); });
    quarn::PBRoomStartNotify start;
    start.set_room_id(room);
    for (const auto& e : FourCorners(0, 0, 1001, 1, 0)) *start.add_pos() = e;
    world.Receive(start);
    world.Pump([&] { return world.battle->loadCardSuccess; });
    EXPECT_EQ(HintShown(), c.hint) << c.what;
    world.battle->ClearAllData();
    world.ui->Close<Brisko::UIBattleModel>();
    world.Frames(2);
    ++room;
  }
}

// Follows one hint through a redraw that moves its item, then through the item's use, and on to
// the next item's hint. The guides list keeps a step from being shown twice.
TEST_F(BattleGuideTest, ItemHintShowsOnceAndItsFingerFollowsTheItemWhileOnScreen) {
  StartTutorial();
  PastTheFirstHints();
  Brisko::UIBattleView* view = world.View();

  world.MyState(Me({13}));  // paralysis
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(Current(), 7);
  EXPECT_EQ(HintText(), Brisko::Constant::GuideMessage[7]);
  EXPECT_EQ(FingerOn(), ItemAnchor(view->Item1));

  // A cow item sorts first: the paralysis moves to the second button and the finger with it; the
  // cows' hint waits, the panel being busy.
  world.MyState(Me({13, 17}));
  EXPECT_EQ(Current(), 7);
  EXPECT_EQ(TimesShown(7), 1u);
  EXPECT_EQ(TimesShown(11), 0u);
  EXPECT_EQ(FingerOn(), ItemAnchor(view->Item2));
  // Finger() skips a widget that is waiting to be destroyed, but a search by name may still meet
  // it; a frame lets the old finger go first.
  world.Frames(1);
  EXPECT_EQ(view->Item2->Owner()->FindDeep("GuideFinger"), Finger()) << "one finger, not one per redraw";
  EXPECT_EQ(view->Item1->Owner()->FindDeep("GuideFinger"), nullptr);

  // Using the paralysis closes its hint; the next own state brings the cows' hint.
  world.Tap(view->Item2->Owner());
  ASSERT_TRUE(world.WaitForRequests<quarn::PBUseItemREQ>(1));
  // The second button really carries item 13 after the reordering.
  EXPECT_EQ(world.Requests<quarn::PBUseItemREQ>()[0].item_id(), 13);
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(Finger(), nullptr);
  // The same state as before, with 13 still in it: hint 7 is already in guides and the panel is
  // now free, so item 17 gets hint 11.
  world.MyState(Me({13, 17}));
  EXPECT_EQ(Current(), 11);
  EXPECT_EQ(FingerOn(), ItemAnchor(view->Item1));

  // Once another hint is current, the paralysis brings neither its hint nor its finger again.
  world.MyState(Me({13}));
  EXPECT_EQ(Current(), 11);
  EXPECT_EQ(TimesShown(7), 1u);
  EXPECT_EQ(Finger(), nullptr) << "the cows' item is gone, and the paralysis' hint is not on screen";
}

TEST_F(BattleGuideTest, ItemHintsWaitForTheirConditions) {
  StartTutorial();
  PastTheFirstHints();
  // Sunshine without a negative effect, warmth with an empty hand: nothing to teach yet.
  world.MyState(Me({16, 2}));
  EXPECT_FALSE(HintShown());
  quarn::PBPlayerInfo hurt = Me({16});
  // Ends 30 seconds ahead, so the effect is in force when the state is read. Now the same item 16
  // that brought nothing above brings hint 5.
  AddBuff(hurt, 6, 2, static_cast<int32_t>(world.Now() + 30));
  world.MyState(hurt);
  EXPECT_EQ(Current(), 5);
  EXPECT_EQ(HintText(), Brisko::Constant::GuideMessage[5]);
}

TEST_F(BattleGuideTest, CountdownHintHoldsItemHintsBackForMoreThanFiveSeconds) {
  world.AlignToSecond();
  StartTutorial();
  PastTheFirstHints();
  Brisko::UIBattleView* view = world.View();
  quarn::PBPlayerInfo me = Me({4});  // fog
  AddBuff(me, 3, 1, 0);
  const int64_t shownAt = world.Now();
  world.MyState(me);
  ASSERT_EQ(Current(), 3);
  EXPECT_EQ(view->GuidePanelShowTime, shownAt);
  // 542 above the bottom edge, raised just clear of its finger's tip.
  EXPECT_EQ(Panel()->Rect.AnchorMin.Y, 1.0f);
  EXPECT_LT(Panel()->Rect.AnchoredPosition.Y, -542.0f);
  EXPECT_GT(Panel()->Rect.AnchoredPosition.Y, -600.0f);
  EXPECT_EQ(FingerOn(), view->Countdown->Owner()->Find("GuidePanel"));
  EXPECT_EQ(TimesShown(9), 0u) << "the fog's hint cannot show while the countdown's is on screen";

  world.MyState(me);
  EXPECT_EQ(Current(), 3) << "a second state leaves the countdown's hint and finger alone";
  EXPECT_NE(Finger(), nullptr);
  while (world.Now() < shownAt + 5) world.Advance(1.0 / 60);
  world.Advance(0.5);
  EXPECT_TRUE(HintShown()) << "five seconds are not more than five";
  EXPECT_NE(Finger(), nullptr);
  while (world.Now() <= shownAt + 5) world.Advance(1.0 / 60);
  world.Frames(1);
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(Finger(), nullptr);

  world.MyState(me);
  EXPECT_EQ(Current(), 9) << "offered again with the next own state";
  EXPECT_EQ(TimesShown(3), 1u);
}

TEST_F(BattleGuideTest, OwnItemUseBringsItsHintWithTheFingerOnTheMessage) {
  world.AlignToSecond();
  StartTutorial();
  PastTheFirstHints();
  Brisko::UIBattleView* view = world.View();
  quarn::PBUserUseItemNotify used;
  used.set_room_id(kRoom);
  used.set_uid(7);
  used.set_target(kMyUid);
  used.set_uidname("tutor");
  used.set_targetname("me");
  used.set_item_id(4);
  world.Receive(used);
  EXPECT_FALSE(HintShown()) << "another player's use is no lesson";

  world.Advance(4.2);
  used.set_uid(kMyUid);
  used.set_target(7);
  used.set_uidname("me");
  world.Receive(used);
  const int64_t shownAt = world.Now();
  ASSERT_EQ(Current(), 2);
  EXPECT_EQ(Panel()->Rect.AnchoredPosition.Y, 700.0f) << "below the message it is about, hiding nothing";
  Engine::Widget* anchor = view->Tips->Find("GuidePanel");
  EXPECT_EQ(FingerOn(), anchor);
  EXPECT_TRUE(anchor->ActiveInHierarchy());
  while (world.Now() <= shownAt + 3) world.Advance(1.0 / 60);
  world.Frames(1);
  EXPECT_FALSE(view->Tips->ActiveSelf());
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(Finger(), nullptr);
  EXPECT_FALSE(anchor->ActiveSelf());
}

// Item 20 maps to hint 0, so using it closes hint 0 just as a first clear does, and hint 1 follows
// in the same way.
TEST_F(BattleGuideTest, AnItemBeyondTheKnownKindsClosesHintZeroAndHintOneFollows) {
  StartTutorial();
  ASSERT_EQ(Current(), 0);
  world.MyState(Me({20}));
  // No such item has a picture to tap; its button's action is what a tap would run.
  world.View()->Item1->OnClick.Raise();
  ASSERT_TRUE(world.WaitForRequests<quarn::PBUseItemREQ>(1));
  EXPECT_EQ(Current(), 1);
  EXPECT_TRUE(HintShown());
}

// The end of a tutorial match, through the result screen's close button.
class GuideEndTest : public BattleGuideTest {
 protected:
  void WinWith(int32_t myScore, int32_t tutorScore, bool serverSaysFinished = false) {
    quarn::PBRoomEndNotify end;
    end.set_room_id(kRoom);
    end.set_room_type(kGuideRoom);
    auto* mine = end.add_info();
    mine->set_uid(kMyUid);
    mine->set_name("me");
    mine->set_score(myScore);
    auto* tutor = end.add_info();
    tutor->set_uid(7);
    tutor->set_name("tutor");
    tutor->set_score(tutorScore);
    world.Receive(end);
    // The reference server's profile with the end of a won tutorial says it is finished (the test
    // world's account takes no profile messages: the flag is set as that profile would set it).
    if (serverSaysFinished) world.account->User.FinishGuide = true;
    world.Advance(2.1);
    auto resultView = [&]() -> Brisko::UIBattleResultView* {
      auto* model = world.ui->GetTop<Brisko::UIBattleResultModel>();
      return model ? model->GetView<Brisko::UIBattleResultView>() : nullptr;
    };
    ASSERT_TRUE(world.Pump([&] { return resultView() && resultView()->Started(); }));
    world.Tap(resultView()->BtnClose->Owner());
    world.Pump([&] { return !world.ui->GetTop<Brisko::UIBattleResultModel>(); });
  }
  Brisko::UITipPanelView* Closing() {
    world.Pump([&] {
      auto* model = world.ui->GetTop<Brisko::UITipPanelModel>();
      auto* view = model ? model->GetView<Brisko::UITipPanelView>() : nullptr;
      return view && view->Started();
    });
    auto* model = world.ui->GetTop<Brisko::UITipPanelModel>();
    return model ? model->GetView<Brisko::UITipPanelView>() : nullptr;
  }
};

TEST_F(GuideEndTest, WinningTheTutorialShowsTheClosingScreenAndFinishesIt) {
  StartTutorial();
  WinWith(30, 3);
  Brisko::UITipPanelView* closing = Closing();
  ASSERT_NE(closing, nullptr);
  EXPECT_EQ(closing->TipMessage->Value, Brisko::Constant::GuideMessage[4]);
  EXPECT_EQ(closing->Panel->Rect.AnchorMin.Y, 1.0f);
  EXPECT_EQ(closing->Panel->Rect.AnchoredPosition.Y, -1080.0f) << "1080 above the bottom edge";
  EXPECT_TRUE(world.account->User.FinishGuide);
  EXPECT_FALSE(world.account->forceGuideMode);
  EXPECT_EQ(world.account->User.RoomId, 1u);
  // guides must exist and be empty: steps left in it would count as already shown.
  EXPECT_TRUE(world.battle->guides && world.battle->guides->empty());

  world.Tap(closing->BtnClose->Owner());
  EXPECT_TRUE(world.Pump([&] { return !world.ui->GetTop<Brisko::UITipPanelModel>(); }));
}

// The profile sets FinishGuide before the result screen is closed, so the closing screen cannot
// depend on that flag still being false at that moment.
TEST_F(GuideEndTest, TheProfileThatComesWithTheWinDoesNotHideTheClosingScreen) {
  StartTutorial();
  WinWith(30, 3, true);
  Brisko::UITipPanelView* closing = Closing();
  ASSERT_NE(closing, nullptr);
  EXPECT_EQ(closing->TipMessage->Value, Brisko::Constant::GuideMessage[4]);
  EXPECT_TRUE(world.account->User.FinishGuide);

  // The next match, a queue match won, is no tutorial.
  world.ui->Close<Brisko::UITipPanelModel>();
  world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "bot", 2)}, 1);
  world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  WinWith(40, 10);
  // A screen that should not come cannot be waited for; a few frames give a wrong one the chance
  // to appear.
  world.Frames(3);
  EXPECT_EQ(world.ui->GetTop<Brisko::UITipPanelModel>(), nullptr);
}

TEST_F(GuideEndTest, AWinWithoutPointsOrAReplayEndsWithoutTheClosingScreen) {
  struct Case {
    const char* what;
    bool finished;
    bool forced;
    int32_t myScore;
    int32_t tutorScore;
    bool finishedAfter;
    bool forcedAfter;
  };
  // The last two columns are the flags expected afterwards. Only the won replay changes one: it
  // clears forceGuideMode, while a lost replay keeps it set. The other two leave the tutorial
  // unfinished.
  const Case cases[] = {
      {"a win with score 0", false, false, 0, 0, false, false},
      {"second place", false, false, 6, 9, false, false},
      {"a replay won", true, true, 30, 3, true, false},
      {"a replay lost", true, true, 3, 30, true, true},
  };
  for (const Case& c : cases) {
    // Both flags are set for each case, because the match before may have changed them in the
    // shared world.
    world.account->User.FinishGuide = c.finished;
    world.account->forceGuideMode = c.forced;
    world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "tutor", 2)}, kGuideRoom);
    world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
    WinWith(c.myScore, c.tutorScore);
    world.Frames(3);
    EXPECT_EQ(world.ui->GetTop<Brisko::UITipPanelModel>(), nullptr) << c.what;
    EXPECT_EQ(world.account->User.FinishGuide, c.finishedAfter) << c.what;
    EXPECT_EQ(world.account->forceGuideMode, c.forcedAfter) << c.what;
  }
}

}  // namespace

namespace {

// The hints of the items that come in sizes say how many cards or cows the held item moves, as the
// server's rules have it, in the words a player reads.
TEST(BattleGuideWordingTest, ItemHintsSayHowManyCardsOrCowsTheHeldItemMoves) {
  for (const int32_t id : {1, 2, 3, 4, 5, 6, 17, 18, 19}) {
    SCOPED_TRACE("item " + std::to_string(id));
    BattleTestWorld world;
    world.account->User.FinishGuide = false;
    world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "tutor", 2)}, kGuideRoom);
    world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
    quarn::PBRemoveCardNotify clear;
    clear.set_room_id(kRoom);
    clear.set_card_id(1001);
    world.Receive(clear);
    world.Advance(4.5);
    quarn::PBPlayerInfo me = Me({id});
    auto* card = me.add_cards();
    card->set_id(1002);
    card->set_count(1);
    world.MyState(me);
    Engine::Widget* panel = world.View()->GuidePanel;
    ASSERT_TRUE(panel->ActiveSelf());
    const std::string hint = panel->Find("TipMsg")->GetComponent<Engine::UI::Text>()->Value;
    const BriskoServer::ItemEffect effect = BriskoServer::EffectOf(id);
    const std::string unit = effect.kind == BriskoServer::ItemKind::kCows ? "头奶牛" : "张牌";
    EXPECT_NE(hint.find(std::to_string(effect.amount) + unit), std::string::npos) << hint;
  }
}

// No text of the tutorial or the item table shows a placeholder, a developer's word or the
// product's name where a thing is meant.
TEST(BattleGuideWordingTest, TutorialAndItemTextsReadAsPlayersReadThem) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < static_cast<int32_t>(Brisko::Constant::GuideMessage.size()); ++i) {
    texts.push_back(Brisko::Constant::GuideText(i));
    texts.push_back(Brisko::Constant::GuideText(i, 3));
  }
  std::ifstream in(std::filesystem::path(BRISKO_SOURCE_DIR) / "data" / "Item.json");
  for (const auto& row : nlohmann::json::parse(in)) {
    texts.push_back(row.at("Name").get<std::string>());
    texts.push_back(row.at("Description").get<std::string>());
  }
  for (const std::string& text : texts)
    for (const char* wrong : {"buff", "Buff", "Brisko", "N张", "N只", "N头", "{", "}"})
      EXPECT_EQ(text.find(wrong), std::string::npos) << text << " holds " << wrong;
}

}  // namespace
