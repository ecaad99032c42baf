#include <gtest/gtest.h>

#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/GameEntry.h"
#include "engine/platform/Preferences.h"
#include "support/LogCapture.h"

namespace {

using namespace Velmora::Core;

class GameEntryTest : public ::testing::Test {
 protected:
  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(5'000);
  Engine::Application app{clock};

  void SetUp() override { Engine::Preferences::InstallShared({}); }
  void TearDown() override { GameContext::Destroy(); }
};

TEST_F(GameEntryTest, InitSettingStoresDefaultsAndKeepsStoredValues) {
  Engine::Preferences::Shared().SetInt("Music", 0);
  GameEntry entry(std::vector<SystemType>{});
  entry.InitSetting();
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("Music"), 0);
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("AudioEffect"), 1);
}

TEST_F(GameEntryTest, ConnectionCheckRunsAtMostOncePerUnixSecond) {
  BriskoTestSupport::LogCapture log;
  GameEntry entry({SystemType::Of<Brisko::AccountSystem>()});
  entry.Start();
  auto* account = GameContext::Instance()->GetSystem<Brisko::AccountSystem>();
  ASSERT_NE(account, nullptr);
  // A silent server: every check that runs reports a lost connection once its flag is cleared (and
  // the silence set back, since reporting it counts as a fresh start).
  account->heartBeatTime = 100;
  int detections = 0;
  for (int frame = 0; frame < 120; ++frame) {  // two seconds at 60 frames per second
    account->loginFlag = false;
    account->lastAckTime = 0;
    clock->AdvanceMicros(16'667);
    app.RunFrame();
    detections += account->loginFlag ? 1 : 0;
  }
  EXPECT_EQ(detections, 2);
  EXPECT_EQ(entry.time, clock->UnixSeconds());
}

TEST_F(GameEntryTest, NoCheckWhileTheSecondHasNotAdvanced) {
  GameEntry entry({SystemType::Of<Brisko::AccountSystem>()});
  entry.Start();
  auto* account = GameContext::Instance()->GetSystem<Brisko::AccountSystem>();
  account->heartBeatTime = 100;
  app.RunFrames(30);  // the manual clock stands still
  EXPECT_FALSE(account->loginFlag);
  clock->AdvanceSeconds(1);
  app.RunFrame();
  EXPECT_TRUE(account->loginFlag);
}

// The screen never sleeps while the game runs: the entry tells the window so, whichever comes first.
TEST_F(GameEntryTest, TheScreenIsKeptAwake) {
  struct Backend final : Engine::FrameBackend {
    std::vector<bool> asked;
    void KeepScreenAwake(bool awake) override { asked.push_back(awake); }
  } before, after;
  app.SetBackend(&before);
  GameEntry entry(std::vector<SystemType>{});
  entry.Start();
  EXPECT_EQ(before.asked.back(), true);
  app.SetBackend(&after);
  EXPECT_EQ(after.asked, std::vector<bool>{true});
  app.SetBackend(nullptr);
}

}  // namespace
