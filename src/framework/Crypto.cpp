#include "client/framework/Crypto.h"

#include "engine/platform/Digest.h"

namespace Velmora::Core {

std::string Crypto::MD5(const std::string& input) {
  return Engine::Digest::Md5Hex(input);
}

}  // namespace Velmora::Core
