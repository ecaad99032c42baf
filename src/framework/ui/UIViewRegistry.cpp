/*
 * Keeps the game's registration function in a function-local static and runs it after the engine's
 * own components are registered.
 */
#include "client/ui/framework/UIViewRegistry.h"

#include "engine/ui/BuiltInComponents.h"

namespace Velmora::Core::UI {

namespace {
std::function<void()>& GameViews() {
  static std::function<void()> registerViews;
  return registerViews;
}
}  // namespace

void UIViewRegistry::RegisterAll() {
  Engine::UI::RegisterBuiltInComponents();
  // With no function set, only the built-in components are registered.
  if (const auto& registerViews = GameViews()) registerViews();
}

void UIViewRegistry::SetGameViews(std::function<void()> registerViews) {
  GameViews() = std::move(registerViews);
}

}  // namespace Velmora::Core::UI
