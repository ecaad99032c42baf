#include "client/framework/GameContext.h"

#include "client/framework/VelmoraException.h"
#include "client/framework/update_loop/NetworkUpdateLoop.h"
#include "log/Log.h"

namespace Velmora::Core {

GameContext* GameContext::s_instance = nullptr;
std::unique_ptr<GameContext> GameContext::s_owner;

namespace {
std::function<void()>& EngineConfigInstaller() {
  static std::function<void()> installer;
  return installer;
}
}  // namespace

void GameContext::SetEngineConfigInstaller(std::function<void()> installer) {
  EngineConfigInstaller() = std::move(installer);
}

GameContext* GameContext::Create() {
  if (s_instance) return s_instance;
  // Whatever starts the game (main, a test's world) hands the engine the game's canvas and fonts.
  if (const auto& install = EngineConfigInstaller()) install();
  // The stage runners must be in the frame before the context registers for its stages.
  NetworkUpdateLoop::Initialize();
  s_owner.reset(new GameContext(Engine::Application::Current()));
  return s_instance;
}

void GameContext::Destroy() {
  s_owner.reset();
}

GameContext::GameContext(Engine::Application* app) : _app(app), _routines(app) {
  s_instance = this;
  NetworkUpdateLoop::RegisterNetworkUpdate(this, NetworkUpdateStage::EarlyUpdate);
  NetworkUpdateLoop::RegisterNetworkUpdate(this, NetworkUpdateStage::PostLateUpdate);
  NetworkUpdateLoop::RegisterNetworkUpdate(this, NetworkUpdateStage::PreUpdate);
  if (!_app) return;
  using namespace Engine::PlayerLoopSteps;
  _hooks.push_back(
      _app->AddHook<ScriptRunBehaviourUpdate>(Engine::Delegate<void()>::Bind(this, &GameContext::OnUpdate)));
  _hooks.push_back(_app->AddHook<ScriptRunBehaviourFixedUpdate>(
      Engine::Delegate<void()>::Bind(this, &GameContext::OnFixedUpdate)));
  _hooks.push_back(_app->AddHook<ScriptRunBehaviourLateUpdate>(
      Engine::Delegate<void()>::Bind(this, &GameContext::OnLateUpdate)));
  _app->FocusChanged.Add(Engine::Delegate<void(bool)>::Bind(this, &GameContext::OnFocus));
  _app->PauseChanged.Add(Engine::Delegate<void(bool)>::Bind(this, &GameContext::OnPause));
  _app->Quitting.Add(Engine::Delegate<void()>::Bind(this, &GameContext::OnApplicationQuit));
}

GameContext::~GameContext() {
  DestroyEvent.Raise();
  // Routines reference systems, so they end first; systems go in reverse boot order.
  _routines.StopAll();
  _hooks.clear();
  if (Engine::Application* app = Engine::Application::Current(); app && app == _app) {
    app->FocusChanged.Remove(Engine::Delegate<void(bool)>::Bind(this, &GameContext::OnFocus));
    app->PauseChanged.Remove(Engine::Delegate<void(bool)>::Bind(this, &GameContext::OnPause));
    app->Quitting.Remove(Engine::Delegate<void()>::Bind(this, &GameContext::OnApplicationQuit));
  }
  NetworkUpdateLoop::UnregisterAllNetworkUpdates(this);
  _systems.clear();
  while (!_created.empty()) _created.pop_back();
  _settings.clear();
  if (s_instance == this) s_instance = nullptr;
}

GameContext* GameContext::Boot(std::vector<SystemType> systems) {
  GameContext* context = Create();
  auto boot = std::make_shared<BootContext>();
  boot->LaunchMode = GameLaunchMode::kNormal;
  boot->GameContext = context;
  boot->PushData(SystemPriorityListKey, std::move(systems));
  context->Run(boot);
  return context;
}

void GameContext::Run(BootContextPtr ctx) {
  if (!ctx) return;
  const std::any* list = ctx->GetData(SystemPriorityListKey);
  const auto* types = list ? std::any_cast<std::vector<SystemType>>(list) : nullptr;
  if (!types) {
    LogError("[System] no system list under " + SystemPriorityListKey);
    return;
  }
  SystemPriorityList = *types;
  CreateAndRunSystem(0, std::move(ctx));
}

void GameContext::CreateAndRunSystem(size_t index, BootContextPtr ctx) {
  if (index >= SystemPriorityList.size()) return;
  const SystemType& type = SystemPriorityList[index];
  std::unique_ptr<BaseSystem> created = type.create();
  BaseSystem* system = created.get();
  _created.push_back(std::move(created));
  _bootIndex = static_cast<int>(index);
  if (!system->UseOnce()) AddSystem(type.type, system);
  SystemStarting.Raise(*system);
  // A system reports once; a second report (for example a second login answer) must not create
  // the next system again.
  auto reported = std::make_shared<bool>(false);
  const std::string name = type.name;
  system->InitAsync(ctx, [this, index, name, reported](bool success, BootContextPtr next) {
    if (*reported) {
      LogWarningFormat("[System] {0} reported its start-up twice; ignored.", name);
      return;
    }
    *reported = true;
    if (success)
      CreateAndRunSystem(index + 1, std::move(next));
    else
      LogErrorFormat("[System] {0} Init {1}.", name, "Failed");
  });
}

void GameContext::AddSystem(std::type_index type, BaseSystem* system) {
  if (!_systems.emplace(type, system).second) throw VelmoraException("GameContext: system registered twice");
}

void GameContext::AddSetting(std::shared_ptr<SettingsAsset> setting) {
  if (!setting) return;
  const SettingsAsset& ref = *setting;
  if (!_settings.emplace(typeid(ref), std::move(setting)).second)
    throw VelmoraException("GameContext: settings asset registered twice");
}

void GameContext::NetworkUpdate(NetworkUpdateStage stage) {
  switch (stage) {
    case NetworkUpdateStage::EarlyUpdate:
      EarlyUpdateEvent.Raise();
      break;
    case NetworkUpdateStage::PreUpdate:
      PreUpdateEvent.Raise();
      break;
    case NetworkUpdateStage::PostLateUpdate:
      PostLateUpdateEvent.Raise();
      break;
    default:
      break;
  }
}

void GameContext::OnApplicationQuit() {
  ApplicationQuitEvent.Raise();
  NetworkUpdateLoop::UnregisterAllNetworkUpdates(this);
}

void GameContext::Log(std::string_view message) {
  Engine::Log::Info(message);
}
void GameContext::LogWarning(std::string_view message) {
  Engine::Log::Warning(message);
}
void GameContext::LogError(std::string_view message) {
  Engine::Log::Error(message);
}
void GameContext::LogException(const std::exception& ex) {
  Engine::Log::Error(std::string("[Exception] ") + ex.what());
}

}  // namespace Velmora::Core
