#pragma once

#include <cstdint>
#include <string>

namespace Brisko {

// How a server's nonzero result code reaches the player: the Chinese text of its ErrorMsg row, or
// the bare number when the tables have none, in a confirm box without actions.
class RefusalNotice {
 public:
  RefusalNotice() = delete;

  // The text for a result code.
  static std::string Text(int32_t code);
  // Shows Text(code) as a notice.
  static void Show(int32_t code);
};

}  // namespace Brisko
