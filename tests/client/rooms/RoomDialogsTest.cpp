// The create-room and join-room dialogs against a scripted server, through real taps.

#include <gtest/gtest.h>

#include "client/rooms/UICreateRoomModel.h"
#include "client/rooms/UICreateRoomView.h"
#include "client/rooms/UIJoinRoomModel.h"
#include "client/rooms/UIJoinRoomView.h"
#include "support/menu/MenuWorld.h"
#include "support/ui/ShippedScreens.h"

namespace {

using Brisko::RoomSystem;
using Brisko::UICreateRoomModel;
using Brisko::UICreateRoomView;
using Brisko::UIJoinRoomModel;
using Brisko::UIJoinRoomView;
using BriskoTestSupport::MenuWorld;

class RoomDialogsTest : public ::testing::Test {
 protected:
  UICreateRoomView* OpenCreate() {
    world.ui->Show<UICreateRoomModel>();
    auto* model = world.ui->GetTop<UICreateRoomModel>();
    EXPECT_TRUE(world.WaitForView(model));
    return model ? model->GetView<UICreateRoomView>() : nullptr;
  }
  UIJoinRoomView* OpenJoin() {
    world.ui->Show<UIJoinRoomModel>();
    auto* model = world.ui->GetTop<UIJoinRoomModel>();
    EXPECT_TRUE(world.WaitForView(model));
    return model ? model->GetView<UIJoinRoomView>() : nullptr;
  }
  bool CreateOpen() const { return world.ui->GetTop<UICreateRoomModel>() != nullptr; }
  bool JoinOpen() const { return world.ui->GetTop<UIJoinRoomModel>() != nullptr; }

  MenuWorld world;
};

// The password goes along only when one was typed; the dialog is gone before the answer.
TEST_F(RoomDialogsTest, CreateSendsAPasswordOnlyWhenOneWasTyped) {
  for (const std::string password : {"", "猫咪2024"}) {
    auto* view = OpenCreate();
    ASSERT_NE(view, nullptr);
    view->Passwd->Type(password);
    ASSERT_TRUE(world.Tap(view->BtnOK->Owner()));
    EXPECT_FALSE(CreateOpen()) << password;
    // Sent requests add up over the rounds: the second round waits for two and looks at the last.
    auto sent = world.WaitForSent("PBCreateRoomREQ", password.empty() ? 1 : 2);
    ASSERT_FALSE(sent.empty());
    auto req = sent.back().As<quarn::PBCreateRoomREQ>();
    // An absent password also reads as an empty string, so only has_password tells "none sent"
    // from "empty one sent".
    EXPECT_EQ(req.has_password(), !password.empty()) << password;
    EXPECT_EQ(req.password(), password);
    EXPECT_EQ(sent.back().RoomId, 1u);
    world.Frames(1);
  }
}

TEST_F(RoomDialogsTest, CancelAndCloseLeaveTheCreateDialogWithoutARequest) {
  for (const char* button : {"BtnCancel", "BtnClose"}) {
    auto* view = OpenCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(world.Tap(view->Owner()->Find(button)));
    EXPECT_FALSE(CreateOpen()) << button;
    world.Frames(1);
  }
  // Checked after both rounds, so a request from either button fails it.
  EXPECT_TRUE(world.SentSoFar("PBCreateRoomREQ").empty());
}

// A create dialog opened again while the answer was on its way closes with it.
TEST_F(RoomDialogsTest, AnAcceptedCreateTakesTheRoomNumberAndClosesTheDialog) {
  ASSERT_NE(OpenCreate(), nullptr);
  quarn::PBCreateRoomACK ack;
  ack.set_ret(0);
  ack.set_room_id(482913);
  world.Receive(ack);
  EXPECT_EQ(world.account->User.RoomId, 482913u);
  EXPECT_EQ(world.ui->GetTop<Brisko::UIConfirmBoxModel>(), nullptr);
  EXPECT_FALSE(CreateOpen());
}

// A refusal shows the text of its row, or the bare code; the player stays in no room, and a join
// dialog stays open for another try.
TEST_F(RoomDialogsTest, RefusalsShowTheirTextAndTakeNoRoom) {
  struct Case {
    int32_t code;
    const char* text;
  };
  for (const Case c : {Case{1002, "房间号或密码错误"}, Case{1001, "房间不存在"}, Case{4242, "4242"}}) {
    ASSERT_NE(OpenJoin(), nullptr);
    quarn::PBJoinRoomACK join;
    join.set_ret(c.code);
    join.set_room_id(777777);
    world.Receive(join);
    EXPECT_EQ(world.ConfirmText(), c.text);
    EXPECT_TRUE(JoinOpen()) << c.code;
    world.ui->Close<Brisko::UIConfirmBoxModel>();

    quarn::PBCreateRoomACK create;
    create.set_ret(c.code);
    create.set_room_id(777777);
    world.Receive(create);
    EXPECT_EQ(world.ConfirmText(), c.text);
    world.ui->Close<Brisko::UIConfirmBoxModel>();
    world.ui->Close<UIJoinRoomModel>();
    EXPECT_EQ(world.account->User.RoomId, 1u);
    world.Frames(1);
  }
}

TEST_F(RoomDialogsTest, JoinWithAnEmptyNumberAsksForOneAndSendsNothing) {
  auto* view = OpenJoin();
  ASSERT_NE(view, nullptr);
  // With a password typed, the missing number is the one thing left to complain about.
  view->Passwd->Type("secret");
  ASSERT_TRUE(world.Tap(view->BtnOK->Owner()));
  EXPECT_EQ(world.ConfirmText(), "请输入房间号");
  EXPECT_TRUE(JoinOpen());
  EXPECT_TRUE(world.SentSoFar("PBJoinRoomREQ").empty());
}

// The field takes digits only; what reaches the request is the number it spells.
TEST_F(RoomDialogsTest, TheRoomNumberFieldKeepsOnlyDigits) {
  auto* view = OpenJoin();
  ASSERT_NE(view, nullptr);
  // The letter, the dash and the space are dropped, and so is the last character, a full-width
  // five that is not an ASCII digit. That leaves 1234.
  view->RoomId->Type("12a-3 4５");
  EXPECT_EQ(view->RoomId->Value(), "1234");
  ASSERT_TRUE(world.Tap(view->BtnOK->Owner()));
  auto sent = world.WaitForSent("PBJoinRoomREQ");
  ASSERT_EQ(sent.size(), 1u);
  auto req = sent[0].As<quarn::PBJoinRoomREQ>();
  EXPECT_EQ(req.room_id(), 1234u);
  EXPECT_FALSE(req.has_password());
}

// The whole text must be digits: "12a" is refused rather than read as 12, while leading zeros are
// fine and "007" gives 7. 4294967295 is the largest 32-bit value, so one more is refused. "0" and
// a refusal both end as 0 through value_or, which is why has_value is checked on its own.
TEST_F(RoomDialogsTest, RoomNumbersMustBeDecimalAndFitIn32Bits) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t number;
  };
  for (const Case c : {Case{"0", true, 0}, Case{"007", true, 7}, Case{"4294967295", true, 4294967295u},
                       Case{"4294967296", false, 0}, Case{"99999999999", false, 0}, Case{"12a", false, 0},
                       Case{"-5", false, 0}, Case{" 5", false, 0}, Case{"", false, 0}}) {
    auto parsed = RoomSystem::ParseRoomNumber(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
    EXPECT_EQ(parsed.value_or(0), c.number) << c.text;
  }
}

// A number the field could not hold in 32 bits (or text put there by other means) is refused with a
// message of its own, and nothing is sent.
TEST_F(RoomDialogsTest, JoinWithANumberBeyond32BitsSaysSoAndSendsNothing) {
  // Calls JoinRoom directly, because typing "12a" into the field would leave a valid 12.
  for (const char* entry : {"4294967296", "12a"}) {
    world.room->JoinRoom(entry, "");
    EXPECT_EQ(world.ConfirmText(), RoomSystem::kBadRoomNumberText) << entry;
    world.ui->Close<Brisko::UIConfirmBoxModel>();
  }
  EXPECT_TRUE(world.SentSoFar("PBJoinRoomREQ").empty());
}

// OK leaves the dialog open; the accepted answer takes the room and closes it.
TEST_F(RoomDialogsTest, AnAcceptedJoinTakesTheRoomAndClosesTheDialog) {
  auto* view = OpenJoin();
  ASSERT_NE(view, nullptr);
  view->RoomId->Type("482913");
  view->Passwd->Type("pw");
  ASSERT_TRUE(world.Tap(view->BtnOK->Owner()));
  auto sent = world.WaitForSent("PBJoinRoomREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].As<quarn::PBJoinRoomREQ>().password(), "pw");
  // The request has already reached the server, yet the dialog is still there: the answer closes
  // it, not the tap. The create dialog differs, as it goes at the tap.
  EXPECT_TRUE(JoinOpen());

  quarn::PBJoinRoomACK ack;
  ack.set_ret(0);
  ack.set_room_id(482913);
  world.Receive(ack);
  EXPECT_EQ(world.account->User.RoomId, 482913u);
  EXPECT_FALSE(JoinOpen());
}

TEST_F(RoomDialogsTest, CancelAndCloseLeaveTheJoinDialog) {
  for (const char* button : {"BtnCancel", "BtnClose"}) {
    auto* view = OpenJoin();
    ASSERT_NE(view, nullptr);
    // With a valid number in the field, an OK would send a request, so the empty list below is
    // down to the buttons.
    view->RoomId->Type("5");
    ASSERT_TRUE(world.Tap(view->Owner()->Find(button)));
    EXPECT_FALSE(JoinOpen()) << button;
    world.Frames(1);
  }
  EXPECT_TRUE(world.SentSoFar("PBJoinRoomREQ").empty());
}

// Checks only that the pictures can be saved, not what they show. The create dialog is closed
// first so that it is not in the second picture.
TEST_F(RoomDialogsTest, Screenshots) {
  auto* create = OpenCreate();
  ASSERT_NE(create, nullptr);
  create->Passwd->Type("猫咪2024");
  world.Frames(2);
  ASSERT_TRUE(BriskoTestSupport::SaveScreenshot("create_room.png"));
  world.ui->Close<UICreateRoomModel>();
  world.Frames(1);
  auto* join = OpenJoin();
  ASSERT_NE(join, nullptr);
  join->RoomId->Type("482913");
  world.Frames(2);
  ASSERT_TRUE(BriskoTestSupport::SaveScreenshot("join_room.png"));
}


// 观战 sends the number and password as a watch, OK as a join: each only when its button is tapped.
// A refusal leaves the dialog for another try; the yes closes it and the room is watched.
TEST_F(RoomDialogsTest, WatchAsksToWatchTheRoomTypedAndItsYesMakesThePlayerAWatcher) {
  auto* view = OpenJoin();
  ASSERT_NE(view, nullptr);
  view->RoomId->Type("482913");
  view->Passwd->Type("mima2024");
  ASSERT_TRUE(world.Tap(view->BtnOK->Owner()));
  ASSERT_FALSE(world.WaitForSent("PBJoinRoomREQ", 1).empty());
  EXPECT_TRUE(world.SentSoFar("PBWatchRoomREQ").empty()) << "a join is no watch";

  ASSERT_TRUE(world.Tap(view->BtnWatch->Owner()));
  auto sent = world.WaitForSent("PBWatchRoomREQ", 1);
  ASSERT_EQ(sent.size(), 1u);
  auto req = sent.back().As<quarn::PBWatchRoomREQ>();
  EXPECT_EQ(req.room_id(), 482913u);
  EXPECT_EQ(req.password(), "mima2024");
  EXPECT_EQ(world.SentSoFar("PBJoinRoomREQ").size(), 1u) << "and a watch no join";

  quarn::PBWatchRoomACK refused;
  refused.set_ret(1002);
  world.Receive(refused);
  EXPECT_EQ(world.ConfirmText(), "房间号或密码错误");
  EXPECT_TRUE(JoinOpen());
  EXPECT_EQ(world.account->User.RoomId, 1u);
  EXPECT_FALSE(world.battle->Watching);
  world.ui->Close<Brisko::UIConfirmBoxModel>();

  quarn::PBWatchRoomACK yes;
  yes.set_ret(0);
  yes.set_room_id(482913);
  world.Receive(yes);
  EXPECT_FALSE(JoinOpen());
  EXPECT_EQ(world.account->User.RoomId, 482913u);
  EXPECT_TRUE(world.battle->Watching);
}

TEST_F(RoomDialogsTest, WatchWithAnEmptyNumberAsksForOneAndSendsNothing) {
  auto* view = OpenJoin();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(world.Tap(view->BtnWatch->Owner()));
  EXPECT_EQ(world.ConfirmText(), "请输入房间号");
  EXPECT_TRUE(world.SentSoFar("PBWatchRoomREQ").empty());
}

}  // namespace
