#include <gtest/gtest.h>

#include "client/account/loginsdk/TapSDKHelper.h"
#include "client/account/LoginNotices.h"
#include "client/common/Constant.h"
#include "client/framework/MetaInfo.h"
#include "client/net/SocketSystem.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "engine/platform/Toast.h"
#include "engine/sdk/AntiAddictionKit.h"
#include "engine/sdk/PlatformAccount.h"
#include "engine/ui/InputField.h"
#include "support/account/LoginWorld.h"
#include "support/ui/LogLines.h"

namespace {

// The boot has created every system of the game's list: the last one is running.
int LastBootIndex() {
  return static_cast<int>(Velmora::Core::GameEntry::DefaultSystemList().size()) - 1;
}

using namespace BriskoTestSupport;

void TapButton(LoginWorld& world, Engine::UI::Button* button) {
  world.input->Tap(button->Owner()->WorldRect().Center());
}

// The request carries the platform nickname as the user name, nothing as the SDK name, the channel
// and version, the nickname again as wx_name, the device credential, and no room.
TEST(LoginFlowTest, TheLoginRequestCarriesThePlatformAccount) {
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  const quarn::PBLoginREQ req = world.PressLogin();
  EXPECT_EQ(req.user_name(), "小明");
  EXPECT_TRUE(req.has_sdk_user_name());
  EXPECT_EQ(req.sdk_user_name(), "");
  EXPECT_EQ(req.channel(), "taptap");
  EXPECT_EQ(req.version(), "1.1.0");
  EXPECT_EQ(req.wx_name(), "小明");
  EXPECT_FALSE(req.has_wx_head_url());
  EXPECT_FALSE(req.has_wx_id());
  const auto cached = Engine::Sdk::PlatformAccountStore::Load();
  ASSERT_TRUE(cached);
  EXPECT_EQ(req.js_code(), cached->Secret);
  EXPECT_TRUE(Engine::Sdk::PlatformAccountStore::IsSecret(req.js_code()));
  EXPECT_NE(req.user_name(), cached->Id) << "the TapTap id is never sent";
  EXPECT_EQ(world.Sent().back().RoomId, 1u);
  EXPECT_EQ(world.account->User.PlatFormId, cached->Id);
  EXPECT_EQ(Engine::Toast::History().back(), "小明，欢迎进入游戏");
}

// The login screen's progress texts ("Init..View....", "waiting game login！") are for the log; the
// screen shows them only when --debug-text asks for them.
TEST(LoginFlowTest, TheLoginStepsGoToTheLogAndToTheScreenOnlyWithDebugText) {
  for (const bool debugText : {false, true}) {
    SCOPED_TRACE(debugText ? "--debug-text" : "default");
    Brisko::LaunchOptions saved = Brisko::LaunchOptions::Current();
    Brisko::LaunchOptions options = saved;
    options.DebugText = debugText;
    Brisko::LaunchOptions::SetCurrent(options);
    LogLines log;
    {
      LoginWorld world;
      ASSERT_TRUE(world.LoginScreenReady());
      Engine::UI::Text* tips = world.Find("BaseLayer/Login/Tips")->GetComponent<Engine::UI::Text>();
      EXPECT_EQ(tips->Value, debugText ? "Init..View...." : "");
      world.PressLogin();
      EXPECT_EQ(tips->Value, debugText ? "waiting game login！" : "");
    }
    EXPECT_TRUE(log.Contains("Init..View...."));
    EXPECT_TRUE(log.Contains("waiting game login！"));
    Brisko::LaunchOptions::SetCurrent(saved);
  }
}

// An empty nickname logs in with the device identity, and no wx_name goes along.
TEST(LoginFlowTest, AnEmptyNicknameLogsInWithTheDeviceIdentity) {
  LoginWorld world(LoginWorld::Options{"", true, ""});
  ASSERT_TRUE(world.LoginScreenReady());
  const quarn::PBLoginREQ req = world.PressLogin();
  EXPECT_EQ(req.user_name(), Velmora::Core::MetaInfo().UUID());
  EXPECT_EQ(req.user_name().size(), 32u);
  EXPECT_FALSE(req.has_wx_name());
}

// The accepted login closes the login screen, fills the profile with the server's values, reveals
// the menu and lets the boot go on to the room and battle systems.
TEST(LoginFlowTest, AnAcceptedLoginOpensTheMenuAndFinishesTheBoot) {
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  EXPECT_EQ(world.ui->ScreenNames(), (std::vector<std::string>{"UIMainModel", "UILoginModel"}));
  world.PressLogin();
  EXPECT_EQ(Velmora::Core::GameContext::Instance()->BootIndex(), 5) << "the boot waits for the login";
  world.AnswerLogin(LoginWorld::Accepted(4242, "服务器里的名字"));
  EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UIMainModel"}));
  const Brisko::GameUserInfo& user = world.account->User;
  EXPECT_EQ(user.Uid, 4242u);
  EXPECT_EQ(user.Name, "服务器里的名字") << "the server's name replaces the nickname";
  EXPECT_EQ(user.NowPower, 4);
  EXPECT_EQ(user.MaxPower, 5);
  EXPECT_EQ(user.Province, "广东省");
  ASSERT_TRUE(user.PRankInfos);
  EXPECT_EQ(user.PRankInfos->size(), 1u);
  EXPECT_EQ(Velmora::Core::GameContext::Instance()->BootIndex(), LastBootIndex());
  EXPECT_EQ(world.Find("BaseLayer/Main/ParentUI/PlayerName")->GetComponent<Engine::UI::Text>()->Value,
            "服务器里的名字");
  EXPECT_TRUE(world.Find("BaseLayer/Main/ParentUI")->ActiveSelf());
  EXPECT_EQ(world.Find("BaseLayer/Main/ParentUI/PowerTotal")->GetComponent<Engine::UI::Text>()->Value, "4/5");
}

// A refusal shows the server's own words; OK asks again at once and the login screen stays.
TEST(LoginFlowTest, ARefusalShowsTheServersTextAndOkLogsInAgain) {
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  world.PressLogin();
  quarn::PBLoginACK refused;
  refused.set_error_msg("该账号需要原设备登录");
  world.AnswerLogin(refused);
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  auto* view = box->GetView<Brisko::UIConfirmBoxView>();
  EXPECT_EQ(view->MessageText->Value, "该账号需要原设备登录");
  TapButton(world, view->BtnOK);
  EXPECT_EQ(world.WaitForSent("PBLoginREQ", 2).size(), 2u);
  EXPECT_NE(world.ui->GetTop<Brisko::UILoginModel>(), nullptr);
  EXPECT_EQ(world.account->User.Uid, 0u);
}

// The player is told the usual text and, under it, which address could not be reached and why:
// a mistyped --server is then found on the screen, not only in the log.
TEST(LoginFlowTest, AServerThatCannotBeReachedSaysWhichAddressAndWhy) {
  LoginWorld world(LoginWorld::Options{"小明", true, "ws://127.0.0.1:1/"});
  ASSERT_TRUE(world.LoginScreenReady());
  ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  const std::string text = box->GetView<Brisko::UIConfirmBoxView>()->MessageText->Value;
  EXPECT_EQ(text.rfind("服务器维护中，稍后重试。\n", 0), 0u) << text;
  EXPECT_NE(text.find("ws://127.0.0.1:1/"), std::string::npos) << text;
  EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
  EXPECT_EQ(Brisko::Constant::ServerStopMessage, "服务器维护中，稍后重试。");
}

// A server that takes the connection and never answers the login: the request goes once more after
// ten seconds of silence, and when that one is not answered either the player is told, with the
// server's address; OK asks again, and an answer then lets the player in.
TEST(LoginFlowTest, AnUnansweredLoginIsSentAgainThenToldWithTheAddress) {
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  world.PressLogin();
  world.Advance(11.5);
  EXPECT_EQ(world.WaitForSent("PBLoginREQ", 2).size(), 2u);
  EXPECT_EQ(world.ConfirmBoxes(), 0u) << "the first silence is asked again, not shown";
  world.Advance(11.5);
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  auto* view = box->GetView<Brisko::UIConfirmBoxView>();
  EXPECT_EQ(view->MessageText->Value, Brisko::LoginNotices::NoLoginAnswer(world.peer.Url()));
  EXPECT_NE(view->MessageText->Value.find(world.peer.Url()), std::string::npos);
  TapButton(world, view->BtnOK);
  EXPECT_EQ(world.WaitForSent("PBLoginREQ", 3).size(), 3u);
  world.AnswerLogin(LoginWorld::Accepted(9, "小明"));
  EXPECT_EQ(world.account->User.Uid, 9u);
  EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UIMainModel"}));
  EXPECT_FALSE(world.account->LoginPending());
}

// The first connection fails; OK on the notice logs in again at once on the re-login path, and the
// answer that comes there, with no player logged in yet, is the first login: it releases the boot.
TEST(LoginFlowTest, AFirstLoginAcceptedOnTheReloginPathReleasesTheBoot) {
  LoginWorld world(LoginWorld::Options{"小明", true, "ws://127.0.0.1:1/"});
  ASSERT_TRUE(world.LoginScreenReady());
  ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  Brisko::LaunchOptions back = Brisko::LaunchOptions::Current();
  back.Server = world.peer.Url();  // the server is back
  Brisko::LaunchOptions::SetCurrent(back);
  TapButton(world, box->GetView<Brisko::UIConfirmBoxView>()->BtnOK);
  const auto sent = world.WaitForSent("PBLoginREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].As<quarn::PBLoginREQ>().user_name(), "小明");
  EXPECT_EQ(world.account->LoginPos, Brisko::LoginPos::kPostLogin);
  world.AnswerLogin(LoginWorld::Accepted(31, "小明"));
  EXPECT_EQ(world.account->User.Uid, 31u);
  EXPECT_EQ(Velmora::Core::GameContext::Instance()->BootIndex(), LastBootIndex());
  EXPECT_EQ(world.Screens(), (std::vector<std::string>{"UIMainModel"}));
  EXPECT_FALSE(world.account->loginFlag);
}

// Without a cached account the SDK's own prompt asks for a nickname; its cancel is the SDK's
// cancel, which the game reports as a failed platform login.
TEST(LoginFlowTest, TheSignInPromptCachesTheAccountAndItsCancelIsReported) {
  LoginWorld world(LoginWorld::Options{"-", true, ""});
  ASSERT_TRUE(world.LoginScreenReady());
  ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
  ASSERT_TRUE(world.Pump([&] { return world.Find("TopLayer/TapTapSignIn/BtnCancel") != nullptr; }));
  world.Tap("TopLayer/TapTapSignIn/BtnCancel");
  auto* box = world.WaitForConfirmBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetView<Brisko::UIConfirmBoxView>()->MessageText->Value, "登录TapTap平台失败，稍后重试。");
  TapButton(world, box->GetView<Brisko::UIConfirmBoxView>()->BtnOK);
  EXPECT_FALSE(Engine::Sdk::PlatformAccountStore::Load());

  ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
  ASSERT_TRUE(world.Pump([&] { return world.Find("TopLayer/TapTapSignIn/Nickname") != nullptr; }));
  auto* field = world.Find("TopLayer/TapTapSignIn/Nickname")->GetComponent<Engine::UI::InputField>();
  world.input->SetFocus(field);
  world.input->TextInput("阿花");
  world.Tap("TopLayer/TapTapSignIn/BtnOK");
  auto sent = world.WaitForSent("PBLoginREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].As<quarn::PBLoginREQ>().user_name(), "阿花");
  const auto cached = Engine::Sdk::PlatformAccountStore::Load();
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->Nickname, "阿花");
  EXPECT_EQ(std::filesystem::status(Engine::Sdk::PlatformAccountStore::File()).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none)
      << "the credential is readable by its owner only";
}

// The play-time kit for minors stands between the platform login and the game server's: while it
// refuses, neither the login button nor a re-login starts the server login; its "may enter" does.
TEST(LoginFlowTest, WhileThePlayTimeKitRefusesNoLoginReachesTheServer) {
  LoginWorld world;
  struct KitAnswer {
    KitAnswer() { Engine::Sdk::AntiAddictionKit::SetAnswer(1030); }
    ~KitAnswer() { Engine::Sdk::AntiAddictionKit::SetAnswer(Engine::Sdk::AntiAddictionKit::kMayEnter); }
  } refusing;
  ASSERT_TRUE(world.LoginScreenReady());
  auto* tips = world.Find("BaseLayer/Login/Tips")->GetComponent<Engine::UI::Text>();
  for (int press = 1; press <= 2; ++press) {
    // A welcome still on screen would not be shown again: wait for it to go first.
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(0.25);
      return Engine::Toast::Showing().empty();
    })) << press;
    ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
    // The platform login's welcome comes first.
    ASSERT_TRUE(world.Pump([&] {
      world.Advance(0.25);
      return !Engine::Toast::Showing().empty();
    })) << press;
    world.Advance(0.5);  // the kit answers on a later frame
    EXPECT_TRUE(Brisko::TapSDKHelper::OnAntiAddictionSuccess) << "the server login still waits for the kit";
    EXPECT_EQ(world.account->AccountName, "") << "no server login was started";
    EXPECT_NE(tips->Value, "waiting game login！");
  }
  world.account->PostLogin(nullptr);  // what a closed connection starts
  EXPECT_EQ(world.account->AccountName, "")
      << "nobody has passed the kit: no one to log in, not even the device";

  Brisko::TapSDKHelper::OnReciveAntiAddictionMsg(Engine::Sdk::AntiAddictionKit::kMayEnter, "");
  const auto sent = world.WaitForSent("PBLoginREQ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].As<quarn::PBLoginREQ>().user_name(), "小明");
}

// Two login requests in flight at game entry (a refusal's OK pressed quickly) bring two accepted
// answers: the boot goes on once and one heartbeat keeps going, not two.
TEST(LoginFlowTest, TwoAcceptedAnswersReleaseTheBootOnceAndKeepOneHeartbeat) {
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  world.PressLogin();
  world.AnswerLogin(LoginWorld::Accepted(9, "小明"));
  world.AnswerLogin(LoginWorld::Accepted(9, "小明"));
  EXPECT_EQ(Velmora::Core::GameContext::Instance()->BootIndex(), LastBootIndex());
  world.Advance(10.5);
  EXPECT_EQ(world.WaitForSent("PBHeartbeatREQ", 2).size(), 2u);
  world.Advance(4);  // up to T+14.5: a second heartbeat routine would have sent two more by now
  // One connection keeps its order: once this marker has arrived, so has everything sent before it.
  Brisko::SocketSystem::Instance()->Send(quarn::PBGetUserInfoREQ(), 1);
  ASSERT_EQ(world.WaitForSent("PBGetUserInfoREQ").size(), 1u);
  EXPECT_EQ(world.CountSent("PBHeartbeatREQ"), 2u);
}

}  // namespace
