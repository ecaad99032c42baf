/*
 * Drives the privacy and announcement dialogs with taps and judges them by what they leave behind:
 * a stored preference, a quit request, the list of open models, the text and fetch count of a web
 * page. Each test shows a model in the fixture's world and waits for its view before asking the
 * model for it. The tab test also runs a local HTTP server, whose counters tell how often each
 * page was requested.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/common/Constant.h"
#include "client/ui/dialogs/UIAnnouncementModel.h"
#include "client/ui/dialogs/UIAnnouncementView.h"
#include "client/ui/dialogs/UIPrivacyPolicyModel.h"
#include "client/ui/dialogs/UIPrivacyPolicyView.h"
#include "engine/net/TinyHttpServer.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Image.h"
#include "support/ui/ShippedScreens.h"

namespace {

using namespace BriskoTestSupport;

// A file that cannot be opened gives an empty string, so a missing page shows up later, as waitFor
// running out of tries.
std::string Packaged(const std::string& page) {
  std::ifstream in(std::string(BRISKO_SOURCE_DIR) + "/assets/web/brisko/" + page);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class NoticeDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { UseShippedAssets(world); }
  // The host is set through a static call and outlasts the fixture, while the server it points to
  // ends with the test body.
  void TearDown() override { Brisko::Constant::SetWebHost(""); }
  // Goes through the input system at the button's centre, so the view must already be placed.
  void Tap(Engine::UI::Button* button) { world.input->Tap(button->Owner()->WorldRect().Center()); }

  UiTestWorld world;
};

TEST_F(NoticeDialogsTest, AgreeingStoresTheConsentAndCloses) {
  auto* dialog = world.ui->Show<Brisko::UIPrivacyPolicyModel>();
  ASSERT_TRUE(WaitForView(world, dialog));
  ASSERT_TRUE(SaveScreenshot("privacy_dialog.png"));
  Tap(dialog->GetView<Brisko::UIPrivacyPolicyView>()->BtnAgree);
  // No frame runs between the tap and these checks: storing the consent and closing both happen
  // within the tap.
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("Privacy"), 1);
  EXPECT_TRUE(world.ui->Models().empty());
  EXPECT_FALSE(world.app->QuitRequested());
}

TEST_F(NoticeDialogsTest, ExitQuitsAndLeavesNoConsent) {
  auto* dialog = world.ui->Show<Brisko::UIPrivacyPolicyModel>();
  ASSERT_TRUE(WaitForView(world, dialog));
  Tap(dialog->GetView<Brisko::UIPrivacyPolicyView>()->BtnExit);
  EXPECT_TRUE(world.app->QuitRequested());
  // HasKey rather than GetInt, so a stored 0 would fail too.
  EXPECT_FALSE(Engine::Preferences::Shared().HasKey("Privacy"));
}

// The tabs load their pages from the web host; the shown tab is grey; every switch loads again
// with a cleared cache; close closes.
TEST_F(NoticeDialogsTest, TabsLoadTheirPageEachTimeAndTheShownTabIsGrey) {
  // Declared before the server, so they outlive the handler that holds them by reference.
  std::atomic<int> logs{0}, policies{0};
  TinyHttpServer web([&](const std::string&, const std::string& path, const std::string&) {
    if (path == "/brisko/UpdateLog.html")
      return ++logs, TinyHttpServer::Response{200, Packaged("UpdateLog.html"), ""};
    if (path == "/brisko/privacy.html")
      return ++policies, TinyHttpServer::Response{200, Packaged("privacy.html"), ""};
    return TinyHttpServer::Response{404, "", ""};
  });
  Brisko::Constant::SetWebHost(web.Url(""));
  auto* notice = world.ui->Show<Brisko::UIAnnouncementModel>();
  ASSERT_TRUE(WaitForView(world, notice));
  auto* view = notice->GetView<Brisko::UIAnnouncementView>();
  Engine::WebView* page = notice->webView.Get();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Fetches(), 0) << "opening loads nothing";
  auto tint = [](Engine::UI::Button* b) { return b->Owner()->GetComponent<Engine::UI::Image>()->Tint; };
  auto waitFor = [&](const std::string& words) {
    return world.app->RunUntil(
        [&] {
          // The pause gives the fetch real time; without it the 2500 tries could be used up before
          // the page arrives.
          if (page->Loading()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return !page->Loading() && page->ShownText().find(words) != std::string::npos;
        },
        2500);
  };

  Tap(view->BtnUpdate);
  EXPECT_EQ(tint(view->BtnUpdate), Brisko::UIAnnouncementModel::kShownTab);
  EXPECT_EQ(tint(view->BtnPrivacy), Brisko::UIAnnouncementModel::kOtherTab);
  ASSERT_TRUE(waitFor("更新日志")) << page->ShownText();
  ASSERT_TRUE(SaveScreenshot("update_notice.png"));
  Tap(view->BtnPrivacy);
  EXPECT_EQ(tint(view->BtnPrivacy), Brisko::UIAnnouncementModel::kShownTab);
  EXPECT_EQ(tint(view->BtnUpdate), Brisko::UIAnnouncementModel::kOtherTab);
  ASSERT_TRUE(waitFor("隐私政策"));
  Tap(view->BtnUpdate);
  ASSERT_TRUE(waitFor("更新日志"));
  // Update, privacy, update: a log page kept from the first visit would leave this at 1.
  EXPECT_EQ(logs.load(), 2);
  EXPECT_EQ(policies.load(), 1);
  Tap(view->BtnClose);
  EXPECT_TRUE(world.ui->Models().empty());
}

}  // namespace
