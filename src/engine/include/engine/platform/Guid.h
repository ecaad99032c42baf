#pragma once

#include <string>

namespace Engine {

// Random (version 4) GUIDs.
class Guid {
 public:
  // A new random GUID: 36 characters, lower-case hexadecimal in groups of 8-4-4-4-12.
  static std::string NewGuid();
};

}  // namespace Engine
