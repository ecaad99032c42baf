#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/LaunchOptions.h"
#include "client/account/AccountSystem.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "client/ui/screens/login/UILoginView.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/scene/Scene.h"
#include "support/account/LoginWorld.h"

namespace {

using namespace Velmora::Core;

// The systems booted without the game's entry: the account system starts waiting for the first
// login, says so, and opens no screen of its own, although the UI system is there to open them.
TEST(GameScreenFlowTest, TheAccountSystemRaisesLoginAwaitedAndOpensNoScreen) {
  const Brisko::LaunchOptions saved = Brisko::LaunchOptions::Current();
  Brisko::LaunchOptions options = saved;
  options.Server = "ws://127.0.0.1:1/";  // never dialled: nobody logs in
  Brisko::LaunchOptions::SetCurrent(options);
  {
    Engine::Application app(std::make_shared<Engine::ManualClock>());
    Engine::Scene scene(&app);
    GameContext* context = GameContext::Create();
    int awaited = 0;
    auto count = [&awaited] { ++awaited; };
    context->SystemStarting.Add(Engine::Delegate<void(BaseSystem&)>::FromCallable([&](BaseSystem& system) {
      if (auto* account = dynamic_cast<Brisko::AccountSystem*>(&system))
        account->LoginAwaited.Add(Engine::Delegate<void()>::FromCallable(count));
    }));
    GameContext::Boot({SystemType::Of<UI::UISystem>(), SystemType::Of<Brisko::SocketSystem>(),
                       SystemType::Of<Brisko::AccountSystem>()});
    app.RunFrames(2);
    ASSERT_NE(UI::UISystem::Instance(), nullptr);
    EXPECT_EQ(awaited, 1);
    EXPECT_TRUE(UI::UISystem::Instance()->Models().empty()) << "the screens are the game's to open";
    EXPECT_EQ(context->BootIndex(), 2) << "the boot still waits for the login";
    GameContext::Destroy();
  }
  Brisko::LaunchOptions::SetCurrent(saved);
}

// A login at game entry waits for the open login screen: closed while waiting, it takes the login with
// it, and once it is gone a login at game entry sends nothing at all.
TEST(GameScreenFlowTest, ALoginScreenClosedWhileWaitingTakesTheLoginWithIt) {
  BriskoTestSupport::LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  auto* login = world.ui->GetTop<Brisko::UILoginModel>();
  auto* view = login->GetView<Brisko::UILoginView>();
  // Pictures that never come: the screen is not ready again.
  Brisko::LoadConfigSystem none;
  none.table.Item.resize(1);
  view->LoadConfigSystem = &none;
  view->LoadResourceSilder->Owner()->SetActive(true);
  view->LoadResourceSilder->SetValue(0);
  view->isLoadSuccess = false;
  world.Frames(2);

  world.account->Login(Brisko::AccountType::kGuest, "小明");
  std::weak_ptr<UI::UIModel> held = login->weak_from_this();
  login->Close();
  ASSERT_TRUE(world.Pump([&] { return held.expired(); }));
  EXPECT_EQ(world.account->LoginWaiting.Count(), 0u) << "a screen that is gone listens no more";
  world.Frames(30);
  world.account->Login(Brisko::AccountType::kGuest, "小明");
  world.Frames(30);
  // Sending begins with the connection, and none has even been tried.
  EXPECT_EQ(Brisko::SocketSystem::Instance()->Url(), "");
  EXPECT_EQ(world.CountSent("PBLoginREQ"), 0u);
  EXPECT_EQ(world.account->AccountName, "小明");
}

}  // namespace
