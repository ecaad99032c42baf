/*
 * Tests the player's stored choices and identity in GamePlayHelperCS against a temporary folder.
 * The fixture points the process-wide data path and the shared Preferences at that folder, and the
 * tests then change the preferences, the user_name file or the device override and read the result
 * through the helper. Because all of this state is shared, TearDown has to put it back after each
 * test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "client/common/GamePlayHelperCS.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "support/TempDir.h"

namespace {

using Brisko::GamePlayHelperCS;

class GamePlayHelperCSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old path must be read before it is replaced, or TearDown would have nothing to restore.
    _saved = Engine::Paths::PersistentDataPath();
    Engine::Paths::SetPersistentDataPath(dir.Path());
    Engine::Preferences::InstallShared(dir.Path() / "preferences.json");
  }
  void TearDown() override {
    Engine::Preferences::InstallShared({});
    Engine::Paths::SetPersistentDataPath(_saved);
    // Cleared here and not in the test that sets it, so a failed assertion cannot leak the
    // override into later tests.
    Engine::DeviceId::SetOverride(std::nullopt);
  }
  void WriteUserName(const std::string& text) {
    // Binary mode keeps the newline as written on every platform. The temporary stream closes at
    // the end of the statement, so the file is complete before it is read.
    std::ofstream(dir.Path() / "user_name", std::ios::binary) << text;
  }

  BriskoTestSupport::TempDir dir;

 private:
  std::filesystem::path _saved;
};

TEST_F(GamePlayHelperCSTest, PrivacyIsAskedUntilAgreed) {
  EXPECT_TRUE(GamePlayHelperCS::IsOpenPrivacy());
  EXPECT_FALSE(Engine::Preferences::Shared().HasKey("Privacy")) << "asking writes nothing";
  GamePlayHelperCS::AgreePrivacy();
  EXPECT_FALSE(GamePlayHelperCS::IsOpenPrivacy());
  // And it lasts: a new store on the same file reads it back.
  Engine::Preferences reread(dir.Path() / "preferences.json");
  EXPECT_EQ(reread.GetInt("Privacy"), 1);
}

TEST_F(GamePlayHelperCSTest, SwitchesAreOnUntilTurnedOff) {
  EXPECT_TRUE(GamePlayHelperCS::GetAudioSetting());
  // Reading has a side effect: the getter writes 1 when nothing is stored yet.
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("Audio"), 1) << "the first read stores on";
  GamePlayHelperCS::SetAudioSetting(false);
  // Off is stored as 2 for the audio but as 0 for the name display below, so the two switches
  // cannot share a test for the stored value.
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("Audio"), 2);
  EXPECT_FALSE(GamePlayHelperCS::GetAudioSetting());
  EXPECT_TRUE(GamePlayHelperCS::GetPlayerNameDisplaySetting());
  EXPECT_EQ(Engine::Preferences::Shared().GetInt("PlayerNameDisplay"), 1);
  Engine::Preferences::Shared().SetInt("PlayerNameDisplay", 0);
  EXPECT_FALSE(GamePlayHelperCS::GetPlayerNameDisplaySetting());
}

// The identity is the user name file when it holds anything, else the device, else a fresh GUID.
TEST_F(GamePlayHelperCSTest, IdentityPrefersTheUserNameThenTheDevice) {
  Engine::DeviceId::SetOverride("device-1");
  EXPECT_EQ(GamePlayHelperCS::GetUserName(), "");
  // With no user name file the name is empty, and the identity falls through to the device.
  EXPECT_EQ(GamePlayHelperCS::GetUUID(), "device-1");
  WriteUserName(" 玩家 1\n");
  EXPECT_EQ(GamePlayHelperCS::GetUUID(), " 玩家 1\n") << "the whole file, untrimmed";
  WriteUserName("");
  Engine::DeviceId::SetOverride("");
  const std::string a = GamePlayHelperCS::GetUUID(), b = GamePlayHelperCS::GetUUID();
  // A GUID in text form has 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(a.size(), 36u);
  EXPECT_NE(a, b) << "nothing is stored";
}

TEST_F(GamePlayHelperCSTest, AFileThatExistsButCannotBeReadFailsOutward) {
  // A directory of that name exists but cannot be read as text, which sets a read failure apart
  // from an absent file, whose text is simply empty.
  std::filesystem::create_directory(dir.Path() / "user_name");
  EXPECT_THROW(GamePlayHelperCS::FileReadAllText("user_name"), std::runtime_error);
  EXPECT_EQ(GamePlayHelperCS::FileReadAllText("absent"), "");
}

}  // namespace
