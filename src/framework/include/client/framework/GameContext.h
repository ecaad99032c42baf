#pragma once

// The root object of the client: the registry of systems and settings, the frame events, the
// routines that run across frames, and the logging calls.
//
// Sections: logging macros; GameContext (creation, boot chain, registries, events, routines, logging).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "client/framework/BaseSystem.h"
#include "client/framework/BootContext.h"
#include "client/framework/GameLaunchMode.h"
#include "client/framework/SettingsAsset.h"
#include "client/framework/SystemType.h"
#include "client/framework/update_loop/INetworkUpdateSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/TypeName.h"

// Informational lines exist only in builds that define VELMORA_LOG_ALL; elsewhere the whole call,
// arguments included, vanishes. Warnings and errors are plain calls and exist in every build.
#ifdef VELMORA_LOG_ALL
#define VELMORA_LOG(message) ::Velmora::Core::GameContext::Log(message)
#define VELMORA_LOG_FORMAT(...) ::Velmora::Core::GameContext::LogFormat(__VA_ARGS__)
#else
#define VELMORA_LOG(message) ((void)0)
#define VELMORA_LOG_FORMAT(...) ((void)0)
#endif

namespace Velmora::Core {

class GameContext final : public INetworkUpdateSystem {
 public:
  static inline const std::string SystemPriorityListKey = "SystemPriorityList";
  static constexpr const char* LogAllSwitch = "VELMORA_LOG_ALL";

  // Makes the single context on the current application, or returns the one that exists.
  static GameContext* Create();
  // Destroys the context: DestroyEvent, then routines, systems and settings go, then Instance clears.
  static void Destroy();
  static GameContext* Instance() { return s_instance; }
  // What the game does each time a context is made, before anything else: it installs the game's
  // engine configuration, so that every world a test starts has it. Set once by the game's
  // registration; empty: the engine's defaults stay.
  static void SetEngineConfigInstaller(std::function<void()> installer);

  ~GameContext() override;
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  GameLaunchMode Mode = GameLaunchMode::kNormal;
  std::vector<SystemType> SystemPriorityList;

  // Reads the list of system types under SystemPriorityListKey and starts the boot chain.
  void Run(BootContextPtr ctx);
  // Creates the context if needed and boots these systems in order (what the entry does at start-up).
  static GameContext* Boot(std::vector<SystemType> systems);
  // Index of the last system created; -1 before the first.
  int BootIndex() const { return _bootIndex; }

  // The registered system of exactly this type, or nullptr.
  template <typename T>
  T* GetSystem() const {
    auto it = _systems.find(typeid(T));
    return it == _systems.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The settings asset of exactly this type; logs "<T> Cant be here!" and returns nullptr if absent.
  template <typename T>
  std::shared_ptr<T> GetSetting() const {
    auto it = _settings.find(typeid(T));
    if (it == _settings.end()) {
      LogError(Engine::TypeName<T>() + " Cant be here!");
      return nullptr;
    }
    return std::static_pointer_cast<T>(it->second);
  }

  // The settings asset of exactly this type, or nullptr, without a word: for callers to whom a
  // missing asset is a normal case.
  template <typename T>
  std::shared_ptr<T> FindSetting() const {
    auto it = _settings.find(typeid(T));
    return it == _settings.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // Registers a settings asset under its exact type; a second one of that type is an error.
  void AddSetting(std::shared_ptr<SettingsAsset> setting);

  // Routines on the context live as long as it does.
  Engine::RoutineId StartRoutine(Engine::Routine routine) { return _routines.Start(std::move(routine)); }
  void StopRoutine(Engine::RoutineId id) { _routines.Stop(id); }
  Engine::RoutineRunner& Routines() { return _routines; }

  // --- logging ---
  static void Log(std::string_view message);
  template <typename... Args>
  static void LogFormat(std::string_view format, const Args&... args) {
    Log(Engine::Format(format, args...));
  }
  static void LogWarning(std::string_view message);
  template <typename... Args>
  static void LogWarningFormat(std::string_view format, const Args&... args) {
    LogWarning(Engine::Format(format, args...));
  }
  static void LogError(std::string_view message);
  template <typename... Args>
  static void LogErrorFormat(std::string_view format, const Args&... args) {
    LogError(Engine::Format(format, args...));
  }
  static void LogException(const std::exception& ex);

  // --- frame events ---
  Engine::Event<> UpdateEvent;
  Engine::Event<> FixedUpdateEvent;
  Engine::Event<> LateUpdateEvent;
  Engine::Event<bool> ApplicationFocusEvent;
  Engine::Event<bool> ApplicationPauseEvent;
  Engine::Event<> ApplicationQuitEvent;
  Engine::Event<> DestroyEvent;
  Engine::Event<> EarlyUpdateEvent;
  Engine::Event<> PreUpdateEvent;
  Engine::Event<> PostLateUpdateEvent;
  // Raised for each system of the boot once it is created and registered, before its start-up runs:
  // what the game keeps beside its systems (its screen flow) hooks a system's events here.
  Engine::Event<BaseSystem&> SystemStarting;

  void NetworkUpdate(NetworkUpdateStage stage) override;

 private:
  explicit GameContext(Engine::Application* app);
  void CreateAndRunSystem(size_t index, BootContextPtr ctx);
  void AddSystem(std::type_index type, BaseSystem* system);
  void OnApplicationQuit();
  void OnFocus(bool focused) { ApplicationFocusEvent.Raise(focused); }
  void OnPause(bool paused) { ApplicationPauseEvent.Raise(paused); }
  void OnUpdate() { UpdateEvent.Raise(); }
  void OnFixedUpdate() { FixedUpdateEvent.Raise(); }
  void OnLateUpdate() { LateUpdateEvent.Raise(); }

  static GameContext* s_instance;
  static std::unique_ptr<GameContext> s_owner;

  Engine::Application* _app;
  std::map<std::type_index, std::shared_ptr<SettingsAsset>> _settings;
  std::map<std::type_index, BaseSystem*> _systems;
  // Every system created, in boot order, registered or not; destroyed in reverse order.
  std::vector<std::unique_ptr<BaseSystem>> _created;
  int _bootIndex = -1;
  Engine::RoutineRunner _routines;
  std::vector<Engine::ScopedHook> _hooks;
};

}  // namespace Velmora::Core
