#pragma once

#include <memory>

#include "client/framework/GameContext.h"

namespace Velmora::Core {

// Shortcut to the context's settings registry.
class Setting {
 public:
  // The settings asset of type T, or null (logged by the context) when it is missing or there is
  // no context.
  template <typename T>
  static std::shared_ptr<T> Get() {
    GameContext* context = GameContext::Instance();
    if (!context) {
      GameContext::LogError(Engine::TypeName<T>() + " Cant be here!");
      return nullptr;
    }
    return context->GetSetting<T>();
  }
};

}  // namespace Velmora::Core
