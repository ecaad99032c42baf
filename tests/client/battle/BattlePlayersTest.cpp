/*
 * Drives the battle screen from the server's side: a test feeds room, start, state, leave or item
 * messages into a BattleTestWorld and then reads the texts, flags and pictures of the widgets they
 * change. Players are seated before the match starts, and the local player's full record follows,
 * because outside a match that record changes no more than his seat. The fixture's world carries
 * all of this state from one step of a test to the next. The head picture tests add a local HTTP
 * server whose answers wait on an atomic flag, so that a notice can arrive while a download is
 * still running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>

#include "client/battle/BattleTestWorld.h"
#include "client/config/LoadConfigSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TinyHttpServer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/net/ClientEnvelopes.h"
#include "support/ui/LogLines.h"

namespace {

using namespace BattleTest;

std::string TextOf(const Engine::Widget* root, const std::string& path) {
  const Engine::Widget* w = root ? root->Find(path) : nullptr;
  auto* text = w ? w->GetComponent<Engine::UI::Text>() : nullptr;
  return text ? text->Value : "<none>";
}
// Reads the widget's own flag and not that of its parents, and a path that leads nowhere counts as
// hidden.
bool Shown(const Engine::Widget* root, const std::string& path) {
  const Engine::Widget* w = root ? root->Find(path) : nullptr;
  return w && w->ActiveSelf();
}

// GoogleTest builds a new fixture for each test, so seats, records and hand start fresh. The
// shared HttpClient is not part of it: tests that look at its active count see the downloads of
// the whole process.
class BattlePlayersTest : public ::testing::Test {
 protected:
  // Looks the seat up again on each call, so a test sees the current list after a redraw. An index
  // past the end throws from at() instead of reading a stray widget.
  Engine::Widget* Slot(size_t i) const { return world.battle->playerItems.at(i).Get(); }
  // A disabled image gives null even if it still holds a sprite, since the player would see
  // nothing there.
  std::shared_ptr<const Engine::Sprite> Head(size_t i) const {
    auto* image = Slot(i)->Find("HeadIcon")->GetComponent<Engine::UI::Image>();
    return image->Enabled ? image->SpriteRef : nullptr;
  }
  // Called once the room has been entered; the own record sent after it is then drawn in full,
  // with hand, items, limit and effects.
  void Start() { world.StartMatch(FourCorners(0, 0, 1001, 1, 0), 0); }
  // State 2 is a seat without the PlayerState badge. Pass 4 for a player who is out; 3 is used
  // where the room comes up with its match already starting or running.
  static quarn::PBPlayerInfo Me(int32_t state = 2) { return Player(kMyUid, "me", state); }
  // Which field matters depends on the id. Ids 2 and 3 move the card limit by effect: from 7, an
  // effect of 2 gives 9 with id 2 and 5 with id 3. Id 1 takes a number of cards in value, while 4,
  // 5 and 7 take an end time in seconds there.
  static void AddBuff(quarn::PBPlayerInfo& p, int32_t id, int32_t effect, int32_t value) {
    auto* buff = p.add_buffs();
    buff->set_id(id);
    buff->set_effect(effect);
    buff->set_value(value);
  }

  BattleTestWorld world;
};

// Three players on ten seats leave seven invitations, and these must be the last seven: seats are
// filled from the front in the order of the notice.
TEST_F(BattlePlayersTest, RoomOfThreeFillsThreeSlotsAndInvitesToTheRest) {
  world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "", 1, 40), Player(8, "Bo", 4, 10)});
  ASSERT_EQ(world.battle->playerItems.size(), 10u);
  EXPECT_EQ(TextOf(Slot(0), "Name"), "me");
  EXPECT_EQ(TextOf(Slot(1), "Name"), "7") << "an empty name shows the uid";
  EXPECT_EQ(TextOf(Slot(1), "Uid"), "7");
  EXPECT_TRUE(Shown(Slot(1), "PlayerState")) << "state 1: not ready";
  EXPECT_FALSE(Shown(Slot(0), "PlayerState"));
  int invites = 0;
  for (size_t i = 0; i < 10; ++i) {
    if (!Shown(Slot(i), "Invite")) continue;
    ++invites;
    EXPECT_GE(i, 3u);
    // A seat nobody has taken yet reads "0" here. One that is emptied when its player leaves reads
    // "" instead, as the next test checks.
    EXPECT_EQ(TextOf(Slot(i), "Uid"), "0");
  }
  EXPECT_EQ(invites, 7);
  // The slots are laid out, not piled on one another.
  EXPECT_NE(Slot(0)->WorldRect().X, Slot(1)->WorldRect().X);
  // Seats 0 and 1 differ in X, seats 0 and 5 in Y, so the ten cannot all stand in one row or one
  // column.
  EXPECT_NE(Slot(0)->WorldRect().Y, Slot(5)->WorldRect().Y);

  // A second room notice redraws the slots with scores; state 4 shows the badge.
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  *room.add_players() = Player(kMyUid, "me", 2, 20);
  *room.add_players() = Player(8, "Bo", 4, 10);
  // Player 7 is gone from this list, so Bo moves up from seat 2 to seat 1. Seat 2 must turn back
  // into an invitation and drop the name it showed before.
  world.Receive(room);
  EXPECT_EQ(TextOf(Slot(0), "CardCountImage/CardCount"), "20");
  EXPECT_EQ(TextOf(Slot(1), "Name"), "Bo");
  EXPECT_TRUE(Shown(Slot(1), "PlayerState"));
  EXPECT_TRUE(Shown(Slot(2), "Invite"));
  EXPECT_EQ(TextOf(Slot(2), "Name"), "");
}

// The notice carries no seat number, so the seat is found by uid. Both the drawn seat and the
// stored player must change, or a later redraw would bring the old score back.
TEST_F(BattlePlayersTest, StateNoticeRedrawsTheOneSlotThatShowsThatPlayer) {
  world.EnterRoom({Player(kMyUid, "me", 2), Player(7, "rival", 2)});
  quarn::PBUserStateNotify state;
  state.set_room_id(kRoom);
  *state.mutable_info() = Player(7, "rival", 4, 50);
  world.Receive(state);
  EXPECT_EQ(TextOf(Slot(1), "CardCountImage/CardCount"), "50");
  EXPECT_TRUE(Shown(Slot(1), "PlayerState"));
  EXPECT_EQ(world.battle->players[1].score(), 50);
  EXPECT_EQ(world.battle->players[1].state(), 4);

  // The same message is sent again with another room id and a score of 99. A seat still at 50
  // shows that the room id is compared before anything is applied.
  state.set_room_id(kRoom + 1);
  state.mutable_info()->set_score(99);
  world.Receive(state);
  EXPECT_EQ(TextOf(Slot(1), "CardCountImage/CardCount"), "50") << "another room's notice is ignored";

  quarn::PBLeaveRoomNotify left;
  left.set_room_id(1);
  left.set_uid(7);
  world.Receive(left);
  // The leaver goes from the stored list as well as from the screen, and his uid and score must
  // not linger on the seat that now invites someone.
  EXPECT_EQ(world.battle->players.size(), 1u);
  EXPECT_TRUE(Shown(Slot(1), "Invite"));
  EXPECT_EQ(TextOf(Slot(1), "Uid"), "");
  EXPECT_EQ(TextOf(Slot(1), "CardCountImage/CardCount"), "0");
}

TEST_F(BattlePlayersTest, ItemsGoHighestIdFirstWithTheirPicturesAndATapUsesThem) {
  world.EnterRoom({Me()});
  Start();
  quarn::PBPlayerInfo me = Me();
  // The ids come unsorted and with a duplicate. Sorted downwards with both copies kept they are
  // 16, 16, 3, one for each button.
  for (int32_t id : {16, 3, 16}) me.add_items()->set_id(id);
  world.MyState(me);
  auto* view = world.View();
  const Engine::UI::Button* buttons[] = {view->Item1, view->Item2, view->Item3};
  const char* ids[] = {"16", "16", "3"};
  const auto& table = world.battle->configSystem->table;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TextOf(buttons[i]->Owner(), "ItemId"), ids[i]);
    EXPECT_EQ(TextOf(buttons[i]->Owner(), "Name"), table.GetItemByID(std::stoi(ids[i]))->Name);
    EXPECT_EQ(buttons[i]->Owner()->GetComponent<Engine::UI::Image>()->SpriteRef,
              world.battle->configSystem->itemImageSprites.at(std::stoi(ids[i])));
  }
  world.Frames(1);
  world.Tap(view->Item3->Owner());
  ASSERT_TRUE(world.WaitForRequests<quarn::PBUseItemREQ>(1));
  // Item 3 is second in the record but on the third button, so the request proves that a tap sends
  // the id drawn on that button and not the one at its place in the record.
  EXPECT_EQ(world.Requests<quarn::PBUseItemREQ>()[0].item_id(), 3);

  // Going from three items to one must empty the buttons left over, action included, or a tap on a
  // blank button would still use the old item. Item1 has now been drawn twice and must hold one
  // action, as two would send two requests for one tap.
  me.clear_items();
  me.add_items()->set_id(7);
  world.MyState(me);
  EXPECT_EQ(TextOf(view->Item2->Owner(), "ItemId"), "") << "a button without an item is emptied";
  EXPECT_FALSE(view->Item2->Owner()->GetComponent<Engine::UI::Image>()->Enabled);
  EXPECT_EQ(view->Item2->OnClick.Count(), 0u);
  EXPECT_EQ(view->Item1->OnClick.Count(), 1u) << "one use action per redraw";
}

TEST_F(BattlePlayersTest, ItemWhosePictureFailedIsLoggedShowsNoPictureAndStillTakesATap) {
  // Stands before the record is sent, so that the line logged during the redraw is caught.
  BriskoTestSupport::LogLines log;
  world.EnterRoom({Me()});
  Start();
  // What the configuration keeps for an item picture that failed to load.
  world.battle->configSystem->itemImageSprites[5] = std::make_shared<const Engine::Sprite>();
  quarn::PBPlayerInfo me = Me();
  me.add_items()->set_id(5);
  world.MyState(me);
  // The item id is appended straight to the message, which is why it ends in 5.
  EXPECT_TRUE(log.Contains("item image config is null!!!!!!!!!!!!!!!!!!!!!!!!!5"));
  auto* image = world.View()->Item1->Owner()->GetComponent<Engine::UI::Image>();
  EXPECT_EQ(image->SpriteRef, nullptr);
  world.Frames(1);
  world.Tap(world.View()->Item1->Owner());
  ASSERT_TRUE(world.WaitForRequests<quarn::PBUseItemREQ>(1));
  EXPECT_EQ(world.Requests<quarn::PBUseItemREQ>()[0].item_id(), 5);

  // The same button now gets an item whose picture did load. The tint is checked along with the
  // sprite, because a picture on an image left transparent would be set and still not be seen.
  me.mutable_items(0)->set_id(4);
  world.MyState(me);
  EXPECT_EQ(image->SpriteRef, world.battle->configSystem->itemImageSprites.at(4));
  EXPECT_EQ(image->Tint.A, 255) << "a later picture is seen";
}

TEST_F(BattlePlayersTest, EffectsShowTheirDisplays) {
  world.EnterRoom({Me()});
  Start();
  // Read once, so that the end times sent and the ones expected below come from the same second.
  const int64_t now = world.Now();
  quarn::PBPlayerInfo me = Me();
  AddBuff(me, 1, 0, 4);
  AddBuff(me, 4, 0, static_cast<int32_t>(now + 10));
  AddBuff(me, 5, 0, static_cast<int32_t>(now + 5));
  AddBuff(me, 7, 0, static_cast<int32_t>(now + 3));
  world.MyState(me);
  auto* view = world.View();
  EXPECT_TRUE(view->Fog->Owner()->ActiveSelf());
  EXPECT_EQ(TextOf(view->Fog->Owner(), "Tips"), "获得 4 张牌后消失");
  EXPECT_EQ(view->Buff4Text->Value, "免疫他人道具效果");
  EXPECT_EQ(view->Buff4Time, now + 10);
  EXPECT_TRUE(view->Buff5Panel->ActiveSelf());
  EXPECT_EQ(view->Buff5Time, now + 5);
  EXPECT_TRUE(view->StartCountDownPanel->ActiveSelf());
  EXPECT_EQ(view->StartCountDownTime, now + 3);

  // A record without buffs is how effects end: no separate message takes them away, so whatever
  // the record does not name has to be cleared.
  world.MyState(Me());
  EXPECT_FALSE(view->Fog->Owner()->ActiveSelf()) << "each own state redraws the effects from scratch";
  EXPECT_EQ(view->Buff4Text->Value, "");
  EXPECT_FALSE(view->Buff5Panel->ActiveSelf());
  EXPECT_FALSE(view->StartCountDownPanel->ActiveSelf());
}

// The record that puts a player out still carries his hand and items. Showing the out panel must
// not cut the drawing short, or the screen would keep the hand from before.
TEST_F(BattlePlayersTest, OutStateShowsTheOutPanelAfterHandAndItemsAreDrawn) {
  world.EnterRoom({Me()});
  Start();
  quarn::PBPlayerInfo me = Me(4);
  auto* card = me.add_cards();
  card->set_id(1002);
  card->set_count(2);
  me.add_items()->set_id(10);
  // Both effects still have ten seconds to run, so it is the out state that keeps them off the
  // screen and not their end time.
  AddBuff(me, 4, 0, static_cast<int32_t>(world.Now() + 10));
  AddBuff(me, 5, 0, static_cast<int32_t>(world.Now() + 10));
  world.MyState(me);
  auto* view = world.View();
  EXPECT_TRUE(view->DiePanel->ActiveSelf());
  EXPECT_TRUE(view->BtnExit->Owner()->ActiveSelf());
  // One record entry with a count of 2 becomes two separate cards in the hand.
  EXPECT_EQ(world.battle->myCardItems.size(), 2u);
  EXPECT_EQ(TextOf(view->Item1->Owner(), "ItemId"), "10");
  EXPECT_EQ(view->CardLimitText->Value, "7") << "the limit the player went out at stays shown";
  EXPECT_EQ(view->Buff4Text->Value, "");
  EXPECT_FALSE(view->Buff5Panel->ActiveSelf());
  EXPECT_TRUE(Shown(world.battle->playerItems[0].Get(), "PlayerState"));
}

// A player who is out has no pick countdown: it does not stand at its last second, nor tick on with an
// end time that came with the out state; the limit keeps its number beside its label.
TEST_F(BattlePlayersTest, GoingOutEndsThePickCountdownAndKeepsTheLimit) {
  world.EnterRoom({Me(), Player(7, "tutor", 2)});
  Start();
  // End times are whole seconds and the countdown is read to the second. Starting at a second's
  // edge keeps the reading from changing between sending the record and looking at it.
  world.AlignToSecond();
  quarn::PBPlayerInfo me = Me();
  AddBuff(me, 3, 2, 0);  // the limit dropped twice: 5
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 2));
  world.MyState(me);
  world.Frames(1);
  ASSERT_EQ(world.View()->Countdown->Value, "00:02");
  // Half a second past the end time the text still stands at 00:01: while playing, the countdown
  // stops at its last second and does not go blank.
  world.Advance(2.5);
  ASSERT_EQ(world.View()->Countdown->Value, "00:01") << "the countdown ran out while playing";

  me.set_state(4);
  // This end time lies six seconds ahead, so a screen that looked at the time alone would start
  // counting again. The out state has to win: the text is blank and the stored end time is 0.
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 6));
  world.MyState(me);
  world.Frames(1);
  EXPECT_EQ(world.View()->Countdown->Value, "");
  world.Advance(2);
  EXPECT_EQ(world.View()->Countdown->Value, "");
  EXPECT_EQ(world.View()->DieCountdownTime, 0);
  EXPECT_EQ(world.View()->CardLimitText->Value, "5");
}

TEST_F(BattlePlayersTest, OwnStateThatOutrunsTheBattleScreenIsDrawnOnceItsSlotsExist) {
  // The queue room fills and starts at once: room, start and own state arrive before the layout.
  world.HoldLayouts(true);
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  *room.add_players() = Me(3);
  *room.add_players() = Player(7, "rival", 3);
  world.Receive(room);
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  for (const auto& e : FourCorners(0, 0, 1001, 1, 0)) *start.add_pos() = e;
  world.Receive(start);
  quarn::PBPlayerInfo me = Me(3);
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 15));
  AddBuff(me, 7, 0, static_cast<int32_t>(world.Now() + 3));
  world.MyState(me);
  world.Frames(3);
  // No view exists yet, so the three messages have nothing to draw on and must be kept by the
  // battle itself.
  ASSERT_EQ(world.View(), nullptr);

  // Nothing is sent again from here on; all that is checked below comes from the kept messages.
  // The countdowns show 3 and 00:15 because they are worked out from the end times in the record,
  // not from the moment the screen opens.
  world.HoldLayouts(false);
  ASSERT_TRUE(world.Pump([&] { return world.battle->loadCardSuccess; }));
  world.Frames(1);
  EXPECT_TRUE(world.View()->StartCountDownPanel->ActiveSelf());
  EXPECT_EQ(world.View()->StartCountDownTimeText->Value, "3");
  EXPECT_EQ(world.View()->DieCountdownTime, world.Now() + 15);
  EXPECT_EQ(world.View()->Countdown->Value, "00:15");
}

// A room notice names each player's score and state, nothing more. One that comes mid-match (a
// player left) redraws the seats without taking the local player's hand, items, limit, effects or
// countdown with it.
TEST_F(BattlePlayersTest, RoomNoticeMidMatchKeepsTheOwnHandItemsEffectsAndCountdown) {
  world.EnterRoom({Me(), Player(7, "rival", 2), Player(8, "Bo", 2)});
  Start();
  const int64_t now = world.Now();
  quarn::PBPlayerInfo me = Me();
  // The own record says 10 points and the room notice below says 20, so the number on the seat
  // tells which of the two was drawn last.
  me.set_score(10);
  auto* card = me.add_cards();
  card->set_id(1002);
  card->set_count(2);
  me.add_items()->set_id(10);
  AddBuff(me, 2, 2, 0);
  AddBuff(me, 4, 0, static_cast<int32_t>(now + 10));
  me.set_nextpicktime(static_cast<int32_t>(now + 12));
  world.MyState(me);
  auto* view = world.View();
  ASSERT_EQ(world.battle->myCardItems.size(), 2u);
  ASSERT_EQ(view->CardLimitText->Value, "9");

  quarn::PBRoomStateNotify room;  // Bo left
  room.set_room_id(kRoom);
  room.set_room_type(1);
  *room.add_players() = Player(kMyUid, "me", 2, 20);
  *room.add_players() = Player(7, "rival", 2, 30);
  world.Receive(room);
  world.Frames(2);
  EXPECT_TRUE(SaveScreenshot("room_notice_mid_match.png"));
  EXPECT_EQ(world.battle->myCardItems.size(), 2u);
  EXPECT_EQ(TextOf(view->Item1->Owner(), "ItemId"), "10");
  // The redraw must not add a second action to the button, or one tap would send two requests.
  EXPECT_EQ(view->Item1->OnClick.Count(), 1u);
  EXPECT_EQ(view->CardLimitText->Value, "9");
  EXPECT_EQ(view->Buff4Text->Value, "免疫他人道具效果");
  EXPECT_EQ(view->DieCountdownTime, now + 12);
  EXPECT_EQ(TextOf(Slot(0), "CardCountImage/CardCount"), "20") << "the notice's score is drawn";
  EXPECT_TRUE(Shown(Slot(2), "Invite"));

  // The own record that follows is the whole truth again.
  world.MyState(Me());
  // Missing cards and items mean different things in the two messages: in the own record they mean
  // that the player has none, in a room notice they mean nothing.
  EXPECT_TRUE(world.battle->myCardItems.empty());
  EXPECT_EQ(TextOf(view->Item1->Owner(), "ItemId"), "");

  // The next match starts from its own records, not the last match's.
  world.battle->ClearCardData();
  Start();
  // The same notice that kept the hand a moment ago now comes after the clearing. It must not
  // bring the last match's cards back, and the limit is 7 again because the buff that made it 9 is
  // gone.
  world.Receive(room);
  EXPECT_TRUE(world.battle->myCardItems.empty());
  EXPECT_EQ(view->CardLimitText->Value, "7");
}

// The match is never started here, so the score of 30 reaches the seat while the item in the same
// record stays off the buttons.
TEST_F(BattlePlayersTest, OwnStateOutsideAMatchUpdatesOnlyTheSlot) {
  world.EnterRoom({Me()});
  quarn::PBPlayerInfo me = Me();
  me.set_score(30);
  me.add_items()->set_id(5);
  world.MyState(me);
  EXPECT_EQ(TextOf(Slot(0), "CardCountImage/CardCount"), "30");
  EXPECT_EQ(TextOf(world.View()->Item1->Owner(), "ItemId"), "");
}

TEST_F(BattlePlayersTest, ItemUseMessageNamesUserTargetAndItem) {
  world.EnterRoom({Me(), Player(7, "rival")});
  const auto& table = world.battle->configSystem->table;
  struct Case {
    uint32_t uid, target;
    std::string expected;
  };
  // In the first case user and target are the same player, and the text says "自己" in place of a
  // name. In the second the target's name is used.
  const Case cases[] = {{7, 7, "rival 对 自己 使用了 " + table.GetItemByID(12)->Name},
                        {7, kMyUid, "rival 对 me 使用了 " + table.GetItemByID(12)->Name}};
  for (const Case& c : cases) {
    quarn::PBUserUseItemNotify used;
    used.set_room_id(kRoom);
    used.set_uid(c.uid);
    used.set_target(c.target);
    used.set_uidname("rival");
    // Sent in both cases, even where the target is player 7. The first text therefore comes out
    // right just when the two uids are compared and the name is left aside.
    used.set_targetname("me");
    used.set_item_id(12);
    world.Receive(used);
    EXPECT_TRUE(world.View()->Tips->ActiveSelf());
    EXPECT_EQ(TextOf(world.View()->Tips, "Text"), c.expected);
    EXPECT_EQ(world.View()->TipsShowTime, world.Now());
  }
}

// Players without a picture of their own (bots among them) get default heads by uid: a room of
// bots shows different faces, and a player keeps his face across redraws and rooms.
TEST_F(BattlePlayersTest, PlayersWithoutAPictureGetDistinctDefaultHeadsByUid) {
  const auto& heads = world.battle->configSystem->headImageSprites;
  // The test wants four different faces, which takes at least four default pictures.
  ASSERT_GE(heads.size(), 4u) << "the shipped default heads";
  const std::vector<uint32_t> uids = {kMyUid, 9001, 9002, 9003};
  std::vector<quarn::PBPlayerInfo> players;
  for (uint32_t uid : uids) players.push_back(Player(uid, uid == kMyUid ? "me" : "Bot", 2));
  world.EnterRoom(players);
  // Holds sprite addresses, so two seats that share one picture count once and the set ends up
  // smaller than the number of players.
  std::set<const Engine::Sprite*> faces;
  for (size_t i = 0; i < uids.size(); ++i) {
    ASSERT_NE(Head(i), nullptr) << "slot " << i;
    faces.insert(Head(i).get());
    EXPECT_EQ(Head(i), world.battle->configSystem->DefaultHead(uids[i]));
  }
  EXPECT_EQ(faces.size(), uids.size()) << "four players, four faces";
  const auto dog = world.battle->configSystem->petsImageSprites.at(1001);
  EXPECT_EQ(faces.count(dog.get()), 0u) << "no seat shows the card picture";

  // The same players in another order: each keeps his own face.
  std::reverse(players.begin(), players.end());
  // Reversed, seat 0 now belongs to 9003 and the local player sits in seat 3. Heads handed out by
  // seat instead of by uid would fail here.
  quarn::PBRoomStateNotify again;
  again.set_room_id(kRoom);
  again.set_room_type(1);
  for (const auto& p : players) *again.add_players() = p;
  world.Receive(again);
  world.Frames(1);
  for (size_t i = 0; i < players.size(); ++i)
    EXPECT_EQ(Head(i), world.battle->configSystem->DefaultHead(players[i].uid())) << "slot " << i;
}

TEST_F(BattlePlayersTest, HeadPicturesComeOnlyFromWebAddressesAndFailuresKeepTheDefault) {
  BriskoTestSupport::LogLines log;
  quarn::PBPlayerInfo local = Player(8, "file");
  // An address with another scheme is refused without a download, so its log line is expected
  // right after the room is entered.
  local.set_wx_headurl("file:///etc/passwd");
  quarn::PBPlayerInfo broken = Player(9, "broken");
  // Nothing is expected to listen on this local port, so the download starts and then fails
  // without leaving the machine.
  broken.set_wx_headurl("http://127.0.0.1:1/head.png");
  world.EnterRoom({Me(), local, broken});
  const auto fallback = [&](uint32_t uid) { return world.battle->configSystem->DefaultHead(uid); };
  EXPECT_EQ(Head(0), fallback(kMyUid)) << "no address: the default head";
  EXPECT_EQ(Head(1), fallback(8));
  EXPECT_TRUE(log.Contains("not http or https"));
  // The failure comes in later, so the test waits for its log line. Looking at the head before
  // that would find the default simply because the download was not over.
  ASSERT_TRUE(world.Pump([&] { return log.Contains("head picture download failed"); }));
  EXPECT_EQ(Head(2), fallback(9));
}

TEST_F(BattlePlayersTest, DownloadedHeadLandsOnItsSlotUnlessTheSlotMovedOn) {
  std::ifstream file(std::string(BRISKO_SOURCE_DIR) + "/assets/GameRes/UI/Items/Item_1.png",
                     std::ios::binary);
  std::stringstream png;
  png << file.rdbuf();
  // Holds back the answer for /slow.png until the test lets it go. It is atomic because the
  // server's handler reads it while the test's thread writes it.
  std::atomic<bool> slowGo{false};
  TinyHttpServer server([&](const std::string&, const std::string& path, const std::string&) {
    if (path == "/slow.png")
      while (!slowGo) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (path == "/huge.png") {
      // A real PNG whose header claims 20000 x 20000: it is refused before it is decoded.
      std::string huge = png.str();
      // Bytes 16 to 23 of a PNG hold its width and height, four bytes each with the high byte
      // first: 00 00 4E 20 is 20000. Indexing the literal is fine despite its zero bytes, as
      // nothing treats it as a terminated string.
      for (int i = 0; i < 8; ++i) huge[static_cast<size_t>(16 + i)] = "\x00\x00\x4E\x20\x00\x00\x4E\x20"[i];
      return TinyHttpServer::Response{200, huge, "Content-Type: image/png\r\n"};
    }
    return TinyHttpServer::Response{200, png.str(), "Content-Type: image/png\r\n"};
  });
  quarn::PBPlayerInfo rival = Player(7, "rival");
  rival.set_wx_headurl(server.Url("/head.png"));
  world.EnterRoom({Me(), rival});
  // A width of 160 is the sign that the served picture has replaced the default head.
  ASSERT_TRUE(world.Pump([&] { return Head(1) && Head(1)->W == 160; }));

  // A download still running when the slot shows someone else is dropped.
  quarn::PBPlayerInfo slow = Player(8, "slow");
  slow.set_wx_headurl(server.Url("/slow.png"));
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  *room.add_players() = Me();
  *room.add_players() = rival;
  *room.add_players() = slow;
  // This notice starts the slow download for player 8. The next one gives his seat to player 9,
  // who has no picture address, before the server has answered.
  world.Receive(room);
  *room.mutable_players(2) = Player(9, "plain");
  world.Receive(room);
  // Released after the seat has changed hands, so the picture is certain to come too late for its
  // player.
  slowGo = true;
  // Waits until no request is running, and the frames after it give a late picture the chance to
  // land on the seat, which is what the check on seat 2 must rule out.
  world.Pump([] { return Engine::HttpClient::Shared().ActiveCount() == 0; });
  world.Frames(3);
  EXPECT_EQ(Head(2), world.battle->configSystem->DefaultHead(9));
  EXPECT_EQ(Head(1)->W, 160) << "a downloaded head is kept for its address";

  BriskoTestSupport::LogLines log;
  quarn::PBPlayerInfo huge = Player(10, "huge");
  huge.set_wx_headurl(server.Url("/huge.png"));
  *room.mutable_players(2) = huge;
  world.Receive(room);
  // The log line shows that the picture did arrive and was turned down for its size, so the
  // default head below is not just a download still on its way.
  ASSERT_TRUE(world.Pump([&] { return log.Contains("picture too large: 20000 x 20000"); }));
  world.Frames(2);
  EXPECT_EQ(Head(2), world.battle->configSystem->DefaultHead(10));
}

TEST_F(BattlePlayersTest, SlotRedrawnWhileItsHeadIsOnItsWayAsksForThePictureOnce) {
  std::ifstream file(std::string(BRISKO_SOURCE_DIR) + "/assets/GameRes/UI/Items/Item_1.png",
                     std::ios::binary);
  std::stringstream png;
  png << file.rdbuf();
  std::atomic<bool> go{false};
  // Counted in the server, so it shows the requests really made and not what the client believes
  // it asked for.
  std::atomic<int> asked{0};
  TinyHttpServer server([&](const std::string&, const std::string&, const std::string&) {
    ++asked;
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return TinyHttpServer::Response{200, png.str(), "Content-Type: image/png\r\n"};
  });
  quarn::PBPlayerInfo rival = Player(7, "rival");
  rival.set_wx_headurl(server.Url("/head.png"));
  world.EnterRoom({Me(), rival});
  // Every room notice redraws the slot while the picture is still on its way.
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  *room.add_players() = Me();
  *room.add_players() = rival;
  // With the server still holding its answer, entering the room and these two notices draw the
  // same seat three times. One request in all is allowed.
  world.Receive(room);
  world.Receive(room);
  go = true;
  ASSERT_TRUE(world.Pump([&] { return Head(1) && Head(1)->W == 160; }));
  // The count is read after all requests have ended, so that a second one still under way would
  // not be missed.
  ASSERT_TRUE(world.Pump([] { return Engine::HttpClient::Shared().ActiveCount() == 0; }));
  EXPECT_EQ(asked, 1);
}

// Room notices naming new head addresses again and again start no download per address: at most one
// per slot runs, and the heads the slots show last still come once the server answers.
TEST_F(BattlePlayersTest, AFloodOfNewHeadAddressesRunsAtMostOneDownloadPerSlot) {
  std::ifstream file(std::string(BRISKO_SOURCE_DIR) + "/assets/GameRes/UI/Items/Item_1.png",
                     std::ios::binary);
  std::stringstream png;
  png << file.rdbuf();
  std::atomic<bool> go{false};
  TinyHttpServer server([&](const std::string&, const std::string&, const std::string&) {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return TinyHttpServer::Response{200, png.str(), "Content-Type: image/png\r\n"};
  });
  world.EnterRoom({Me()});
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  std::vector<quarn::PBRoomStateNotify> notices;
  for (int n = 0; n < 6; ++n) {
    // One message object is reused for all six notices. Without clearing it, each copy would also
    // carry the players of the rounds before.
    room.clear_players();
    *room.add_players() = Me();
    for (uint32_t uid = 1; uid <= 9; ++uid) {
      quarn::PBPlayerInfo p = Player(uid, "p" + std::to_string(uid));
      // Round and uid are both part of the address, so all 54 differ and none can be served by a
      // picture fetched for another.
      p.set_wx_headurl(server.Url("/head" + std::to_string(n) + "-" + std::to_string(uid) + ".png"));
      *room.add_players() = p;
    }
    notices.push_back(room);
  }
  world.ReceiveAll(notices);
  world.Frames(3);
  // The server has not answered anything yet, so no download can have finished and lowered the
  // count before it is read.
  EXPECT_LE(Engine::HttpClient::Shared().ActiveCount(), 10u) << "54 addresses, one download per slot at most";

  go = true;
  // All nine seats must show the served picture. A seat whose download slot was taken by an
  // address from an earlier notice has to ask for its latest one once that slot is free.
  ASSERT_TRUE(world.Pump([&] {
    for (size_t i = 1; i <= 9; ++i)
      if (!Head(i) || Head(i)->W != 160) return false;
    return true;
  })) << "the last notice's heads arrive, each after a download slot came free";
}

// Back in a match after a drop, the server sends the room, the pile and the records at once, before
// any battle screen exists: the screen that opens on them shows the points already won in every seat.
TEST_F(BattlePlayersTest, AScreenOpenedOnARunningMatchShowsThePointsAlreadyWon) {
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  room.set_room_type(1);
  *room.add_players() = Player(kMyUid, "me", 3, 10);
  *room.add_players() = Player(201, "小红", 3, 30);
  *room.add_players() = Player(202, "阿明", 4, 20);
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  for (const auto& e : FourCorners(0, 0, 1001, 1, 0)) *start.add_pos() = e;
  // Both frames go out back to back through the peer, with no room entered first and no frame run
  // in between, so the start may not rely on a screen that is already open.
  world.peer.SendBinary(BriskoTestSupport::ServerFrame("PBRoomStateNotify", room.SerializeAsString()));
  world.peer.SendBinary(BriskoTestSupport::ServerFrame("PBRoomStartNotify", start.SerializeAsString()));
  ASSERT_TRUE(world.Pump([&] { return world.battle->loadCardSuccess; }));
  // Checked before the seats are read, because Slot() throws for a seat that does not exist.
  ASSERT_GE(world.battle->playerItems.size(), 3u);
  EXPECT_EQ(TextOf(Slot(1), "Name"), "小红");
  EXPECT_EQ(TextOf(Slot(1), "CardCountImage/CardCount"), "30");
  EXPECT_EQ(TextOf(Slot(2), "CardCountImage/CardCount"), "20");
  EXPECT_TRUE(Shown(Slot(2), "PlayerState")) << "out";
}

}  // namespace
