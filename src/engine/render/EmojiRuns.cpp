/*
 * Cuts a UTF-8 string into alternating pieces of emoji and other text. SplitEmoji decodes one code
 * point at a time and copies its original bytes to the last piece, or to a new one when the kind
 * changes. The pieces joined in order therefore give back the input, invalid bytes included.
 */
#include "engine/render/EmojiRuns.h"

#include <cstdint>

namespace Engine {

namespace {
bool IsEmoji(uint32_t cp) {
  return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
         (cp >= 0x2B00 && cp <= 0x2BFF) || (cp >= 0x1F1E6 && cp <= 0x1F1FF);
}
bool IsJoiner(uint32_t cp) {
  return cp == 0x200D || cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF);
}

// The code point at s[i] and its length; invalid bytes count as one byte of U+FFFD.
uint32_t Decode(const std::string& s, size_t i, size_t* len) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xF0 >> 3 is 0x1E, so F0 9F 98 80 takes four bytes and decodes
  // to 0x1F600.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    *len = 1;
    return 0xFFFD;
  }
  uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      *len = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  *len = n;
  return cp;
}
}  // namespace

std::vector<TextPiece> SplitEmoji(const std::string& utf8) {
  std::vector<TextPiece> pieces;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t len = 1;
    const uint32_t cp = Decode(utf8, i, &len);
    bool emoji = IsEmoji(cp);
    // A joiner takes the kind of the piece before it, so a sequence is not split in the middle.
    if (IsJoiner(cp) && !pieces.empty()) emoji = pieces.back().Emoji;
    if (pieces.empty() || pieces.back().Emoji != emoji) pieces.push_back({{}, emoji});
    pieces.back().Utf8.append(utf8, i, len);
    i += len;
  }
  return pieces;
}

}  // namespace Engine
