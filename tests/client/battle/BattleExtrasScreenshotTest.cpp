/*
 * Builds battle scenes in a test world and saves a picture of each: tutorial hints, cows running
 * over the board, and chat lines in flight. Each test enters a room, starts a match on the same
 * two-layer deal and feeds in server messages. It then advances the test clock to a chosen moment
 * before saving. The order matters, since a hint shows only once the one before it has closed.
 */
#include <gtest/gtest.h>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/UITipPanelModel.h"
#include "client/battle/UITipPanelView.h"
#include "client/battle/chat/BarrageClone.h"
#include "client/battle/cows/CowCrash.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace {

using namespace BattleTest;

// Two layers of cards over the board: a full lower layer and a free upper one on odd origins.
std::vector<quarn::PBPosInfo> Board() {
  std::vector<quarn::PBPosInfo> entries;
  int32_t index = 1;
  for (int32_t h = 0; h < 2; ++h)
    for (int32_t row = 0; row < 8; ++row)
      for (int32_t col = 0; col < 7; ++col) {
        // As 5 and 12 share no factor, the kinds run through all twelve from 1001 to 1012 before
        // repeating: index 1 gives 1006, index 2 gives 1011, index 3 gives 1004.
        const auto four = FourCorners(col * 2 + h, row * 2 + h, 1001 + (index * 5) % 12, index, h);
        // An upper card gets all four of its entries, a lower one just the first two, so the 56
        // cards of each layer add 224 and 112 entries.
        entries.insert(entries.end(), four.begin(), four.begin() + (h == 1 ? 4 : 2));
        ++index;
      }
  return entries;
}

quarn::PBPlayerInfo Me(std::vector<int32_t> items, std::vector<int32_t> hand) {
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2, 12);
  for (int32_t id : items) me.add_items()->set_id(id);
  // A repeated kind becomes separate entries of count 1, not one entry with a higher count.
  for (int32_t kind : hand) {
    auto* card = me.add_cards();
    card->set_id(kind);
    card->set_count(1);
  }
  return me;
}

TEST(BattleExtrasScreenshotTest, TutorialHintWithItsFinger) {
  BattleTestWorld world;
  world.account->User.FinishGuide = false;
  world.EnterRoom({Player(kMyUid, "me", 2, 12), Player(7, "教练", 2, 3)}, 4);
  world.StartMatch(Board(), 1);
  EXPECT_TRUE(SaveScreenshot("guide_first_hint.png"));

  // The clear closes hint 0 and brings hint 1, which stays for a little over three seconds; 4.5
  // seconds outlast it and free the panel for an item hint.
  quarn::PBRemoveCardNotify clear;
  clear.set_room_id(kRoom);
  clear.set_card_id(1003);
  world.Receive(clear);
  world.Advance(4.5);
  world.MyState(Me({13, 4}, {1002, 1002, 1005}));
  world.Advance(0.3);
  ASSERT_EQ(world.View()->currentGuideIndex, 7);
  EXPECT_TRUE(SaveScreenshot("guide_item_hint.png"));

  // The countdown's lesson, its finger on the countdown; then the closing screen over the menu.
  world.Advance(0.5);
  // Using the item closes its hint; otherwise the countdown's hint would find the panel busy.
  world.View()->Item1->OnClick.Raise();
  quarn::PBPlayerInfo lesson = Me({}, {1002});
  lesson.set_nextpicktime(static_cast<int32_t>(world.Now() + 14));
  auto* limit = lesson.add_buffs();
  limit->set_id(3);
  limit->set_effect(1);
  world.MyState(lesson);
  world.Advance(0.3);
  ASSERT_EQ(world.View()->currentGuideIndex, 3);
  EXPECT_TRUE(SaveScreenshot("guide_countdown_hint.png"));
  // Opens the closing screen directly, without playing the match to its end.
  world.battle->OpenGuidePanelUI(4, "");
  world.Pump([&] {
    auto* model = world.ui->GetTop<Brisko::UITipPanelModel>();
    return model && model->GetView<Brisko::UITipPanelView>() &&
           model->GetView<Brisko::UITipPanelView>()->Started();
  });
  world.Frames(2);
  EXPECT_TRUE(SaveScreenshot("guide_closing_screen.png"));
}

TEST(BattleExtrasScreenshotTest, CowsOverTheBoard) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me", 2, 12), Player(7, "小红", 2, 30)});
  world.StartMatch(Board(), 1);
  Brisko::CowCrash::Seed(6);  // the same runs every time, for the reference picture
  quarn::PBPlayerInfo me = Me({16}, {1002, 1005});
  auto* cows = me.add_buffs();
  cows->set_id(6);
  cows->set_effect(4);
  // The end time lies 12 seconds ahead, well beyond the 1.3 seconds that pass before the picture.
  cows->set_value(static_cast<int32_t>(world.Now() + 12));
  world.MyState(me);
  world.Pump([&] {
    return world.View()->LayoutScrollView->FindDeep("cow") &&
           world.View()->LayoutScrollView->FindDeep("cow")->GetComponent<Engine::UI::Image>()->Enabled;
  });
  world.Advance(1.3);
  EXPECT_TRUE(SaveScreenshot("cows_over_board.png"));
}

TEST(BattleExtrasScreenshotTest, BarrageLinesInFlight) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me", 2, 12), Player(7, "小红", 2, 30), Player(8, "阿明", 2, 18)});
  world.StartMatch(Board(), 1);
  world.MyState(Me({7}, {1002, 1005, 1005}));
  world.View()->Layout->GetComponent<Brisko::BarrageClone>()->Seed(8);  // the same lanes every time
  const char* lines[] = {"大家好！", "这局我要赢",       "牛来啦~~~", "手速太快了吧",
                         "666",      "谁给我送的温暖？", "再来一局",  "加油加油"};
  for (const char* text : lines) {
    quarn::PBUserMsgNotify line;
    line.set_name("小红");
    line.set_msg(text);
    world.Receive(line);
    world.Advance(0.4);
  }
  // The first line has now flown for 8 * 0.4 + 0.6 = 3.8 seconds and the last for 1.0, so the
  // picture catches them spread across the board.
  world.Advance(0.6);
  EXPECT_TRUE(SaveScreenshot("barrage_in_flight.png"));
}

}  // namespace
