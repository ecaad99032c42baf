#pragma once

#include <string>

#include "engine/scene/ComponentRegistry.h"

namespace Velmora::Core::UI {

// Makes every view type of the game known to layouts by its type name. Screens add one line each
// to UIViewRegistry.cpp (a list, not static registrars, because the linker drops unreferenced
// objects of a static library).
class UIViewRegistry {
 public:
  // Registers the engine's built-in components and every view of the game; idempotent.
  static void RegisterAll();

  template <typename TView>
  static void Add(const std::string& typeName) {
    Engine::ComponentRegistry::Register<TView>(typeName);
  }
};

}  // namespace Velmora::Core::UI
