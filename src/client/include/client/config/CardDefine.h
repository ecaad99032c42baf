#pragma once

#include <cstdint>
#include <string>

namespace sheet {

// One card kind and the name of its picture in the card atlas.
class CardDefine {
 public:
  int32_t ID = 0;
  std::string ResPath;

  bool operator==(const CardDefine&) const = default;
};

}  // namespace sheet
