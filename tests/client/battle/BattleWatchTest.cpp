// The battle screen of a player who watches a private room: the room and its pile as the players see
// them, the seats' points as they stand, and nothing of a seat: no hand, items, chat line or picks.

#include <gtest/gtest.h>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UIModel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

using namespace BattleTest;

constexpr int32_t kCustomRoom = 2;

std::string TextOf(const Engine::Widget* root, const std::string& path) {
  const Engine::Widget* w = root ? root->Find(path) : nullptr;
  auto* text = w ? w->GetComponent<Engine::UI::Text>() : nullptr;
  return text ? text->Value : "<none>";
}

class BattleWatchTest : public ::testing::Test {
 protected:
  // The watch's yes has set the room and made the player a watcher; the server's feed follows: the
  // room mid-match, then its pile as it lies.
  void WatchMidMatch() {
    world.account->User.RoomId = kRoom;
    world.battle->Watching = true;
    world.EnterRoom({Player(7, "host", 3, 20), Player(8, "guest", 3, 10)}, kCustomRoom);
    world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  }
  bool Visible(const std::string& name) const {
    const Engine::Widget* w = world.View()->Owner()->Find(name);
    return w != nullptr && w->ActiveInHierarchy();
  }

  BattleTestWorld world;
};

TEST_F(BattleWatchTest, TheScreenSaysWatchingAndShowsTheSeatsButNothingOfAHand) {
  WatchMidMatch();
  Brisko::UIBattleView* view = world.View();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Visible("WatchingPanel"));
  EXPECT_EQ(TextOf(view->WatchingPanel, "Text"), "观战中");
  for (const char* part : {"UserCards", "CardLimitText", "LimitLabel", "Countdown", "ItemSlot1", "Item1", "Item2",
                           "Item3", "InputMsg", "BtnSendMsg", "PreparePanel"}) {
    EXPECT_FALSE(Visible(part)) << part;
  }
  EXPECT_TRUE(Visible("BtnExit")) << "a watcher may leave while the match runs";
  // The seats show the points made before the watcher came.
  EXPECT_EQ(TextOf(world.battle->playerItems[0].Get(), "CardCountImage/CardCount"), "20");
  EXPECT_EQ(TextOf(world.battle->playerItems[1].Get(), "CardCountImage/CardCount"), "10");

  Engine::Widget* card = world.Card(1);
  ASSERT_NE(card, nullptr);
  world.Tap(card);
  world.Frames(3);
  EXPECT_TRUE(world.SentSoFar("PBPickCardREQ").empty()) << "a watcher's tap takes no card";
}

// After a round the screen goes back to the waiting room without the prepare button; the end shows
// no banner of a win or a death, only the result screen.
TEST_F(BattleWatchTest, BetweenRoundsTheWatcherWaitsWithoutAPrepareButton) {
  WatchMidMatch();
  quarn::PBRoomEndNotify end;
  end.set_room_id(kRoom);
  end.set_room_type(kCustomRoom);
  for (auto [uid, score] : {std::pair<uint32_t, int32_t>{7, 0}, {8, 0}}) {
    auto* info = end.add_info();
    info->set_uid(uid);
    info->set_score(score);
  }
  world.Receive(end);
  world.Frames(2);
  EXPECT_FALSE(Visible("DiePanel")) << "all scores 0 would say 'You Died' to a player";
  world.Advance(2.1);
  Brisko::UIBattleResultModel* result = nullptr;
  ASSERT_TRUE(world.Pump([&] {
    result = world.ui->GetTop<Brisko::UIBattleResultModel>();
    return result && result->View() && result->View()->Started();
  }));
  world.Frames(1);
  world.Tap(result->GetView<Brisko::UIBattleResultView>()->BtnClose->Owner());
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleResultModel>() == nullptr; }));
  ASSERT_NE(world.View(), nullptr) << "the watcher stays for the next round";
  EXPECT_FALSE(Visible("PreparePanel"));
  EXPECT_TRUE(Visible("WatchingPanel"));
  EXPECT_TRUE(world.battle->Watching);
}

// The room closes when its last player leaves: the server's leave notice names the watcher itself.
TEST_F(BattleWatchTest, TheRoomsClosingTakesTheWatcherBackToTheMenu) {
  WatchMidMatch();
  quarn::PBLeaveRoomNotify someoneElse;
  someoneElse.set_room_id(kRoom);
  someoneElse.set_uid(7);
  world.Receive(someoneElse);
  world.Frames(2);
  ASSERT_NE(world.View(), nullptr) << "a player leaving leaves the watcher watching";

  quarn::PBLeaveRoomNotify closed;
  closed.set_room_id(kRoom);
  closed.set_uid(kMyUid);
  world.Receive(closed);
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleModel>() == nullptr; }));
  EXPECT_EQ(world.account->User.RoomId, 1u);
  EXPECT_FALSE(world.battle->Watching);
  EXPECT_EQ(world.ConfirmText(), "你观看的房间已解散");
}

// Leaving by the exit button ends the watching: the next room is a player's again.
TEST_F(BattleWatchTest, LeavingEndsTheWatching) {
  WatchMidMatch();
  ASSERT_TRUE(world.Tap(world.View()->BtnExit->Owner()));
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleModel>() == nullptr; }));
  EXPECT_EQ(world.SentSoFar("PBLeaveRoomREQ").size(), 1u);
  EXPECT_FALSE(world.battle->Watching);
  quarn::PBRoomStateNotify next;
  next.set_room_id(kRoom + 1);
  next.set_room_type(kCustomRoom);
  *next.add_players() = Player(kMyUid, "me", 1);
  world.Receive(next);
  ASSERT_TRUE(world.Pump([&] { return world.View() != nullptr && world.View()->Started(); }));
  EXPECT_TRUE(Visible("UserCards"));
  EXPECT_FALSE(Visible("WatchingPanel"));
}

}  // namespace
