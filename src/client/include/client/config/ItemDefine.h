#pragma once

#include <cstdint>
#include <string>

namespace sheet {

// One item: its picture (an asset key), name and description.
class ItemDefine {
 public:
  int32_t ID = 0;  // items are numbered from 1 without gaps
  std::string ResPath;
  std::string Name;
  std::string Description;

  bool operator==(const ItemDefine&) const = default;
};

}  // namespace sheet
