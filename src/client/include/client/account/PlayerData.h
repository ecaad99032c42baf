#pragma once

#include <cstdint>
#include <string>

namespace Brisko {

// A player's position; nothing uses it yet.
class PlayerData {
 public:
  std::string Uid;
  int32_t PosX = 0;
  int32_t PosY = 0;
};

}  // namespace Brisko
