/*
 * Follows a match from its end notice to the result screen and on to whatever comes next: the
 * menu, the prepare panel of a private room, another round or another room. Tests start a match
 * with Play, send an end built by End, advance past the two-second delay and pick up the screen
 * with WaitForResult before they read its rows or tap its buttons. Others leave the room early or
 * send notices for a different room, and check that the battle state and the player's room id
 * change just when they should. Keyboard handling on the battle screen, Escape and Enter, is
 * covered as well.
 */
#include <gtest/gtest.h>

#include "client/audio/AudioManager.h"
#include "client/battle/BattleTestWorld.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/battle/UIBattleResultView.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace {

using namespace BattleTest;

std::string TextOf(const Engine::Widget* root, const std::string& path) {
  const Engine::Widget* w = root ? root->Find(path) : nullptr;
  auto* text = w ? w->GetComponent<Engine::UI::Text>() : nullptr;
  return text ? text->Value : "<none>";
}

class BattleLifecycleTest : public ::testing::Test {
 protected:
  // Room type 1 is a queue room, 2 a private room and 3 a solo game; closing the results acts
  // differently for 1 and 2. The third player has no name on purpose, and the board gets a single
  // card, which Card(1) finds.
  void Play(int32_t roomType) {
    world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "rival", 2), Player(8, "", 2)}, roomType);
    world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  }
  // Standings go into the notice in the order given, unsorted, so a test can check that the result
  // screen does the ranking itself.
  quarn::PBRoomEndNotify End(int32_t roomType, std::vector<std::pair<uint32_t, int32_t>> standings) {
    quarn::PBRoomEndNotify end;
    end.set_room_id(kRoom);
    end.set_room_type(roomType);
    for (auto [uid, score] : standings) {
      auto* info = end.add_info();
      info->set_uid(uid);
      // Player 8 stays nameless here too; the result screen then shows the uid, "8", in place of a
      // name.
      info->set_name(uid == kMyUid ? "me" : uid == 7 ? "rival" : "");
      info->set_score(score);
    }
    return end;
  }
  // The model can be on top before its view exists or has started, and rows and buttons are read
  // from the view, so all three are waited for. Returns null when no result screen was on top at
  // the last look.
  Brisko::UIBattleResultModel* WaitForResult() {
    Brisko::UIBattleResultModel* model = nullptr;
    world.Pump([&] {
      model = world.ui->GetTop<Brisko::UIBattleResultModel>();
      return model && model->View() && model->View()->Started();
    });
    return model;
  }
  // Rows come in the layout's child order, which the rank test relies on. The pointers belong to
  // the layout and are good only while the result view lives.
  std::vector<Engine::Widget*> Rows(Brisko::UIBattleResultModel* model) {
    std::vector<Engine::Widget*> rows;
    for (const auto& child : model->GetView<Brisko::UIBattleResultView>()->Layout->Children())
      if (child->Name() == "RankInfo") rows.push_back(child.get());
    return rows;
  }

  BattleTestWorld world;
};

// Builds a new world for each case, since an end notice closes the match and writes the banner,
// and neither may carry over to the next case.
TEST(BattleEndBannerTest, DependsOnWhetherThisPlayerHasTheBestScore) {
  struct Case {
    std::vector<std::pair<uint32_t, int32_t>> standings;
    bool shown;
    std::string text;
  };
  // The banner is shown when no one has a higher score than this player. A best score of 0 reads
  // "You Died", while 40 against 10 is a win. It stays hidden when the player is missing from the
  // standings or trails, 20 against 30, and the text is then still that of the out banner.
  const Case cases[] = {
      {{{kMyUid, 0}, {7, 0}}, true, "You Died"},
      {{{7, 10}, {kMyUid, 40}}, true, "对手出局 获胜"},
      {{{7, 30}, {8, 20}}, false, "出局"},
      {{{7, 30}, {kMyUid, 20}}, false, "出局"},
  };
  for (const Case& c : cases) {
    BattleTestWorld fresh;
    fresh.EnterRoom({Player(kMyUid, "me", 2), Player(7, "rival", 2)});
    fresh.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
    quarn::PBRoomEndNotify end;
    end.set_room_id(kRoom);
    end.set_room_type(1);
    for (auto [uid, score] : c.standings) {
      auto* info = end.add_info();
      info->set_uid(uid);
      info->set_score(score);
    }
    fresh.Receive(end);
    // State 0 means no match is running; during one it is 2.
    EXPECT_EQ(fresh.battle->CurrentRoomState, 0);
    EXPECT_EQ(fresh.View()->DiePanel->ActiveSelf(), c.shown);
    EXPECT_EQ(TextOf(fresh.View()->DiePanel, "Text"), c.text);
  }
}

TEST_F(BattleLifecycleTest, ResultScreenOpensTwoSecondsLaterWithDenseRanks) {
  Play(1);
  // Sent out of order to test the sorting: 50, 50, 30 become ranks 1, 1, 2. Ranks are dense, so
  // the 30 after a tie is second and not third. The tied players appear in the order they were
  // sent.
  world.Receive(End(1, {{8, 30}, {kMyUid, 50}, {7, 50}}));
  // 1.9 seconds is still too early; the next 0.2 brings the total to 2.1.
  world.Advance(1.9);
  EXPECT_EQ(world.ui->GetTop<Brisko::UIBattleResultModel>(), nullptr);
  world.Advance(0.2);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  const auto rows = Rows(model);
  ASSERT_EQ(rows.size(), 3u);
  const char* names[] = {"me", "rival", "8"};
  const char* ranks[] = {"1", "1", "2"};
  for (int i = 0; i < 3; ++i) {
    // Rows of rank 1 use a label of their own and an icon; the others use the plain Rank label.
    // Both tied rows count as first, so the test goes by rank and not by position.
    const bool first = i < 2;
    EXPECT_EQ(TextOf(rows[i], "Name"), names[i]);
    EXPECT_EQ(rows[i]->Find("RankFirst")->ActiveSelf(), first);
    EXPECT_EQ(rows[i]->Find("FirstIcon")->ActiveSelf(), first);
    EXPECT_EQ(rows[i]->Find("Rank")->ActiveSelf(), !first);
    EXPECT_EQ(TextOf(rows[i], first ? "RankFirst/Text" : "Rank/Text"), ranks[i]);
    EXPECT_EQ(rows[i]->Find("Me")->ActiveSelf(), i == 0);
  }
  EXPECT_EQ(TextOf(rows[2], "Score"), "30");
  // Checks the drawn positions too, since child order alone does not show where the layout puts a
  // row.
  EXPECT_LT(rows[0]->WorldRect().Y, rows[1]->WorldRect().Y);
  EXPECT_EQ(world.battle->Myrank, 1);
  EXPECT_EQ(world.battle->MyScore, 50);
  EXPECT_FALSE(model->GetView<Brisko::UIBattleResultView>()->BtnShare->Owner()->ActiveSelf())
      << "no main menu with a video ready: no share button";
}

TEST_F(BattleLifecycleTest, PrivateRoomGoesBackToThePreparePanelWithItsPlayers) {
  Play(2);
  world.Receive(End(2, {{kMyUid, 20}, {7, 10}}));
  world.Advance(2.1);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  world.Frames(1);
  world.Tap(model->GetView<Brisko::UIBattleResultView>()->BtnClose->Owner());
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleResultModel>() == nullptr; }));
  ASSERT_NE(world.View(), nullptr) << "the battle screen stays for the next round";
  // Closing the results clears the old board but keeps the room, its number and its three players,
  // since the next round is played by the same group.
  EXPECT_TRUE(world.BoardCards().empty());
  EXPECT_TRUE(world.View()->PreparePanel->ActiveSelf());
  EXPECT_EQ(world.account->User.RoomId, kRoom);
  EXPECT_EQ(TextOf(world.View()->RoomID->Owner(), ""), std::to_string(kRoom));
  EXPECT_EQ(world.battle->players.size(), 3u);
  EXPECT_EQ(TextOf(world.battle->playerItems[1].Get(), "Name"), "rival");
  // The rank of the finished round is wiped and must not show up in the next one.
  EXPECT_EQ(world.battle->Myrank, 0);
}

// The end banner writes over the out banner's text; a player who is out in the next round of the
// private room is told he is out, not that he won the last one.
// The match is over once its end comes: the pick countdown does not tick on under the win banner.
TEST_F(BattleLifecycleTest, TheEndStopsThePickCountdown) {
  Play(3);  // solo
  // The pick time is a whole number of seconds and the cast drops any fraction. Started at 100.6,
  // the target would be 109, just 8.4 seconds away, and the countdown would not reliably read
  // 00:09.
  world.AlignToSecond();
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2, 40);
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 9));
  world.MyState(me);
  world.Frames(1);
  ASSERT_EQ(world.View()->Countdown->Value, "00:09");
  world.Receive(End(3, {{kMyUid, 40}}));
  ASSERT_TRUE(world.View()->DiePanel->ActiveSelf()) << "the win banner";
  EXPECT_EQ(world.View()->Countdown->Value, "");
  // Long enough for the countdown to tick at least once if it were still running, yet short of the
  // two seconds after which the result screen opens.
  world.Advance(1.5);
  EXPECT_EQ(world.View()->Countdown->Value, "");
  EXPECT_EQ(world.View()->DieCountdownTime, 0);
}

// Escape on the battle screen asks first; Escape again takes the question back, OK leaves the room.
TEST_F(BattleLifecycleTest, EscapeAsksBeforeLeavingTheBattle) {
  using Key = Engine::InputSystem::Key;
  Play(1);
  // Looks for the box once and then waits for its view, so the question must already be on top
  // when the key press returns; otherwise the answer is null.
  const auto question = [&]() -> Brisko::UIConfirmBoxView* {
    auto* box = world.ui->GetTop<Brisko::UIConfirmBoxModel>();
    return box && world.Pump([&] { return box->View() && box->View()->Started(); })
               ? box->GetView<Brisko::UIConfirmBoxView>()
               : nullptr;
  };
  world.input->KeyDown(Key::kEscape);
  Brisko::UIConfirmBoxView* box = question();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->MessageText->Value, Brisko::UIBattleModel::kLeaveQuestion);
  world.input->KeyDown(Key::kEscape);
  world.Frames(2);
  EXPECT_EQ(world.ui->GetTop<Brisko::UIConfirmBoxModel>(), nullptr);
  EXPECT_NE(world.ui->GetTop<Brisko::UIBattleModel>(), nullptr) << "still in the battle";
  // Taking the question back must not have told the server anything.
  EXPECT_TRUE(world.Requests<quarn::PBLeaveRoomREQ>().empty());

  world.input->KeyDown(Key::kEscape);
  // Fetched again because the second Escape closed the first box, and the old pointer went with
  // it.
  box = question();
  ASSERT_NE(box, nullptr);
  world.Tap(box->BtnOK->Owner());
  EXPECT_TRUE(world.WaitForRequests<quarn::PBLeaveRoomREQ>(1));
}

// Enter in the chat line sends it, like the send button, and the line stays ready for the next one.
TEST_F(BattleLifecycleTest, EnterSendsTheChatLine) {
  Play(1);
  // The tap gives the chat line the focus, which is what directs the typed text and the Enter key
  // to it.
  world.Tap(world.View()->InputMsg->Owner());
  world.input->TextInput("加油");
  world.input->KeyDown(Engine::InputSystem::Key::kEnter);
  ASSERT_TRUE(world.WaitForRequests<quarn::PBSendMsgREQ>(1));
  EXPECT_EQ(world.Requests<quarn::PBSendMsgREQ>()[0].msg(), "加油");
  EXPECT_EQ(world.View()->InputMsg->Value(), "");
  // Focus must stay after sending, or the player would have to tap the line again for each
  // message.
  EXPECT_EQ(world.input->Focused(), world.View()->InputMsg);
}

TEST_F(BattleLifecycleTest, NextRoundsOutBannerSaysOutAgain) {
  Play(2);
  world.Receive(End(2, {{kMyUid, 20}, {7, 10}}));
  // The win text now sits in the panel that the next round's out banner shares; the last check
  // fails if that banner is shown without writing its own text.
  ASSERT_EQ(TextOf(world.View()->DiePanel, "Text"), "对手出局 获胜");
  world.Advance(2.1);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  world.Frames(1);
  world.Tap(model->GetView<Brisko::UIBattleResultView>()->BtnClose->Owner());
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleResultModel>() == nullptr; }));

  world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0);
  // Player state 4 means out, and the player's own record alone is enough to raise the banner,
  // with no end notice.
  world.MyState(Player(kMyUid, "me", 4));
  EXPECT_TRUE(world.View()->DiePanel->ActiveSelf());
  EXPECT_EQ(TextOf(world.View()->DiePanel, "Text"), "出局");
}

TEST_F(BattleLifecycleTest, QueueRoomGoesBackToTheMenuOutOfTheRoom) {
  Play(1);
  world.Receive(End(1, {{kMyUid, 20}, {7, 10}}));
  world.Advance(2.1);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  world.Frames(1);
  // The hidden button cannot be tapped as a widget, so the tap goes to the spot where it would be
  // drawn.
  world.TapWhereDrawn(model->GetView<Brisko::UIBattleResultView>()->BtnShare->Owner());
  world.Frames(2);
  EXPECT_NE(world.ui->GetTop<Brisko::UIBattleResultModel>(), nullptr) << "a hidden share button takes no tap";
  world.Tap(model->GetView<Brisko::UIBattleResultView>()->BtnClose->Owner());
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleModel>() == nullptr; }));
  EXPECT_EQ(world.ui->GetTop<Brisko::UIBattleResultModel>(), nullptr);
  // A room id of 1 stands for being in no room; the tests below read it the same way.
  EXPECT_EQ(world.account->User.RoomId, 1u);
  EXPECT_TRUE(world.battle->players.empty());
  EXPECT_TRUE(world.battle->cardItems.empty());
  EXPECT_FALSE(world.battle->View);
  EXPECT_EQ(world.battle->MyCurrentRoomType, 0);
  // The menu's music starts some time after the screen closes, so it is waited for before the last
  // clip played is checked.
  EXPECT_TRUE(world.WaitForSound("MainAudio"));
  EXPECT_EQ(world.Played().back(), Brisko::AudioManager::ClipKey("MainAudio"));

  // The next room notice takes its room and opens a fresh battle screen.
  quarn::PBRoomStateNotify room;
  // A number other than the old room's, so that the id checked at the end can only have come from
  // this notice.
  room.set_room_id(kRoom + 5);
  room.set_room_type(1);
  *room.add_players() = Player(kMyUid, "me", 1);
  world.Receive(room);
  ASSERT_TRUE(world.Pump([&] { return world.View() != nullptr && world.View()->Started(); }));
  EXPECT_EQ(world.account->User.RoomId, kRoom + 5);
  // The new screen has ten seats whatever the number of players; just one is in the room.
  EXPECT_EQ(world.battle->playerItems.size(), 10u);
}

// The results come two seconds after the end, whatever the player did meanwhile. One who left at
// once and is already seated in another room keeps that room when he closes them.
TEST_F(BattleLifecycleTest, ResultOfARoomLeftMeanwhileClosesWithoutLeavingTheNextRoom) {
  Play(1);
  world.Receive(End(1, {{kMyUid, 0}, {7, 10}}));
  // Leaves without going through the result screen, whose two-second timer is already running and
  // is not called off by this.
  world.battle->LeaveRoom();
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom + 5);
  room.set_room_type(1);
  *room.add_players() = Player(kMyUid, "me", 1);
  world.Receive(room);
  ASSERT_TRUE(world.Pump([&] { return world.View() != nullptr && world.View()->Started(); }));
  world.Advance(2.1);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  // Makes sure the player is seated in the new room before the results are closed; otherwise the
  // same check after closing would prove little.
  ASSERT_EQ(world.account->User.RoomId, kRoom + 5);
  world.Frames(1);
  world.Tap(model->GetView<Brisko::UIBattleResultView>()->BtnClose->Owner());
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleResultModel>() == nullptr; }));
  // Gives a leave set off by the close button time to take effect, so that it would be caught
  // below.
  world.Frames(2);
  EXPECT_EQ(world.account->User.RoomId, kRoom + 5);
  ASSERT_NE(world.View(), nullptr) << "the next room's battle screen stays";
  EXPECT_EQ(world.battle->players.size(), 1u);
  EXPECT_EQ(world.battle->MyCurrentRoomType, 1);
}

TEST_F(BattleLifecycleTest, ResultClosedAfterThePrivateRoomsNextRoundStartedKeepsThatRound) {
  Play(2);
  world.Receive(End(2, {{kMyUid, 20}, {7, 10}}));
  world.Advance(2.1);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  // The next round begins while the old results are still on top. Its card lies elsewhere and is
  // of another kind than the first round's.
  world.StartMatch(FourCorners(4, 4, 1002, 1, 0), 0);
  world.Frames(1);
  world.Tap(model->GetView<Brisko::UIBattleResultView>()->BtnClose->Owner());
  ASSERT_TRUE(world.Pump([&] { return world.ui->GetTop<Brisko::UIBattleResultModel>() == nullptr; }));
  world.Frames(2);
  // Here closing must skip the clearing that normally leads back to the prepare panel: the new
  // round's one card stays and the panel stays hidden.
  EXPECT_TRUE(world.battle->loadCardSuccess);
  EXPECT_EQ(world.BoardCards().size(), 1u);
  EXPECT_FALSE(world.View()->PreparePanel->ActiveSelf());
}

TEST_F(BattleLifecycleTest, ShareWithoutTheMenuSaysTheVideoFailedToLoad) {
  Play(1);
  world.Receive(End(1, {{kMyUid, 20}}));
  world.Advance(2.1);
  auto* model = WaitForResult();
  ASSERT_NE(model, nullptr);
  auto* view = model->GetView<Brisko::UIBattleResultView>();
  // The share button is hidden without the main menu, so no tap would reach it and the handler is
  // called directly.
  model->OnBtnClick(view->BtnShare);
  ASSERT_TRUE(world.Pump([&] {
    auto* box = world.ui->GetTop<Brisko::UIConfirmBoxModel>();
    return box && box->View();
  }));
  // The leading space is part of the message and has to match.
  EXPECT_EQ(world.ui->GetTop<Brisko::UIConfirmBoxModel>()->MessageText(), " 广告加载失败");
  // The player is out of the queue room even though the video could not be shown.
  EXPECT_EQ(world.account->User.RoomId, 1u);
}

// The server may have sent a room notice just before it took the leave: it must not seat the player
// again in the room he left. Once the leave is answered, nothing more of that room is on its way.
TEST_F(BattleLifecycleTest, RoomNoticeOfTheRoomJustLeftDoesNotSeatThePlayerAgain) {
  Play(1);
  world.battle->LeaveRoom();
  // The battle screen closes without waiting for the server; no answer to the leave has been
  // received at this point.
  ASSERT_TRUE(world.Pump([&] { return world.BattleModel() == nullptr; }));
  quarn::PBRoomStateNotify stale;
  // Same room number as the one just left, which is what marks the notice as late. A notice for a
  // different room is accepted even before the leave is answered.
  stale.set_room_id(kRoom);
  stale.set_room_type(1);
  *stale.add_players() = Player(7, "rival", 2);
  world.Receive(stale);
  world.Frames(3);
  EXPECT_EQ(world.account->User.RoomId, 1u);
  EXPECT_EQ(world.BattleModel(), nullptr);
  EXPECT_TRUE(world.battle->players.empty());

  // Answered: the next room (which may carry the same number after a restart of the server) is taken.
  world.Receive(quarn::PBLeaveRoomACK());
  *stale.mutable_players(0) = Player(kMyUid, "me", 1);
  // Again the number that was turned away above; with the leave answered it now opens a battle
  // screen.
  world.Receive(stale);
  ASSERT_TRUE(world.Pump([&] { return world.View() != nullptr && world.View()->Started(); }));
  EXPECT_EQ(world.account->User.RoomId, kRoom);
}

// A start, clear, item-use or end notice of another room changes nothing of the match under way.
TEST_F(BattleLifecycleTest, MatchNoticesOfAnotherRoomAreIgnored) {
  Play(1);
  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2);
  // Two cards of kind 1001, the very kind the foreign clear names, so the hand would visibly empty
  // if that notice were taken.
  auto* held = me.add_cards();
  held->set_id(1001);
  held->set_count(2);
  world.MyState(me);
  ASSERT_EQ(world.battle->myCardItems.size(), 2u);
  // Apart from this room number the notices below would fit the current match: they name this
  // player and a card he holds. If one has an effect, the room check is what failed.
  const uint32_t other = kRoom + 1;

  quarn::PBRoomStartNotify start;
  start.set_room_id(other);
  for (const auto& e : FourCorners(4, 4, 1002, 9, 0)) *start.add_pos() = e;
  world.Receive(start);
  quarn::PBRemoveCardNotify clear;
  clear.set_room_id(other);
  clear.set_uid(kMyUid);
  clear.set_card_id(1001);
  world.Receive(clear);
  quarn::PBUserUseItemNotify used;
  used.set_room_id(other);
  used.set_uid(7);
  used.set_target(kMyUid);
  used.set_uidname("rival");
  used.set_targetname("me");
  used.set_item_id(5);
  world.Receive(used);
  quarn::PBRoomEndNotify end = End(1, {{kMyUid, 40}, {7, 10}});
  end.set_room_id(other);
  world.Receive(end);
  // Waits past the two-second delay, so that a result screen wrongly scheduled by the foreign end
  // would be open by now.
  world.Advance(2.1);
  world.Frames(3);

  EXPECT_EQ(world.BoardCards().size(), 1u) << "start: the board is not rebuilt";
  // Card 9 would come from the foreign start and card 1 from this match, so the pair tells a
  // rebuilt board from an untouched one, which a count of one card cannot.
  EXPECT_EQ(world.Card(9), nullptr);
  EXPECT_NE(world.Card(1), nullptr);
  EXPECT_EQ(world.battle->myCardItems.size(), 2u) << "clear: the hand stays";
  EXPECT_TRUE(world.battle->clearAnimalList.empty());
  EXPECT_FALSE(world.View()->Tips->ActiveSelf()) << "item use: no message";
  EXPECT_EQ(world.battle->CurrentRoomState, 2) << "end: the match goes on";
  EXPECT_FALSE(world.View()->DiePanel->ActiveSelf());
  EXPECT_EQ(world.ui->GetTop<Brisko::UIBattleResultModel>(), nullptr);

  // The same end for this room does end it: the notices above were turned away for their room only.
  world.Receive(End(1, {{kMyUid, 40}, {7, 10}}));
  EXPECT_EQ(world.battle->CurrentRoomState, 0);
}

TEST_F(BattleLifecycleTest, RoomNoticeForAnotherRoomIsIgnoredOnceInARoom) {
  Play(1);
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom + 1);
  *room.add_players() = Player(99, "x");
  world.Receive(room);
  EXPECT_EQ(world.account->User.RoomId, kRoom);
  // Still the three players seated by Play, not the single one in the notice.
  EXPECT_EQ(world.battle->players.size(), 3u);
}

}  // namespace
