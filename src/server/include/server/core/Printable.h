#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace BriskoServer {

// How much of one string from the wire a log line shows.
inline constexpr size_t kMaxLoggedBytes = 64;

// Text a client sent, made safe for one log line: printable characters (Chinese included) are kept,
// control characters, invalid UTF-8, line separators and direction overrides become \xNN escapes (a
// backslash becomes \\), and text longer than maxBytes is cut on a character boundary and marked with
// its full length. The result never holds a byte below 0x20, so a client cannot forge or break a line.
std::string Printable(std::string_view wire, size_t maxBytes = kMaxLoggedBytes);

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view bytes);

}  // namespace BriskoServer
