#pragma once

#include <cstdint>
#include <string>

namespace Brisko {

// One row of a province ranking.
class ProvinceRankInfo {
 public:
  std::string Province;  // the province name as the server sends it
  int32_t Score = 0;

  bool operator==(const ProvinceRankInfo&) const = default;
};

}  // namespace Brisko
