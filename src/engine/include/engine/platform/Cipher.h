#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// AES in CBC mode with PKCS#7 padding (OpenSSL). The key is 16, 24 or 32 bytes; the IV 16.
class Cipher {
 public:
  using Bytes = std::vector<uint8_t>;
  // The plain bytes, or nullopt with the reason (bad key or IV length, bad padding).
  static std::optional<Bytes> AesCbcDecrypt(const Bytes& data, const Bytes& key, const Bytes& iv,
                                            std::string* error = nullptr);
  static std::optional<Bytes> AesCbcEncrypt(const Bytes& data, const Bytes& key, const Bytes& iv,
                                            std::string* error = nullptr);
  // size random bytes from the system's cryptographic source (throws when it has none).
  static Bytes RandomBytes(size_t size);
};

}  // namespace Engine
