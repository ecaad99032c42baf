/*
 * Checks the battle view's timed texts second by second: the pick countdown, the item message, the
 * effect timers and the waiting-room tips. The fixture starts a two-player match and aligns the
 * clock to a fresh second. Tests then send end times as absolute seconds, advance the manual clock
 * and compare what the widgets hold.
 */
#include <gtest/gtest.h>

#include "client/battle/BattleTestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using namespace BattleTest;
using Brisko::UIBattleView;

TEST(UIBattleViewFormatTest, CountdownShowsSecondsWithoutMinutes) {
  EXPECT_EQ(UIBattleView::FormatCountdown(7), "00:07");
  EXPECT_EQ(UIBattleView::FormatCountdown(0), "00:00");
  EXPECT_EQ(UIBattleView::FormatCountdown(12), "00:12");
  // Seconds are not carried into minutes, so 65 stays 65.
  EXPECT_EQ(UIBattleView::FormatCountdown(65), "00:65");
}

class UIBattleViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "rival", 2)});
    world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
    // Aligned last, because entering the room and starting the match run frames of their own;
    // without it a second could turn over early in a test.
    world.AlignToSecond();
    view = world.View();
  }
  // The text each whole second shows in its first frame, for seconds seconds.
  std::vector<std::string> EverySecond(const Engine::UI::Text* text, int seconds) {
    std::vector<std::string> seen;
    for (int i = 0; i < seconds; ++i) {
      // Read before the clock moves, so the first entry is the current second's text and n entries
      // cover n seconds.
      seen.push_back(text->Value);
      world.Advance(1.0);
    }
    return seen;
  }

  BattleTestWorld world;
  // Borrowed from the world's UI; valid only while the battle screen is open.
  UIBattleView* view = nullptr;
};

TEST_F(UIBattleViewTest, PickCountdownCountsDownAndKeepsItsLastText) {
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2);
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 7));
  world.MyState(me);
  world.Frames(1);
  // Nine samples of a seven-second countdown: the last two fall after the end and still show
  // 00:01, since the text is neither cleared nor set to zero.
  EXPECT_EQ(EverySecond(view->Countdown, 9),
            (std::vector<std::string>{"00:07", "00:06", "00:05", "00:04", "00:03", "00:02", "00:01", "00:01",
                                      "00:01"}));

  // A new end time must restart the display from that leftover text.
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 12));
  world.MyState(me);
  world.Frames(1);
  EXPECT_EQ(view->Countdown->Value, "00:12");
}

TEST_F(UIBattleViewTest, ItemUseMessageHidesInTheFirstFrameOfItsFourthSecond) {
  const int64_t shown = world.Now();
  quarn::PBUserUseItemNotify used;
  used.set_room_id(kRoom);
  used.set_uid(7);
  used.set_target(kMyUid);
  used.set_item_id(4);
  world.Receive(used);
  ASSERT_TRUE(view->Tips->ActiveSelf());
  int64_t lastShown = 0;
  int64_t hiddenAt = 0;
  // Goes frame by frame to catch the exact second of the change. Six seconds of frames leave room
  // beyond the expected four; if the message never hides, hiddenAt stays 0 and the last check
  // fails.
  for (int frame = 0; frame < 60 * 6 && hiddenAt == 0; ++frame) {
    world.Advance(1.0 / 60);
    if (view->Tips->ActiveSelf())
      lastShown = world.Now();
    else
      hiddenAt = world.Now();
  }
  EXPECT_EQ(lastShown, shown + 3) << "still shown in the last frame of second t + 3";
  EXPECT_EQ(hiddenAt, shown + 4);
}

TEST_F(UIBattleViewTest, EffectCountdownsEndTheirOwnWay) {
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2);
  auto add = [&](int32_t id, int64_t end) {
    auto* buff = me.add_buffs();
    buff->set_id(id);
    buff->set_value(static_cast<int32_t>(end));
  };
  add(4, world.Now() + 2);  // immunity
  // An end already in the past covers the case where the panel must not linger for even one frame.
  add(5, world.Now() - 1);  // paralysis already over
  add(7, world.Now() + 3);  // start countdown
  world.MyState(me);
  world.Frames(1);
  EXPECT_FALSE(view->Buff5Panel->ActiveSelf()) << "a paralysis whose end has passed hides in the first frame";
  EXPECT_EQ(view->Buff5TimeText->Value, "");
  EXPECT_EQ(view->Buff4TimeText->Value, "00:02");
  EXPECT_EQ(view->StartCountDownTimeText->Value, "3");

  // Three seconds pass both remaining ends, at 2 and 3. Immunity keeps its label and last text
  // with its time reset to 0, while the start countdown hides its panel and empties its text.
  world.Advance(3.0);
  EXPECT_EQ(view->Buff4Text->Value, "免疫他人道具效果") << "immunity keeps its label after its end";
  EXPECT_EQ(view->Buff4TimeText->Value, "00:01");
  EXPECT_EQ(view->Buff4Time, 0);
  EXPECT_FALSE(view->StartCountDownPanel->ActiveSelf());
  EXPECT_EQ(view->StartCountDownTimeText->Value, "");
  EXPECT_EQ(view->StartCountDownTime, 0);
}

TEST_F(UIBattleViewTest, PrepareTipsShowAnItemAtOnceAndChangeEveryFourSeconds) {
  // Clearing the cards brings up the prepare panel, whose tips are tested here.
  world.battle->ClearCardData();
  world.Frames(1);
  Engine::Widget* tipText = view->PreparePanel->Find("Back/TipText");
  ASSERT_NE(tipText, nullptr);
  EXPECT_FALSE(tipText->GetComponent<Engine::UI::Text>()->Value.empty()) << "the first tip showed at once";
  EXPECT_TRUE(tipText->Find("Image")->GetComponent<Engine::UI::Image>()->SpriteRef);
  // Seeded with the current time, so only real changes are added. Ten seconds hold changes after 4
  // and 8 seconds, which makes the three entries required below.
  std::vector<int64_t> changes{view->prepareTipShowTime};
  for (int frame = 0; frame < 60 * 10; ++frame) {
    world.Advance(1.0 / 60);
    if (view->prepareTipShowTime != changes.back()) changes.push_back(view->prepareTipShowTime);
  }
  ASSERT_GE(changes.size(), 3u);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 4) << i;
}

}  // namespace
