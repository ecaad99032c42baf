#pragma once

#include <string>

#include "engine/core/Routine.h"

namespace Brisko {

// A full-screen notice on the top layer for a game that cannot run with its configuration (a broken
// table file or card atlas). It blocks touches to everything beneath, so the player is never left
// in front of a silent screen or a login button that can never work.
class ConfigFailureNotice {
 public:
  static constexpr const char* kWidgetName = "ConfigFailureNotice";
  // Waits, frame by frame, until the UI exists, then shows the message (once).
  static Engine::Routine Show(std::string message);
};

}  // namespace Brisko
