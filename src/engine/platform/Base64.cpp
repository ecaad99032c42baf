/*
 * Converts bytes to padded Base64 text and back, three bytes to four characters at a time. Encode
 * and Decode both pack a group into one 24-bit number, highest bits first, and Decode returns
 * nullopt for malformed text.
 */
#include "engine/platform/Base64.h"

namespace Engine {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet; -1 marks a character outside it, including '=', which Decode handles
// itself.
int Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::string Base64::Encode(const std::vector<uint8_t>& bytes) {
  return Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Base64::Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
    // n bytes yield n + 1 characters and the rest is padding: the single byte 0x4D makes the group
    // 0x4D0000 and the text "TQ==".
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!Space(c)) clean += c;
  // Whitespace is already gone, so wrapped text passes; empty text decodes to an empty vector.
  if (clean.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    int pad = 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = clean[i + k];
      int v = 0;
      if (c == '=') {
        // Padding only ends the last group, and only its final one or two places.
        if (!last || k < 2) return std::nullopt;
        ++pad;
      } else {
        if (pad > 0 || (v = Value(c)) < 0) return std::nullopt;
      }
      group = (group << 6) | static_cast<uint32_t>(v);
    }
    // Each '=' counted as six zero bits and drops one byte, so "TQ==" gives back only 0x4D.
    for (int k = 0; k < 3 - pad; ++k) out.push_back(static_cast<uint8_t>(group >> (16 - 8 * k)));
  }
  return out;
}

}  // namespace Engine
