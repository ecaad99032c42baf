#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// Message digests (OpenSSL).
class Digest {
 public:
  using Md5Bytes = std::array<uint8_t, 16>;

  // The MD5 of the bytes.
  static Md5Bytes Md5(const void* data, size_t size);
  // The MD5 of the text's bytes as 32 lower-case hexadecimal digits.
  static std::string Md5Hex(std::string_view text);
  static std::string Md5Hex(const void* data, size_t size);
  // The SHA-1 of the text's bytes as 40 lower-case hexadecimal digits.
  static std::string Sha1Hex(std::string_view text);
  // Two lower-case hexadecimal digits per byte, in byte order.
  static std::string ToHex(const uint8_t* bytes, size_t size);
};

}  // namespace Engine
