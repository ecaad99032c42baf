#pragma once

#include <cstdint>

namespace sheet {

// A price; part of the table format, held by no table.
class Cost {
 public:
  int32_t Coin = 0;
  int32_t Gem = 0;

  bool operator==(const Cost&) const = default;
};

}  // namespace sheet
