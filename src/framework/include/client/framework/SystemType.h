#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "client/framework/BaseSystem.h"
#include "engine/core/TypeName.h"

namespace Velmora::Core {

// One entry of the boot list: a system type with its name and a constructor without arguments.
struct SystemType {
  std::type_index type = typeid(void);
  std::string name;
  std::function<std::unique_ptr<BaseSystem>()> create;

  template <typename T>
  static SystemType Of() {
    static_assert(std::is_base_of_v<BaseSystem, T>, "boot list entries are systems");
    return SystemType{typeid(T), Engine::TypeName<T>(), [] { return std::make_unique<T>(); }};
  }
};

}  // namespace Velmora::Core
