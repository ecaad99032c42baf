/*
 * Turns raw bytes into text that fits on one line, and checks whether bytes are UTF-8. Both public
 * functions walk the input through DecodeOne, which gives the length of the next character or 0.
 * Printable copies ordinary characters, writes the rest as hex escapes and cuts at a character
 * boundary.
 */
#include "server/core/Printable.h"

#include <cstdint>

namespace BriskoServer {

namespace {

// Length of the well-formed UTF-8 sequence at the start of text, with its code point; 0 when malformed.
size_t DecodeOne(std::string_view text, uint32_t& cp) {
  auto c = static_cast<unsigned char>(text[0]);
  // The high bits of the lead byte give the length; a stray continuation byte (10xxxxxx) matches
  // none and yields 0.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || len > text.size()) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(text[k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  static constexpr uint32_t kMinByLen[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past the Unicode range: C0 AF decodes to 0x2F in
  // two bytes, below the minimum 0x80.
  if (cp < kMinByLen[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Characters that end a line, or reorder what a terminal or viewer shows after them.
bool IsUnsafe(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xFEFF;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  uint32_t cp = 0;
  for (size_t i = 0, len = 0; i < bytes.size(); i += len) {
    len = DecodeOne(bytes.substr(i), cp);
    if (len == 0) return false;
  }
  return true;
}

std::string Printable(std::string_view wire, size_t maxBytes) {
  std::string out;
  size_t i = 0;
  while (i < wire.size()) {
    uint32_t cp = 0;
    size_t len = DecodeOne(wire.substr(i), cp);
    // A malformed byte is escaped alone, so decoding resumes at the very next byte.
    size_t step = len == 0 ? 1 : len;
    // maxBytes limits the input consumed, not the output, where an escaped byte takes four
    // characters.
    if (i + step > maxBytes) break;
    std::string_view piece = wire.substr(i, step);
    if (len == 0 || IsUnsafe(cp)) {
      AppendEscaped(out, piece);
    } else if (piece == "\\") {
      // Doubled, so a backslash in the input cannot be mistaken for an escape written here.
      out += "\\\\";
    } else {
      out += piece;
    }
    i += step;
  }
  if (i < wire.size()) out += "...(" + std::to_string(wire.size()) + " bytes)";
  return out;
}

}  // namespace BriskoServer
