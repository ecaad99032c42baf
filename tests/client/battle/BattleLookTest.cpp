// What a player sees of the battle and result screens' empty states, read from the drawn frame.

#include <gtest/gtest.h>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/ui/Button.h"

namespace {

using namespace BattleTest;

int Channel(uint32_t rgba, int shift) {
  return static_cast<int>((rgba >> shift) & 0xFF);
}
bool NearWhite(uint32_t rgba) {
  return Channel(rgba, 24) > 245 && Channel(rgba, 16) > 245 && Channel(rgba, 8) > 245;
}

// A private room before its first match: nobody has items yet, so the three item buttons show
// their empty slots, not a plain white square each.
TEST(BattleLookTest, ItemButtonsWithoutAnItemShowTheirEmptySlot) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me", 1), Player(201, "小红", 1)});
  world.Frames(2);
  ASSERT_TRUE(world.View()->PreparePanel->ActiveSelf());
  Engine::HeadlessBackend backend(1080, 1920);  // one pixel per canvas unit
  backend.DrawNow();
  for (Engine::UI::Button* item : {world.View()->Item1, world.View()->Item2, world.View()->Item3}) {
    ASSERT_NE(item, nullptr);
    const Engine::RectF at = item->Owner()->WorldRect();
    const uint32_t middle = backend.PixelAt(static_cast<int>(at.Center().X), static_cast<int>(at.Center().Y));
    EXPECT_FALSE(NearWhite(middle)) << item->Owner()->Name() << " draws " << std::hex << middle;
  }
}

// The out banner lies over the board: at both of its ends the ribbon itself is drawn, so no card
// shows through a cut in a tail and the tail does not read as lying beneath the cards.
TEST(BattleLookTest, TheOutBannersTailsCoverTheBoardAtBothEnds) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me", 2), Player(201, "小红", 2)});
  world.StartMatch(FourCorners(2, 2, 1001, 1, 0), 0);
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 4);
  world.MyState(me);
  world.Frames(2);
  ASSERT_TRUE(world.View()->DiePanel->ActiveInHierarchy());
  Engine::HeadlessBackend backend(1080, 1920);
  backend.DrawNow();
  const Engine::RectF banner = world.View()->DiePanel->WorldRect();
  // The tails' height runs from about a quarter to nine tenths of the picture.
  for (const float down : {0.4f, 0.55f, 0.7f}) {
    const int y = static_cast<int>(banner.Y + banner.H * down);
    for (const int x : {static_cast<int>(banner.X) + 8, static_cast<int>(banner.X + banner.W) - 8}) {
      const uint32_t pixel = backend.PixelAt(x, y);
      const int r = Channel(pixel, 24), g = Channel(pixel, 16);
      EXPECT_TRUE(r > 90 && g < 80 && r > 2 * g)
          << "at " << x << "," << y << " the banner draws " << std::hex << pixel;
    }
  }
}

// A solo result, where no video is offered: the one button left is in the middle of the panel.
TEST(BattleLookTest, TheResultScreensOnlyButtonIsCentred) {
  BattleTestWorld world;
  world.EnterRoom({Player(kMyUid, "me", 2)});
  quarn::PBRoomEndNotify end;
  end.set_room_id(kRoom);
  end.set_room_type(1);
  auto* info = end.add_info();
  info->set_uid(kMyUid);
  info->set_name("me");
  info->set_score(10);
  world.Receive(end);
  world.Advance(2.2);
  Brisko::UIBattleResultModel* model = nullptr;
  ASSERT_TRUE(world.Pump([&] {
    model = world.ui->GetTop<Brisko::UIBattleResultModel>();
    return model && model->View() && model->View()->Started();
  }));
  world.Frames(2);
  auto* view = model->GetView<Brisko::UIBattleResultView>();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->BtnShare->Owner()->ActiveInHierarchy()) << "no video is ready in this world";
  const float middle = view->Owner()->WorldRect().Center().X;
  EXPECT_NEAR(view->BtnClose->Owner()->WorldRect().Center().X, middle, 0.5);
}

}  // namespace
