#pragma once

#include <functional>
#include <vector>

#include "engine/core/Application.h"

namespace Engine::Sdk {

// Work the platform SDK stand-ins hand back later, as a real SDK's callbacks arrive: run on the
// main thread in a later frame of the application that was current when it was posted. Work
// posted for an application that is gone is dropped with it (each application owns its queue).
class MainThreadQueue {
 public:
  static void Post(std::function<void()> job);

 private:
  void Run();

  std::vector<std::function<void()>> _jobs;
  ScopedHook _hook;
};

}  // namespace Engine::Sdk
