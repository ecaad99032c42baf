#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Standard Base64 (RFC 4648 alphabet, "=" padding).
class Base64 {
 public:
  static std::string Encode(const std::vector<uint8_t>& bytes);
  static std::string Encode(std::string_view bytes);
  // The bytes, or nullopt for text that is not padded standard Base64 (white space is skipped).
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace Engine
