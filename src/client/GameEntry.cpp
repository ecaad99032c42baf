/*
 * Boots the client's systems and then checks the connection about once a second from the engine's
 * update loop. Start creates the context, attaches the screen flow, boots the systems in the
 * listed order and hooks Update into the loop. Update finds the account system and calls its
 * DetectConnectStatus, on which the login and silence time limits depend.
 */
#include "client/GameEntry.h"

#include "client/GameScreenFlow.h"
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/AssetsSystem.h"
#include "client/framework/GameContext.h"
#include "client/framework/MetaInfo.h"
#include "client/net/SocketSystem.h"
#include "client/replay/ReplaySystem.h"
#include "client/rooms/RoomSystem.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"

namespace Velmora::Core {

std::vector<SystemType> GameEntry::DefaultSystemList() {
  return {
      SystemType::Of<MetaInfo>(),
      SystemType::Of<AssetsSystem>(),
      SystemType::Of<Brisko::LoadConfigSystem>(),
      SystemType::Of<UI::UISystem>(),
      SystemType::Of<Brisko::SocketSystem>(),
      SystemType::Of<Brisko::AccountSystem>(),
      SystemType::Of<Brisko::RoomSystem>(),
      SystemType::Of<Brisko::ReplaySystem>(),
      SystemType::Of<Brisko::BattleSystem>(),
  };
}

GameEntry::GameEntry() : GameEntry(DefaultSystemList()) {}

GameEntry::GameEntry(std::vector<SystemType> systems) : _systemPriorityList(std::move(systems)) {}

GameEntry::~GameEntry() = default;

void GameEntry::Start() {
  // The flow watches the boot from its first system on.
  if (GameContext* context = GameContext::Create(); context && !_screenFlow)
    _screenFlow = std::make_unique<Brisko::GameScreenFlow>(*context);
  GameContext::Boot(_systemPriorityList);
  if (Engine::Application* app = Engine::Application::Current()) {
    app->SetTargetFrameRate(60);
    app->SetRunInBackground(true);
    app->SetScreenNeverSleeps(true);
    _updateHook = app->AddHook<Engine::PlayerLoopSteps::ScriptRunBehaviourUpdate>(
        Engine::Delegate<void()>::Bind(this, &GameEntry::Update));
  }
  // Seeds the second that Update compares with, so the first check waits for the clock to move on.
  time = Engine::Time::UnixSeconds();
  InitSetting();
}

void GameEntry::InitSetting() {
  Engine::Preferences& prefs = Engine::Preferences::Shared();
  // Written only when the key is missing, so a stored 0 survives the next start.
  if (!prefs.HasKey("Music")) prefs.SetInt("Music", 1);
  if (!prefs.HasKey("AudioEffect")) prefs.SetInt("AudioEffect", 1);
}

void GameEntry::Update() {
  // Looked up until found, then kept; a frame without the system leaves time alone.
  if (!account) {
    GameContext* context = GameContext::Instance();
    if (context) account = context->GetSystem<Brisko::AccountSystem>();
    if (!account) return;
  }
  const int64_t now = Engine::Time::UnixSeconds();
  // Lets one frame through per clock second: with time at 100, the frames of second 100 return and
  // the first of 101 goes on. After a stall of five seconds there is one check, not five.
  if (time >= now) return;
  time = now;
  account->DetectConnectStatus();
}

}  // namespace Velmora::Core
