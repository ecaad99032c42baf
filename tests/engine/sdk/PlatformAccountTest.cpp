#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Paths.h"
#include "engine/sdk/PlatformAccount.h"
#include "support/TempDir.h"

namespace {

using Engine::Sdk::PlatformAccountStore;
namespace fs = std::filesystem;

class PlatformAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _saved = Engine::Paths::PersistentDataPath();
    Engine::Paths::SetPersistentDataPath(dir.Path());
  }
  void TearDown() override { Engine::Paths::SetPersistentDataPath(_saved); }
  void Write(const std::string& text) { std::ofstream(PlatformAccountStore::File()) << text; }

  BriskoTestSupport::TempDir dir;

 private:
  fs::path _saved;
};

// Pre-caching a nickname keeps the account it already has, so its id and secret survive restarts;
// another nickname is another account.
TEST_F(PlatformAccountTest, PrecachingKeepsTheAccountOfTheSameNickname) {
  ASSERT_TRUE(PlatformAccountStore::Precache("小明"));
  const auto first = PlatformAccountStore::Load();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Id.size(), 24u);
  EXPECT_TRUE(PlatformAccountStore::IsSecret(first->Secret));
  ASSERT_TRUE(PlatformAccountStore::Precache("小明"));
  const auto again = PlatformAccountStore::Load();
  EXPECT_EQ(again->Id, first->Id);
  EXPECT_EQ(again->Secret, first->Secret);
  ASSERT_TRUE(PlatformAccountStore::Precache("阿花"));
  const auto other = PlatformAccountStore::Load();
  EXPECT_NE(other->Id, first->Id);
  EXPECT_EQ(other->Nickname, "阿花");
  EXPECT_EQ(fs::status(PlatformAccountStore::File()).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
}

// The game server binds each account to the credential of its first login. The credential is the
// device's: an account taken up again after another one on this device still logs in.
TEST_F(PlatformAccountTest, AnotherNicknameKeepsTheDevicesCredential) {
  ASSERT_TRUE(PlatformAccountStore::Precache("小明"));
  const std::string device = PlatformAccountStore::Load()->Secret;
  ASSERT_TRUE(PlatformAccountStore::Precache("阿花"));
  EXPECT_EQ(PlatformAccountStore::Load()->Secret, device);
  ASSERT_TRUE(PlatformAccountStore::Precache("小明"));
  EXPECT_EQ(PlatformAccountStore::Load()->Secret, device) << "小明's server account is bound to it";
  EXPECT_EQ(PlatformAccountStore::ForNickname("新人").Secret, device);
  fs::remove(PlatformAccountStore::File());
  EXPECT_TRUE(PlatformAccountStore::IsSecret(PlatformAccountStore::ForNickname("新人").Secret))
      << "a device without one gets a fresh credential";
}

TEST_F(PlatformAccountTest, BadFilesAreKeptAsideAndAMissingSecretIsMinted) {
  Write("{not json");
  EXPECT_FALSE(PlatformAccountStore::Load());
  EXPECT_TRUE(fs::exists(PlatformAccountStore::File().string() + ".corrupt"));
  EXPECT_FALSE(fs::exists(PlatformAccountStore::File()));

  // A cache written before accounts had a credential, left readable by others.
  Write(R"({"id": "abc", "nickname": "老玩家", "avatar": ""})");
  fs::permissions(PlatformAccountStore::File(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const auto account = PlatformAccountStore::Load();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->Nickname, "老玩家");
  EXPECT_TRUE(PlatformAccountStore::IsSecret(account->Secret));
  EXPECT_EQ(PlatformAccountStore::Load()->Secret, account->Secret) << "minted once and kept";
  EXPECT_EQ(fs::status(PlatformAccountStore::File()).permissions() & fs::perms::others_all, fs::perms::none);

  for (const char* text : {"a", "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789",
                           "g000000000000000000000000000000000000000000000000000000000000000"})
    EXPECT_FALSE(PlatformAccountStore::IsSecret(text)) << text;
}

}  // namespace
