#include <gtest/gtest.h>

#include "client/account/LoginNotices.h"
#include "client/battle/BattleSystem.h"
#include "client/common/Constant.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/UILoadingModel.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "client/ui/screens/main/UIMainView.h"
#include "support/account/LoginWorld.h"
#include "support/ui/LogLines.h"

namespace {

using namespace BriskoTestSupport;

// A player logged in at time T, the last moment the server was heard from.
class HeartbeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.LoginScreenReady());
    world.PressLogin();
    world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
    ASSERT_EQ(world.account->User.Uid, 7u);
    t = world.clock->UnixSeconds();
  }
  // The connection-lost box, when it is the topmost confirm box.
  Brisko::UIConfirmBoxView* LostBox() {
    auto* box = world.WaitForConfirmBox();
    auto* view = box ? box->GetView<Brisko::UIConfirmBoxView>() : nullptr;
    return view && view->MessageText->Value == Brisko::Constant::ConnectFailMessage ? view : nullptr;
  }
  void TapOk(Brisko::UIConfirmBoxView* view) { world.input->Tap(view->BtnOK->Owner()->WorldRect().Center()); }

  LoginWorld world;
  int64_t t = 0;
};

// Heartbeats go every five seconds; the one at T+15 is the first sent more than ten seconds after
// the last frame, so the box comes within the second after it, and not before.
TEST_F(HeartbeatTest, SilenceShowsTheBoxWithinASecondOfTheHeartbeatAtFifteen) {
  world.Advance(14.9);
  EXPECT_EQ(world.ConfirmBoxes(), 0u);
  const auto beats = world.WaitForSent("PBHeartbeatREQ", 2);
  ASSERT_EQ(beats.size(), 2u);
  EXPECT_EQ(beats[0].RoomId, 1u);
  EXPECT_TRUE(beats[0].Payload.empty());
  world.Advance(0.1 + 1.0);
  EXPECT_EQ(world.ConfirmBoxes(), 1u);
  EXPECT_NE(LostBox(), nullptr);
  EXPECT_TRUE(world.account->loginFlag);
  EXPECT_EQ(world.WaitForSent("PBHeartbeatREQ", 3).size(), 3u);
  // The gap goes on: no second box while the first is open.
  world.Advance(30);
  EXPECT_EQ(world.ConfirmBoxes(), 1u);
}

// Any frame from the server is a sign of life, not only a heartbeat answer.
TEST_F(HeartbeatTest, AnyIncomingFrameRestartsTheCount) {
  world.Advance(8);
  quarn::PBUserMsgNotify chat;
  chat.set_msg("hi");
  world.Receive(chat);  // at T+8
  world.Advance(8.5);   // past the heartbeat at T+15 and its check
  EXPECT_EQ(world.ConfirmBoxes(), 0u);
  world.Advance(4 + 1.0);  // the heartbeat at T+20 is twelve seconds after T+8
  EXPECT_EQ(world.ConfirmBoxes(), 1u);
}

// OK logs in again at once, with the same name, without the login screen; the accepted answer
// ends the notice and leaves the menu.
TEST_F(HeartbeatTest, OkLogsInAgainWithoutTheLoginScreen) {
  world.Advance(16);
  Brisko::UIConfirmBoxView* box = LostBox();
  ASSERT_NE(box, nullptr);
  TapOk(box);
  const auto logins = world.WaitForSent("PBLoginREQ", 2);
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[1].As<quarn::PBLoginREQ>().user_name(), "小明");
  EXPECT_EQ(world.ui->GetTop<Brisko::UILoginModel>(), nullptr);
  world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
  EXPECT_FALSE(world.account->loginFlag);
  EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UIMainModel"}));
  EXPECT_EQ(world.account->LoginPos, Brisko::LoginPos::kPostLogin);
}

// A re-login whose answer never comes is asked once more and then told to the player; the flag that
// silences the watch during a re-login is cleared, so a later silence is noticed again.
TEST_F(HeartbeatTest, AReloginLeftUnansweredIsToldAndFreesTheWatch) {
  world.Advance(16);
  Brisko::UIConfirmBoxView* box = LostBox();
  ASSERT_NE(box, nullptr);
  TapOk(box);
  ASSERT_EQ(world.WaitForSent("PBLoginREQ", 2).size(), 2u);
  EXPECT_TRUE(world.account->loginFlag);
  world.Advance(11.5);
  EXPECT_EQ(world.WaitForSent("PBLoginREQ", 3).size(), 3u);
  world.Advance(11.5);
  auto* told = world.WaitForConfirmBox();
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->GetView<Brisko::UIConfirmBoxView>()->MessageText->Value,
            Brisko::LoginNotices::NoLoginAnswer(world.peer.Url()));
  EXPECT_FALSE(world.account->loginFlag);
  EXPECT_EQ(world.ConfirmBoxes(), 1u);
}

// The line is cut just before a rewarded video grants its vigor: the request is kept (not dropped
// with the closed line) until the re-login it started is answered, and then asked for once, never
// before the server knows the player again.
TEST_F(HeartbeatTest, AVideosVigorWaitsForTheReloginAndIsAskedForOnce) {
  auto* menu = world.ui->GetTop<Brisko::UIMainModel>();
  auto* view = menu ? menu->GetView<Brisko::UIMainView>() : nullptr;
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return Brisko::UIMainView::Shown(view->BtnAD);
  }));
  world.input->Tap(view->BtnAD->Owner()->WorldRect().Center());
  world.Advance(4);  // the five-second video is nearly over
  world.peer.CloseConnection();
  ASSERT_TRUE(world.Pump([] { return !Brisko::SocketSystem::Instance()->IsConnected(); }));
  EXPECT_EQ(world.CountSent("PBLoginREQ"), 1u) << "the reward comes on the closed line";
  ASSERT_TRUE(world.Pump([&] {
    world.Advance(0.5);
    return view->adReward == 1 || world.CountSent("PBGetVigorREQ") > 0;
  }));
  // The send on the cut line has started a re-login; its answer is still to come.
  ASSERT_GE(world.WaitForSent("PBLoginREQ", 2).size(), 2u);
  world.Advance(1);
  EXPECT_EQ(view->adReward, 1) << "kept until it can be sent";
  EXPECT_EQ(world.CountSent("PBGetVigorREQ"), 0u);
  world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
  EXPECT_EQ(world.WaitForSent("PBGetVigorREQ").size(), 1u);
  world.Advance(1);
  EXPECT_EQ(view->adReward, 0);
  EXPECT_EQ(world.CountSent("PBGetVigorREQ"), 1u);
}

// A re-login while the player waits in the queue puts the player back in the queue.
TEST_F(HeartbeatTest, AReloginFromTheQueueJoinsTheQueueAgain) {
  Brisko::BattleSystem::Instance()->JoinGameQueue();
  ASSERT_EQ(world.WaitForSent("PBAddQueueREQ").size(), 1u);
  world.Receive(quarn::PBAddQueueACK());
  ASSERT_NE(world.ui->GetTop<Brisko::UILoadingModel>(), nullptr);
  world.Advance(16);
  Brisko::UIConfirmBoxView* box = LostBox();
  ASSERT_NE(box, nullptr);
  TapOk(box);
  world.WaitForSent("PBLoginREQ", 2);
  world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
  EXPECT_EQ(world.WaitForSent("PBAddQueueREQ", 2).size(), 2u);
  world.Receive(quarn::PBAddQueueACK());
  EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UIMainModel", "UILoadingModel"}));
}

// While the server stays away, every heartbeat's re-login fails again; the player sees one box.
TEST_F(HeartbeatTest, AServerThatStaysAwayShowsOneBoxNotAPile) {
  LogLines log;
  Brisko::LaunchOptions away = Brisko::LaunchOptions::Current();
  away.Server = "ws://127.0.0.1:1/";
  Brisko::LaunchOptions::SetCurrent(away);
  world.peer.CloseConnection();
  ASSERT_TRUE(world.Pump([] { return !Brisko::SocketSystem::Instance()->IsConnected(); }));
  for (size_t attempt = 1; attempt <= 4; ++attempt) {
    world.Advance(5);  // a heartbeat on the closed line: a re-login, whose connection fails
    ASSERT_TRUE(world.Pump([&] { return log.Count("127.0.0.1:1/ Connect Err") >= attempt; })) << attempt;
  }
  EXPECT_GE(world.account->PostLoginCount(), 4);
  EXPECT_EQ(world.ConfirmBoxes(), 1u);
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  const std::string text = box->GetView<Brisko::UIConfirmBoxView>()->MessageText->Value;
  EXPECT_EQ(text.rfind(Brisko::Constant::ServerStopMessage, 0), 0u) << text;
  EXPECT_NE(text.find("ws://127.0.0.1:1/"), std::string::npos) << text;
}

// The connection-lost box is open when a re-login (started by a heartbeat on the closed line) is
// refused: the open box now says the server's reason rather than losing it, and stays the only box.
TEST_F(HeartbeatTest, ARefusalWhileTheConnectionBoxIsOpenIsShownInIt) {
  world.Advance(16);
  ASSERT_NE(LostBox(), nullptr);
  world.peer.CloseConnection();
  ASSERT_TRUE(world.Pump([] { return !Brisko::SocketSystem::Instance()->IsConnected(); }));
  world.Advance(5);
  ASSERT_EQ(world.WaitForSent("PBLoginREQ", 2).size(), 2u);
  quarn::PBLoginACK refused;
  refused.set_error_msg("该账号需要原设备登录");
  world.AnswerLogin(refused);
  EXPECT_EQ(world.ConfirmBoxes(), 1u);
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetView<Brisko::UIConfirmBoxView>()->MessageText->Value, "该账号需要原设备登录");
  EXPECT_EQ(box->MessageText(), "该账号需要原设备登录");
  TapOk(box->GetView<Brisko::UIConfirmBoxView>());
  EXPECT_EQ(world.WaitForSent("PBLoginREQ", 3).size(), 3u) << "its OK still logs in again";
}

// A re-login the server refuses says why, and its OK tries again; the menu stays as it was.
TEST_F(HeartbeatTest, ARefusedReloginShowsTheServersTextAndTriesAgain) {
  world.Advance(16);
  Brisko::UIConfirmBoxView* box = LostBox();
  ASSERT_NE(box, nullptr);
  TapOk(box);
  world.WaitForSent("PBLoginREQ", 2);
  quarn::PBLoginACK refused;
  refused.set_error_msg("该账号需要原设备登录");
  world.AnswerLogin(refused);
  auto* answer = world.WaitForConfirmBox();
  ASSERT_NE(answer, nullptr);
  auto* view = answer->GetView<Brisko::UIConfirmBoxView>();
  EXPECT_EQ(view->MessageText->Value, "该账号需要原设备登录");
  EXPECT_EQ(world.account->User.Uid, 7u) << "the profile stays";
  TapOk(view);
  EXPECT_EQ(world.WaitForSent("PBLoginREQ", 3).size(), 3u);
}

}  // namespace
