/*
 * Wraps OpenSSL's one-shot digests and turns raw bytes into lowercase hex, throwing when a digest
 * cannot be computed or has an unexpected length.
 */
#include "engine/platform/Digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Engine {

Digest::Md5Bytes Digest::Md5(const void* data, size_t size) {
  Md5Bytes out{};
  unsigned int length = 0;
  // An empty input may come with a null pointer, which EVP_Digest does not accept.
  static const uint8_t kNothing = 0;
  if (EVP_Digest(size ? data : &kNothing, size, out.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != out.size())
    throw std::runtime_error("MD5 is not available");
  return out;
}

std::string Digest::Md5Hex(std::string_view text) {
  return Md5Hex(text.data(), text.size());
}

std::string Digest::Md5Hex(const void* data, size_t size) {
  const Md5Bytes digest = Md5(data, size);
  return ToHex(digest.data(), digest.size());
}

std::string Digest::Sha1Hex(std::string_view text) {
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Stands in for the data pointer of an empty view, which may be null.
  static const char kNothing = 0;
  if (EVP_Digest(text.empty() ? &kNothing : text.data(), text.size(), out, &length, EVP_sha1(), nullptr) !=
          1 ||
      length != 20)
    throw std::runtime_error("SHA-1 is not available");
  return ToHex(out, length);
}

std::string Digest::ToHex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  // Sized up front at two digits a byte, so the loop only overwrites; zero bytes give an empty
  // string.
  std::string hex(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    // High half first: 0xA7 becomes "a7".
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace Engine
