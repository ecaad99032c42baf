#pragma once

#include <string>

namespace Brisko {

// An item the player owns; nothing creates one yet.
class ItemInfo {
 public:
  std::string Uid;
  std::string Name;
  std::string Count;
};

}  // namespace Brisko
