// The queue screen and the queue, hell, solo, ready and leave requests, against a scripted server.

#include <gtest/gtest.h>

#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "client/rooms/UILoadingModel.h"
#include "client/rooms/UILoadingView.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "support/menu/MenuWorld.h"
#include "support/ui/ShippedScreens.h"

namespace {

using Brisko::UILoadingModel;
using Brisko::UILoadingView;
using BriskoTestSupport::MenuWorld;

// Layouts from the catalogue that arrive only once the test lets them, so a test decides what
// happens before a screen's view exists rather than racing the catalogue's workers.
class HeldLayouts {
 public:
  Velmora::Core::UI::LayoutLoader Loader() {
    return [open = _open, load = Velmora::Core::UI::CatalogueLayouts::Loader()](const std::string& key) {
      return std::make_shared<Request>(load(key), open);
    };
  }
  void Release() { *_open = true; }

 private:
  struct Request final : Velmora::Core::UI::LayoutRequest {
    Request(std::shared_ptr<LayoutRequest> inner, std::shared_ptr<const bool> open)
        : inner(std::move(inner)), open(std::move(open)) {}
    bool IsDone() const override { return *open && inner->IsDone(); }
    bool Succeeded() const override { return inner->Succeeded(); }
    std::string Error() const override { return inner->Error(); }
    std::shared_ptr<const Engine::LayoutAsset> Result() const override { return inner->Result(); }
    void Release() override { inner->Release(); }
    std::shared_ptr<LayoutRequest> inner;
    std::shared_ptr<const bool> open;
  };
  std::shared_ptr<bool> _open = std::make_shared<bool>(false);
};

class QueueScreenTest : public ::testing::Test {
 protected:
  // The server's answer to joining the queue, then (optionally) counts, in one go.
  UILoadingModel* Queue() {
    quarn::PBAddQueueACK ack;
    ack.set_ret(0);
    world.Receive(ack);
    return world.ui->GetTop<UILoadingModel>();
  }
  void Counts(int32_t max, int32_t now) {
    quarn::PBQueueStateNotify notify;
    notify.set_maxcount(max);
    notify.set_nowcount(now);
    world.Receive(notify);
  }
  UILoadingView* View(UILoadingModel* model) {
    return world.WaitForView(model) ? model->GetView<UILoadingView>() : nullptr;
  }

  MenuWorld world;
};

TEST_F(QueueScreenTest, JoiningTheQueueSendsTheRequestInTheCurrentRoom) {
  world.battle->JoinGameQueue();
  auto sent = world.WaitForSent("PBAddQueueREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].RoomId, 1u);
}

// An accepted answer opens the queue screen, and a second one keeps the one screen.
TEST_F(QueueScreenTest, AnAcceptedQueueAnswerOpensOneQueueScreen) {
  ASSERT_NE(Queue(), nullptr);
  Queue();
  EXPECT_EQ(world.Screens(), std::vector<std::string>{"UILoadingModel"});
}

// The server refused to queue the player (no vigor after skipping the tutorial, say): the refusal
// is shown and no waiting screen pretends otherwise; a screen already open for an earlier,
// accepted answer stays.
TEST_F(QueueScreenTest, ARefusedQueueAnswerShowsWhyAndOpensNoQueueScreen) {
  quarn::PBAddQueueACK refused;
  refused.set_ret(1005);
  world.Receive(refused);
  EXPECT_EQ(world.ConfirmText(), "体力不足");
  EXPECT_EQ(world.Screens(), std::vector<std::string>{"UIConfirmBoxModel"});
  world.ui->Close<Brisko::UIConfirmBoxModel>();

  ASSERT_NE(Queue(), nullptr);
  refused.set_ret(1017);
  world.Receive(refused);
  EXPECT_EQ(world.ConfirmText(), "已在匹配队列中");
  EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UILoadingModel", "UIConfirmBoxModel"}));
}

// Counts that arrive while the layout is still loading are shown once the view is there.
TEST_F(QueueScreenTest, CountsBeforeTheViewExistsAppearOnceItIsThere) {
  HeldLayouts layouts;
  world.ui->SetLayoutLoader(layouts.Loader());
  auto* model = Queue();
  ASSERT_NE(model, nullptr);
  Counts(10, 3);
  ASSERT_EQ(model->View(), nullptr) << "the layout is held";
  EXPECT_EQ(model->nowCount, 3);
  layouts.Release();
  auto* view = View(model);
  ASSERT_NE(view, nullptr);
  world.Frames(1);
  EXPECT_EQ(view->CountText->Value, "3/10");

  Counts(10, 7);
  world.Frames(1);
  EXPECT_EQ(view->CountText->Value, "7/10");
}

TEST_F(QueueScreenTest, WhileEitherCountIsZeroTheTextKeepsItsValue) {
  auto* view = View(Queue());
  ASSERT_NE(view, nullptr);
  const std::string laidOut = view->CountText->Value;
  Counts(10, 0);
  world.Frames(1);
  EXPECT_EQ(view->CountText->Value, laidOut);
  Counts(10, 4);
  world.Frames(1);
  EXPECT_EQ(view->CountText->Value, "4/10");
  for (auto [max, now] : {std::pair{0, 5}, std::pair{10, 0}}) {
    Counts(max, now);
    world.Frames(1);
    EXPECT_EQ(view->CountText->Value, "4/10") << max << "/" << now;
  }
}

TEST_F(QueueScreenTest, CountsWithoutAQueueScreenAreDropped) {
  Counts(10, 3);
  EXPECT_TRUE(world.Screens().empty());
}

// The first tip shows at once; a new one is drawn every four seconds of game time, each an item
// description with that item's picture.
TEST_F(QueueScreenTest, TipsRotateEveryFourSecondsWithTheItemsPicture) {
  auto* view = View(Queue());
  ASSERT_NE(view, nullptr);
  world.Frames(1);
  auto shownItem = [&]() -> const sheet::ItemDefine* {
    for (const auto& item : world.config->table.Item)
      if (item.Description == view->TipText->Value) return &item;
    return nullptr;
  };
  const sheet::ItemDefine* first = shownItem();
  ASSERT_NE(first, nullptr) << view->TipText->Value;
  EXPECT_EQ(view->TipImage->SpriteRef, world.config->itemImageSprites.at(first->ID));
  const int64_t shownAt = view->TipShowTime;
  EXPECT_EQ(shownAt, world.clock->UnixSeconds());

  world.Advance(3);
  EXPECT_EQ(view->TipShowTime, shownAt) << "three seconds keep the tip";
  world.Advance(1);
  EXPECT_EQ(view->TipShowTime, shownAt + 4);
  const sheet::ItemDefine* second = shownItem();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(view->TipImage->SpriteRef, world.config->itemImageSprites.at(second->ID));
}

TEST_F(QueueScreenTest, ExitLeavesTheQueueAtOnce) {
  auto* view = View(Queue());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(world.Tap(view->BtnExit->Owner()));
  EXPECT_TRUE(world.Screens().empty());
  EXPECT_EQ(world.WaitForSent("PBDelQueueREQ").size(), 1u);
}

TEST_F(QueueScreenTest, HellAndSoloAskTheServerWithTheCurrentRoom) {
  world.battle->TryHellMode();
  world.battle->TrySoloMode();
  EXPECT_EQ(world.WaitForSent("PBTryHellModeREQ").size(), 1u);
  EXPECT_EQ(world.WaitForSent("PBSoloRoomREQ").size(), 1u);
}

TEST_F(QueueScreenTest, ReadySendsTheStateForTheRoom) {
  world.account->User.RoomId = 482913;
  world.battle->SetPlayerState(2);
  auto sent = world.WaitForSent("PBPlayerStateREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].RoomId, 482913u);
  auto req = sent[0].As<quarn::PBPlayerStateREQ>();
  EXPECT_EQ(req.room_id(), 482913u);
  EXPECT_EQ(req.state(), 2);
}

TEST_F(QueueScreenTest, RefusedReadyAndLeaveShowTheErrorText) {
  quarn::PBPlayerStateACK ready;
  ready.set_ret(1007);
  world.Receive(ready);
  EXPECT_EQ(world.ConfirmText(), "你不在该房间中");
  world.ui->Close<Brisko::UIConfirmBoxModel>();
  quarn::PBLeaveRoomACK leave;
  leave.set_ret(31337);
  world.Receive(leave);
  EXPECT_EQ(world.ConfirmText(), "31337");
}

// Leaving does not wait for the answer: the request names the room, and the player is in none.
TEST_F(QueueScreenTest, LeavingARoomTakesEffectAtOnce) {
  world.account->User.RoomId = 482913;
  world.battle->LeaveRoom();
  EXPECT_EQ(world.account->User.RoomId, 1u);
  auto sent = world.WaitForSent("PBLeaveRoomREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].RoomId, 482913u);
  EXPECT_EQ(sent[0].As<quarn::PBLeaveRoomREQ>().room_id(), 482913u);
  quarn::PBLeaveRoomACK fine;
  fine.set_ret(0);
  world.Receive(fine);
  EXPECT_EQ(world.ui->GetTop<Brisko::UIConfirmBoxModel>(), nullptr);
}

// In a private room with its battle screen: a refused ready keeps the prepare panel and says why,
// an accepted one hides it, and leaving closes the screen at once.
TEST_F(QueueScreenTest, ReadyAndLeaveOnTheBattleScreen) {
  quarn::PBRoomStateNotify room;
  room.set_room_id(482913);
  room.set_room_type(2);
  auto* me = room.add_players();
  me->set_uid(world.account->User.Uid);
  me->set_name(world.account->User.Name);
  me->set_state(1);
  world.account->User.RoomId = 482913;
  world.Receive(room);
  auto* battle = world.ui->GetTop<Brisko::UIBattleModel>();
  ASSERT_TRUE(world.WaitForView(battle));
  ASSERT_TRUE(world.Pump([&] { return world.battle->View.Get() != nullptr; }));
  Engine::Widget* prepare = world.battle->View->PreparePanel;
  ASSERT_NE(prepare, nullptr);
  ASSERT_TRUE(prepare->ActiveSelf());

  quarn::PBPlayerStateACK refused;
  refused.set_ret(1004);
  world.Receive(refused);
  EXPECT_EQ(world.ConfirmText(), "比赛已经开始");
  EXPECT_TRUE(prepare->ActiveSelf());
  world.ui->Close<Brisko::UIConfirmBoxModel>();

  quarn::PBPlayerStateACK accepted;
  accepted.set_ret(0);
  world.Receive(accepted);
  EXPECT_FALSE(prepare->ActiveSelf());

  world.battle->LeaveRoom();
  EXPECT_EQ(world.ui->GetTop<Brisko::UIBattleModel>(), nullptr);
  EXPECT_EQ(world.account->User.RoomId, 1u);
  EXPECT_EQ(world.WaitForSent("PBLeaveRoomREQ").at(0).As<quarn::PBLeaveRoomREQ>().room_id(), 482913u);
}

TEST_F(QueueScreenTest, Screenshot) {
  auto* model = Queue();
  Counts(10, 3);
  UILoadingView* view = View(model);
  ASSERT_NE(view, nullptr);
  // The same tip every time, for the reference picture: a seeded draw, due at the next frame.
  view->random.seed(3);
  view->TipShowTime = 0;
  world.Frames(2);
  ASSERT_TRUE(BriskoTestSupport::SaveScreenshot("queue.png"));
}

}  // namespace
