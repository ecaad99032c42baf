#pragma once

// What a player's name and a chat line may hold. Text that looks the same on a screen must be the same
// name, and nothing a player types may reorder, hide or break the text of others.

#include <optional>
#include <string>
#include <string_view>

namespace BriskoServer {

// The name an account is known by, made from what a login sent: invisible code points (format
// characters such as U+200B and U+202E, line and paragraph separators, blank fillers) are dropped, the
// rest is put in Unicode NFC and spaces are trimmed from both ends. Nothing, with the reason, when no
// visible character is left, when the text is not clean UTF-8, holds a control, private-use or
// noncharacter code point, starts with a combining mark or stacks more than kMaxMarksInARow of them,
// or when the result is longer than 32 characters or 96 bytes.
std::optional<std::string> CanonicalName(std::string_view sent, std::string* why = nullptr);

// Combining marks allowed on one character: scripts that write with marks need two or three, a tower
// of dozens covers the lines above and below it.
inline constexpr int kMaxMarksInARow = 4;

// A chat line as others see it: the invisible code points of names, and private-use and noncharacter
// code points, are dropped. The text must be clean UTF-8 already.
std::string WithoutInvisible(std::string_view text);

}  // namespace BriskoServer
