#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Engine {

// Makes components by the type name a layout gives ("Image", "Button", "UIMainView").
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  // Adds or replaces the factory for a name.
  static void Register(const std::string& typeName, Factory factory);
  template <typename T>
  static void Register(const std::string& typeName) {
    Register(typeName, [] { return std::make_unique<T>(); });
  }
  // A new component of that type, or nullptr for an unknown name.
  static std::unique_ptr<Component> Create(const std::string& typeName);
  static bool Has(const std::string& typeName);
  static std::vector<std::string> Names();
};

}  // namespace Engine
