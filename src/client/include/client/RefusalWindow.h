#pragma once

#include <string>

#include "client/LaunchOptions.h"

namespace Brisko {

// A game that may not start (its data folder is held by another one) says why in a window of its own
// when it was started with one, so that a player who started it from a menu, with no console, sees
// the reason. The window holds the reason and an OK button; with --automation the driver serves it.
class RefusalWindow {
 public:
  RefusalWindow() = delete;

  // Shows reason until the player presses OK or closes the window; false, with nothing shown, when no
  // window opens (logged) or SDL_VIDEODRIVER asks for an invisible one and no driver is served.
  static bool Show(const std::string& reason, const LaunchOptions& options);
};

}  // namespace Brisko
