#include <gtest/gtest.h>

#include <filesystem>

#include "client/GameEngineConfig.h"
#include "client/account/loginsdk/SDKHelper.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Scene.h"
#include "engine/sdk/TapLogin.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"

namespace {

// The engine names its files after the game's configuration; these are the names the game's stored
// data has always been found under, so a player's data must still be found under them.
TEST(GameEngineConfigTest, StoredDataKeepsItsNames) {
  Brisko::GameEngineConfig::Install();
  BriskoTestSupport::TempDir dir;
  std::string error;
  auto lock = Engine::DataFolderLock::Acquire(dir.Path(), &error);
  ASSERT_TRUE(lock) << error;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "brisko.lock"));
  EXPECT_FALSE(Engine::DataFolderLock::Acquire(dir.Path(), &error));
  EXPECT_NE(error.find("another Brisko is already running"), std::string::npos) << error;
  // HMAC-SHA256 of "brisko.device-id.v1" keyed with the machine id, first 16 bytes: the id the server
  // knows this device by (`openssl dgst -sha256 -hmac MACHINE_ID`).
  EXPECT_EQ(Engine::DeviceId::ForApplication("0123456789abcdef0123456789abcdef"),
            "36dffedb811ab94df49873b2b2367eef");
}

Engine::UI::Text* TextOf(Engine::Widget* prompt, std::string_view path) {
  Engine::Widget* w = prompt->Find(path);
  return w ? w->GetComponent<Engine::UI::Text>() : nullptr;
}

// The platform's sign-in prompt is the engine's, its words are the game's.
TEST(GameEngineConfigTest, TheSignInPromptSpeaksTheGamesLanguage) {
  Brisko::GameEngineConfig::Install();
  BriskoTestSupport::TempDir dir;
  const std::filesystem::path saved = Engine::Paths::PersistentDataPath();
  Engine::Paths::SetPersistentDataPath(dir.Path());
  {
    Engine::Application app{std::make_shared<Engine::ManualClock>()};
    Engine::Scene scene(&app);
    Brisko::SDKHelper::Login([](const std::string&, const std::string&, const std::string&) {}, [] {});
    app.RunFrames(2);
    Engine::Widget* prompt = Engine::Sdk::TapLogin::Prompt();
    ASSERT_NE(prompt, nullptr);
    const std::pair<const char*, const char*> expected[] = {
        {"Panel/Title/Text", "TapTap 登录"},
        {"Panel/Subtitle/Text", "请输入你的 TapTap 昵称"},
        {"Nickname/Placeholder", "昵称"},
        {"BtnCancel/Text", "取消"},
        {"BtnOK/Text", "登录"},
    };
    for (const auto& [path, text] : expected) {
      Engine::UI::Text* shown = TextOf(prompt, path);
      ASSERT_NE(shown, nullptr) << path;
      EXPECT_EQ(shown->Value, text) << path;
    }
    prompt->Find("BtnOK")->GetComponent<Engine::UI::Button>()->Click();  // with no nickname typed
    ASSERT_NE(TextOf(prompt, "Hint/Text"), nullptr);
    EXPECT_EQ(TextOf(prompt, "Hint/Text")->Value, "昵称不能为空");
    prompt->Find("BtnCancel")->GetComponent<Engine::UI::Button>()->Click();
    app.RunFrames(2);
  }
  Engine::Paths::SetPersistentDataPath(saved);
}

}  // namespace
