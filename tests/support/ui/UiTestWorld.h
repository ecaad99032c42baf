#pragma once

#include "support/client/ClientWorld.h"
#include "support/ui/MemoryLayouts.h"

namespace BriskoTestSupport {

// A headless game with a manual clock, a scene, input, a game context booted with only the UI
// system, and layouts served from memory (completed once per frame).
class UiTestWorld : public ClientWorld {
 public:
  UiTestWorld() : ClientWorld(UiOnly()), layouts(*memoryLayouts) {}

  MemoryLayouts& layouts;

 private:
  static Options UiOnly() {
    Options options;
    options.boot = Boot::UiOnly;
    return options;
  }
};

}  // namespace BriskoTestSupport
