/*
 * Builds a random version 4 GUID as lowercase text in the 8-4-4-4-12 grouping.
 */
#include "engine/platform/Guid.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <random>

#include "engine/platform/Digest.h"

namespace Engine {

std::string Guid::NewGuid() {
  std::array<uint8_t, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    std::random_device device;  // the system's entropy source when OpenSSL's pool is unavailable
    for (uint8_t& byte : b) byte = static_cast<uint8_t>(device());
  }
  // Keeps the low four random bits and fixes the high ones: 0xFF becomes 0x4F.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  // Fixes only the top two bits: 0xFF becomes 0xBF.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = Digest::ToHex(b.data(), b.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace Engine
