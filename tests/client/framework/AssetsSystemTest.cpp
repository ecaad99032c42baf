/*
 * Boots a two-step system list, the asset catalogue step followed by a counting stub, over a
 * temporary asset folder, and checks which settings can be looked up once the second step exists.
 * A test writes its JSON files first, then calls BootUntilNext, and only afterwards asks for
 * settings. The catalogue root is shared state, so the fixture points it at the folder before a
 * test and restores it after.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "client/framework/AssetsSystem.h"
#include "client/framework/GameContext.h"
#include "client/GameEntry.h"
#include "client/framework/GameSetting.h"
#include "client/framework/Setting.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/AssetManifest.h"
#include "engine/assets/AssetTestFiles.h"
#include "engine/platform/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace Velmora::Core;
using AssetTestFiles::Write;

// Being constructed is the signal that the boot has moved past AssetsSystem. The count is static
// and outlives a test, so SetUp clears it.
struct NextSystem : BaseSystem {
  static inline int created = 0;
  NextSystem() { ++created; }
};

class AssetsSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NextSystem::created = 0;
    Write(dir.Path() / "manifest.json", Engine::AssetManifest::DefaultRules().dump());
    Engine::AssetCatalogue::Shared().SetRoot(dir.Path());
  }
  void TearDown() override {
    GameContext::Destroy();
    Engine::AssetCatalogue::Shared().SetRoot(Engine::Paths::AssetsRoot());
  }
  // Boots the catalogue step and runs frames until the next system exists.
  bool BootUntilNext(int maxFrames = 100) {
    entry = std::make_unique<GameEntry>(
        std::vector<SystemType>{SystemType::Of<AssetsSystem>(), SystemType::Of<NextSystem>()});
    entry->Start();
    EXPECT_EQ(NextSystem::created, 0) << "the boot waits for the catalogue";
    return app.RunUntil(
        [] {
          // Waiting for the workers at each poll keeps maxFrames a limit on frames, not on how
          // fast the disk delivers files.
          Engine::AssetCatalogue::Shared().WaitForWorkers();
          return NextSystem::created == 1;
        },
        maxFrames);
  }

  // Declared first and so destroyed last: the folder outlives the application and the entry that
  // work on it.
  BriskoTestSupport::TempDir dir;
  Engine::Application app{std::make_shared<Engine::ManualClock>()};
  BriskoTestSupport::LogCapture log;
  std::unique_ptr<GameEntry> entry;
};

TEST_F(AssetsSystemTest, RegistersGameSettingBeforeTheNextSystemStarts) {
  Write(
      dir.Path() / "settings/GameSetting.json",
      std::string(
          R"({"type":"GameSetting","Server":"ws://127.0.0.1:9000","FakeUUID":"s","Dev":true,"Version":"2.0"})"));
  ASSERT_TRUE(BootUntilNext());
  auto setting = Setting::Get<GameSetting>();
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->Server, "ws://127.0.0.1:9000");
  EXPECT_EQ(setting->FakeUUID, "s");
  EXPECT_TRUE(setting->Dev);
  EXPECT_EQ(setting->Version, "2.0");
  EXPECT_EQ(GameContext::Instance()->GetSystem<AssetsSystem>(), nullptr) << "used once, never registered";
}

TEST_F(AssetsSystemTest, NoSettingsStillBootsAndTheLookupLogs) {
  ASSERT_TRUE(BootUntilNext());
  EXPECT_EQ(Setting::Get<GameSetting>(), nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "GameSetting Cant be here!"), 1u);
}

TEST_F(AssetsSystemTest, BadAndDuplicateSettingsAreLoggedAndSkipped) {
  Write(dir.Path() / "settings/A.json", std::string(R"({"type":"GameSetting","Server":"first"})"));
  Write(dir.Path() / "settings/B.json", std::string(R"({"type":"GameSetting","Server":"second"})"));
  Write(dir.Path() / "settings/C.json", std::string(R"({"type":"NoSuchSetting"})"));
  // Valid JSON with a known type, but Dev is a string where a boolean is required, so this one
  // fails on its field and not on parsing.
  Write(dir.Path() / "settings/D.json", std::string(R"({"type":"GameSetting","Dev":"yes"})"));
  Write(dir.Path() / "settings/E.json", std::string("{ not json"));
  ASSERT_TRUE(BootUntilNext());
  auto setting = Setting::Get<GameSetting>();
  ASSERT_NE(setting, nullptr);
  // A and B have the same type and only one can be kept. Which one wins is left open, so the test
  // must not rely on file name order.
  EXPECT_TRUE(setting->Server == "first" || setting->Server == "second");
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "Assets/settings/C"), 1u);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "Dev must be true or false"), 1u);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "Assets/settings/E"), 1u);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "skipped"), 3u) << "two bad files and the duplicate";
}

TEST_F(AssetsSystemTest, ShippedSettingsAssetNamesTheEmbeddedServer) {
  // Replaces the temporary root from SetUp, and has to happen before the boot starts loading.
  Engine::AssetCatalogue::Shared().SetRoot(BRISKO_SOURCE_DIR "/assets");
  ASSERT_TRUE(BootUntilNext());
  auto setting = Setting::Get<GameSetting>();
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->Server, "embedded");
  EXPECT_FALSE(setting->Version.empty());
}

}  // namespace
