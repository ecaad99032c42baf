#pragma once

#include <functional>
#include <string>

namespace Brisko {

// Small stateless operations of the game.
class Functions {
 public:
  Functions() = delete;

  // Opens the confirm box with text; the actions run when OK or cancel is pressed (an empty action
  // only closes the box). Returns at once; the box keeps its own cancel caption.
  static void ShowConfirmBox(const std::string& text, std::function<void()> confirmCallback = nullptr,
                             std::function<void()> cancelCallback = nullptr);
};

}  // namespace Brisko
