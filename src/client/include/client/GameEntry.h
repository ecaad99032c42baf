#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/framework/SystemType.h"
#include "engine/core/Application.h"

namespace Brisko {
class AccountSystem;
class GameScreenFlow;
}

namespace Velmora::Core {

// The entry point placed in the start scene: boots the systems in order and checks the server
// connection once per second.
class GameEntry {
 public:
  // The eight systems of the game, in boot order.
  GameEntry();
  // Another list, for tests and tools.
  explicit GameEntry(std::vector<SystemType> systems);
  ~GameEntry();

  static std::vector<SystemType> DefaultSystemList();

  // Creates the context and the game's screen flow, boots the systems and starts the per-frame
  // connection check.
  void Start();
  // Stores 1 for "Music" and "AudioEffect" when they are not stored yet.
  void InitSetting();
  // The connection check of one frame.
  void Update();

  Brisko::AccountSystem* account = nullptr;
  int64_t time = 0;

 private:
  std::vector<SystemType> _systemPriorityList;
  std::unique_ptr<Brisko::GameScreenFlow> _screenFlow;
  Engine::ScopedHook _updateHook;
};

}  // namespace Velmora::Core
