#pragma once

#include <memory>
#include <string>

#include "client/framework/GameContext.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "support/ui/MemoryLayouts.h"

namespace BriskoTestSupport {

// A headless game with a manual clock, a scene, input, a game context booted with only the UI
// system, and layouts served from memory (completed once per frame).
class UiTestWorld {
 public:
  UiTestWorld();
  ~UiTestWorld();
  UiTestWorld(const UiTestWorld&) = delete;
  UiTestWorld& operator=(const UiTestWorld&) = delete;

  void Frames(int n) { app->RunFrames(n); }
  // Taps the widget at a path below the UI root where its middle is drawn, through the pointer path. A path
  // that names no widget, or a hidden one, fails the test.
  void Tap(const std::string& path);
  Engine::Widget* Find(const std::string& path) const;

  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<Engine::Application> app;
  std::unique_ptr<Engine::Scene> scene;
  std::unique_ptr<Engine::InputSystem> input;
  MemoryLayouts layouts;
  Velmora::Core::UI::UISystem* ui = nullptr;

 private:
  void PollLayouts() { layouts.Complete(); }
  Engine::ScopedHook _poll;
};

}  // namespace BriskoTestSupport
