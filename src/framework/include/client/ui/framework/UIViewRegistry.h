#pragma once

#include <functional>
#include <string>

#include "engine/scene/ComponentRegistry.h"

namespace Velmora::Core::UI {

// Makes every view type known to layouts by its type name. The framework knows none of a game's
// views: the game hands over one function that adds them (a list, not static registrars, because the
// linker drops unreferenced objects of a static library), and RegisterAll runs it.
class UIViewRegistry {
 public:
  // Registers the engine's built-in components and then the game's views and components; idempotent.
  static void RegisterAll();
  // The game's list, run by every RegisterAll; replaces the one set before.
  static void SetGameViews(std::function<void()> registerViews);

  template <typename TView>
  static void Add(const std::string& typeName) {
    Engine::ComponentRegistry::Register<TView>(typeName);
  }
};

}  // namespace Velmora::Core::UI
