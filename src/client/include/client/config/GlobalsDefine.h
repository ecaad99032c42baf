#pragma once

#include <cstdint>
#include <string>

namespace sheet {

// One global tuning value.
class GlobalsDefine {
 public:
  std::string ID;
  int32_t IntValue = 0;
  float FloatValue = 0.0f;
  std::string Comment;

  bool operator==(const GlobalsDefine&) const = default;
};

}  // namespace sheet
