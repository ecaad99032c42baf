#pragma once

#include <string>

namespace Velmora::Core {

// Text digests used by the framework.
class Crypto {
 public:
  // MD5 of the UTF-8 bytes of input: 32 lower-case hexadecimal digits.
  static std::string MD5(const std::string& input);
};

}  // namespace Velmora::Core
