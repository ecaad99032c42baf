/*
 * Runs the platform login and the anti-addiction start through SDKHelper against the engine's own
 * SDK classes. Answers arrive in later frames, so a test starts a request, runs a few frames on a
 * manual clock and then looks at what the callbacks recorded. The account store, the kit's answer
 * and the waiting continuation are shared by the whole process, so the fixture sets them up again
 * for each test.
 */
#include <gtest/gtest.h>

#include "client/account/loginsdk/SDKHelper.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Scene.h"
#include "engine/sdk/AntiAddictionKit.h"
#include "engine/sdk/PlatformAccount.h"
#include "engine/sdk/TapLogin.h"
#include "engine/ui/Button.h"
#include "support/TempDir.h"
#include "support/ui/LogLines.h"

namespace {

using Brisko::SDKHelper;
using Brisko::TapSDKHelper;

class TapSDKHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _saved = Engine::Paths::PersistentDataPath();
    Engine::Paths::SetPersistentDataPath(dir.Path());
    Engine::Sdk::AntiAddictionKit::SetAnswer(Engine::Sdk::AntiAddictionKit::kMayEnter);
    // Drops a continuation left waiting by an earlier test, which a later "may enter" would
    // otherwise run.
    TapSDKHelper::OnAntiAddictionSuccess = nullptr;
  }
  void TearDown() override {
    Engine::Paths::SetPersistentDataPath(_saved);
    Engine::Sdk::AntiAddictionKit::SetAnswer(Engine::Sdk::AntiAddictionKit::kMayEnter);
  }

  // Declared before app, so the folder outlives it. TearDown has put the old data path back by the
  // time either is destroyed.
  BriskoTestSupport::TempDir dir;
  Engine::Application app{std::make_shared<Engine::ManualClock>()};

 private:
  std::filesystem::path _saved;
};

// A device with a cached login gets it back without any TapTap screen, as the SDK answers: later.
TEST_F(TapSDKHelperTest, ACachedLoginNeedsNoScreen) {
  Engine::Scene scene(&app);
  ASSERT_TRUE(Engine::Sdk::PlatformAccountStore::Precache("小明"));
  std::vector<std::string> got;
  int cancels = 0;
  SDKHelper::Login(
      [&](const std::string& id, const std::string& name, const std::string& url) {
        got = {id, name, url};
      },
      [&] { ++cancels; });
  // Still empty because Login must not call back before it returns. The callbacks hold references
  // to these locals, so the frames have to run before the test ends.
  EXPECT_TRUE(got.empty());
  app.RunFrames(2);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], Engine::Sdk::PlatformAccountStore::Load()->Id);
  EXPECT_EQ(got[1], "小明");
  EXPECT_EQ(got[2], "");
  EXPECT_EQ(Engine::Sdk::TapLogin::Prompt(), nullptr);
  EXPECT_EQ(TapSDKHelper::Credential(), Engine::Sdk::PlatformAccountStore::Load()->Secret);
  EXPECT_EQ(cancels, 0);
}

// A cancel calls the cancel action once; a failure of another kind is only logged.
TEST_F(TapSDKHelperTest, OnlyACancelReachesTheCancelAction) {
  int cancels = 0, successes = 0;
  auto login = [&] {
    SDKHelper::Login([&](const std::string&, const std::string&, const std::string&) { ++successes; },
                     [&] { ++cancels; });
  };
  {
    BriskoTestSupport::LogLines log;
    login();  // no screen to show the prompt on: the SDK cannot log in
    app.RunFrames(3);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(log.Contains("encounter exception:80000 message:"));
  }
  // Made only now, because the attempt above needs to run with no scene to show the prompt on.
  Engine::Scene scene(&app);
  BriskoTestSupport::LogLines log;
  login();
  app.RunFrames(2);
  // The prompt exists only after the frames above, and the click needs frames of its own before
  // the cancel arrives.
  Engine::Widget* prompt = Engine::Sdk::TapLogin::Prompt();
  ASSERT_NE(prompt, nullptr);
  prompt->Find("BtnCancel")->GetComponent<Engine::UI::Button>()->Click();
  app.RunFrames(2);
  // Still 1 after two failed attempts: 80000 left the count alone and 80002 raised it.
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(log.Contains("encounter exception:80002 message:"));
  EXPECT_TRUE(log.Contains("登录取消"));
}

// The kit's "may enter" runs the waiting continuation once; other answers leave it waiting.
TEST_F(TapSDKHelperTest, TheContinuationRunsOnceOnMayEnter) {
  int entered = 0;
  // The count is static and may already have been raised by other tests, so only the difference is
  // checked.
  const int before = Engine::Sdk::AntiAddictionKit::EnteredCount();
  Engine::Sdk::AntiAddictionKit::SetAnswer(1030);  // a refusal: the kit's own screens explain
  SDKHelper::StartupAntiAddiction("tap-1", [&] { ++entered; });
  app.RunFrames(2);
  EXPECT_EQ(entered, 0);
  // Delivers the kit's message by hand, with no new start, to show that the continuation survived
  // the refusal.
  TapSDKHelper::OnReciveAntiAddictionMsg(500, "");
  EXPECT_EQ(entered, 1);
  TapSDKHelper::OnReciveAntiAddictionMsg(500, "");
  EXPECT_EQ(entered, 1) << "a later 500 without a new start runs nothing";
  // The refusal and the two 500 messages together raise the count by 2, although the continuation
  // ran once.
  EXPECT_EQ(Engine::Sdk::AntiAddictionKit::EnteredCount(), before + 2);

  Engine::Sdk::AntiAddictionKit::SetAnswer(500);
  SDKHelper::StartupAntiAddiction("tap-1", [&] { entered += 10; });
  SDKHelper::StartupAntiAddiction("tap-1", [&] { entered += 100; });  // replaces the first
  app.RunFrames(2);
  // The different steps show which continuation ran: 1 + 100 = 101. The replaced one alone would
  // give 11, and both together 111.
  EXPECT_EQ(entered, 101);
}

}  // namespace
