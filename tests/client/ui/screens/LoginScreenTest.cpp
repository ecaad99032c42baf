#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/config/LoadConfigSystem.h"
#include "client/net/SocketSystem.h"
#include "client/ui/dialogs/AnnouncementNews.h"
#include "client/ui/dialogs/UIAnnouncementModel.h"
#include "client/ui/dialogs/UIAnnouncementView.h"
#include "client/ui/dialogs/UIPrivacyPolicyModel.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "client/ui/screens/login/UILoginView.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/WebView.h"
#include "engine/ui/Image.h"
#include "support/account/LoginWorld.h"
#include "support/ui/LogLines.h"
#include "support/ui/ShippedScreens.h"

namespace {

using namespace BriskoTestSupport;

// A configuration loader with 40 item rows and 10 card rows and as many pictures as a test gives it.
struct Pictures {
  Brisko::LoadConfigSystem loader;
  Pictures() {
    for (int i = 0; i < 40; ++i) loader.table.Item.push_back(sheet::ItemDefine{});
    for (int i = 0; i < 10; ++i) loader.table.Card.push_back(sheet::CardDefine{});
  }
  void Items(int n) {
    for (int i = static_cast<int>(loader.itemImageSprites.size()); i < n; ++i)
      loader.itemImageSprites[i] = std::make_shared<const Engine::Sprite>();
  }
  void Cards() {
    for (int i = 0; i < 10; ++i) loader.petsImageSprites[1001 + i] = std::make_shared<const Engine::Sprite>();
  }
};

class LoginScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { UseShippedAssets(world); }
  Brisko::UILoginView* Open() {
    auto* login = world.ui->Show<Brisko::UILoginModel>();
    if (!WaitForView(world, login)) return nullptr;
    auto* view = login->GetView<Brisko::UILoginView>();
    view->LoadConfigSystem = &pictures.loader;
    return view;
  }
  // Runs frames until pred holds; files and pages arrive from worker threads, so a frame that finds
  // nothing yet gives them a moment.
  bool Eventually(const std::function<bool()>& pred) {
    return world.app->RunUntil(
        [&] {
          if (pred()) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return false;
        },
        3000);
  }
  UiTestWorld world;
  Pictures pictures;
};

// Item pictures arrive one by one, card pictures all at once: the bar climbs to 0.8, jumps to 1,
// and the login button shows in that very frame, never before.
TEST_F(LoginScreenTest, TheBarFollowsThePicturesAndTheButtonComesWithTheLastOne) {
  Engine::Preferences::Shared().SetInt("Privacy", 1);
  Brisko::UILoginView* view = Open();
  ASSERT_NE(view, nullptr);
  Engine::Widget* button = view->LoginButton->Owner();
  EXPECT_FALSE(button->ActiveSelf()) << "hidden by the layout";
  EXPECT_EQ(view->Tips->Value, "") << "the start-up text is for the log";
  pictures.Items(25);
  world.Frames(1);
  EXPECT_FLOAT_EQ(view->LoadResourceSilder->Value(), 0.5f);
  // The notice of a first start goes, so the loading screen shows as a player sees it.
  ASSERT_TRUE(Eventually([&] { return world.ui->GetTop<Brisko::UIAnnouncementModel>() != nullptr; }));
  ASSERT_TRUE(WaitForView(world, world.ui->GetTop<Brisko::UIAnnouncementModel>()));
  world.Tap("CommonLayer/Announcement/BtnClose");
  world.Frames(1);
  ASSERT_TRUE(SaveScreenshot("login_loading.png"));
  pictures.Items(40);
  world.Frames(1);
  EXPECT_FLOAT_EQ(view->LoadResourceSilder->Value(), 0.8f);
  EXPECT_FALSE(button->ActiveSelf());
  EXPECT_FALSE(view->isLoadSuccess);
  pictures.Cards();
  world.Frames(1);
  EXPECT_TRUE(button->ActiveSelf());
  EXPECT_TRUE(view->isLoadSuccess);
  EXPECT_FALSE(view->LoadResourceSilder->Owner()->ActiveSelf());
  ASSERT_TRUE(SaveScreenshot("login_ready.png"));
  // Hiding it again does not last: every frame shows it once loading is done.
  view->LoginButton->Owner()->SetActive(false);
  world.Frames(1);
  EXPECT_TRUE(button->ActiveSelf());
}

// Until the player agrees, every start shows the privacy dialog; agreeing closes it and opens
// nothing else; the next start shows the update notice, open on the update log, and later starts
// show nothing while the log stays the same.
TEST_F(LoginScreenTest, ThePrivacyDialogComesUntilAgreedThenTheUpdateNoticeOnce) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(world.ui->ScreenNames(), (std::vector<std::string>{"UILoginModel", "UIPrivacyPolicyModel"}));
  ASSERT_TRUE(WaitForView(world, world.ui->GetTop<Brisko::UIPrivacyPolicyModel>()));
  world.Tap("CommonLayer/PrivacyPolicy/BtnAgree");
  EXPECT_EQ(world.ui->ScreenNames(), (std::vector<std::string>{"UILoginModel"}));
  auto restart = [&] {
    world.ui->Close<Brisko::UILoginModel>();
    world.Frames(1);
    if (!Open()) return false;
    auto* login = world.ui->GetTop<Brisko::UILoginModel>();
    return Eventually([&] { return login->AnnouncementChecked(); });
  };
  ASSERT_TRUE(restart());
  EXPECT_EQ(world.ui->ScreenNames(), (std::vector<std::string>{"UILoginModel", "UIAnnouncementModel"}));
  auto* notice = world.ui->GetTop<Brisko::UIAnnouncementModel>();
  ASSERT_TRUE(WaitForView(world, notice));
  Engine::WebView* page = notice->webView.Get();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Fetches(), 0) << "the packaged log, not the network";
  EXPECT_NE(page->ShownText().find("首个版本"), std::string::npos) << page->ShownText();
  auto* view = notice->GetView<Brisko::UIAnnouncementView>();
  EXPECT_EQ(view->BtnUpdate->Owner()->GetComponent<Engine::UI::Image>()->Tint,
            Brisko::UIAnnouncementModel::kShownTab);
  world.Frames(2);
  ASSERT_TRUE(SaveScreenshot("update_notice_on_news.png"));
  world.Tap("CommonLayer/Announcement/BtnClose");
  ASSERT_TRUE(restart());
  world.Frames(3);
  EXPECT_EQ(world.ui->ScreenNames(), (std::vector<std::string>{"UILoginModel"})) << "seen already";
}

// The log is news when it has words and they are not the ones seen last.
TEST(AnnouncementNewsTest, OnlyAPageWithUnseenWordsIsNews) {
  Engine::Preferences::Shared().DeleteAll();
  const std::string log =
      "<html><head><title>t</title></head><body><h1>1.2.0</h1><p>新增道具</p></body></html>";
  EXPECT_FALSE(Brisko::AnnouncementNews::IsNew("")) << "an empty page";
  EXPECT_FALSE(Brisko::AnnouncementNews::IsNew("<html><body> \n <p></p></body></html>")) << "a placeholder";
  EXPECT_TRUE(Brisko::AnnouncementNews::IsNew(log));
  Brisko::AnnouncementNews::MarkSeen(log);
  EXPECT_FALSE(Brisko::AnnouncementNews::IsNew(log)) << "seen";
  EXPECT_FALSE(Brisko::AnnouncementNews::IsNew("<html><body><h1>1.2.0</h1>\n  <p>新增道具</p></body></html>"))
      << "the same words in other markup";
  EXPECT_TRUE(Brisko::AnnouncementNews::IsNew("<html><body><h1>1.3.0</h1><p>新增道具</p></body></html>"))
      << "a new entry";
  Engine::Preferences::Shared().DeleteAll();
}

// A login button pressed before the pictures are in sends nothing until they are.
TEST(LoginScreenWaitTest, ALoginPressedEarlyWaitsForThePictures) {
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  auto* view = world.ui->GetTop<Brisko::UILoginModel>()->GetView<Brisko::UILoginView>();
  Brisko::LoadConfigSystem* real = view->LoadConfigSystem;
  Pictures none;
  view->LoadResourceSilder->Owner()->SetActive(true);
  view->LoadResourceSilder->SetValue(0);
  view->isLoadSuccess = false;
  view->LoadConfigSystem = &none.loader;
  world.app->RunFrames(2);
  LogLines log;
  ASSERT_TRUE(world.Tap("BaseLayer/Login/LoginButton"));
  ASSERT_TRUE(world.Pump([&] { return log.Contains("waiting game login！"); }));
  world.app->RunFrames(30);
  // Sending begins with the connection, and none has even been tried.
  EXPECT_EQ(Brisko::SocketSystem::Instance()->Url(), "");
  EXPECT_EQ(world.CountSent("PBLoginREQ"), 0u);
  view->LoadConfigSystem = real;
  EXPECT_EQ(world.WaitForSent("PBLoginREQ").size(), 1u);
}

// A desktop player closes the update notice with Escape and logs in with Enter; without a cached
// platform account the sign-in prompt opens ready to type, and Enter there signs in.
TEST(LoginScreenKeysTest, EscapeClosesTheNoticeAndEnterLogsIn) {
  using Key = Engine::InputSystem::Key;
  struct Case {
    const char* what;
    std::string platformAccount;
  };
  for (const Case& c : {Case{"a cached platform account", "小明"}, Case{"the sign-in prompt", "-"}}) {
    LoginWorld::Options options;
    options.platformAccount = c.platformAccount;
    LoginWorld world(options);
    auto* login = world.ui->GetTop<Brisko::UILoginModel>();
    ASSERT_TRUE(login && world.Pump([&] {
      return login->GetIsLoadSuccess() && world.ui->Models().size() >= 3;
    })) << c.what;
    ASSERT_EQ(world.Screens().back(), "UIAnnouncementModel") << c.what;
    world.input->KeyDown(Key::kEscape);
    ASSERT_TRUE(world.Pump([&] { return world.ui->Models().size() == 2; }))
        << c.what << ": the notice closes";
    world.input->KeyDown(Key::kEnter);
    if (c.platformAccount == "-") {
      ASSERT_TRUE(world.Pump([&] { return world.input->Focused() != nullptr; })) << "the prompt's nickname";
      world.input->TextInput("阿明");
      world.input->KeyDown(Key::kEnter);
    }
    EXPECT_EQ(world.WaitForSent("PBLoginREQ").size(), 1u) << c.what;
  }
}

}  // namespace
