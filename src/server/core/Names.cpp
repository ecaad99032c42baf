/*
 * Turns text a client sent into a form that can be kept or shown. Both public functions decode the
 * UTF-8 into code points, judge each by its utf8proc category and encode what is left. A name is
 * also composed to NFC, trimmed and checked, and is refused with a reason when it breaks a rule;
 * the other function only drops code points and gives no reason. No state is shared between calls.
 */
#include "server/core/Names.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace BriskoServer {

namespace {

constexpr size_t kMaxNameCodePoints = 32;
// Both limits hold at once: 32 three-byte characters make exactly 96 bytes and pass, while 25
// four-byte ones make 100 and do not.
constexpr size_t kMaxNameBytes = 96;

// Letters that draw nothing, which Unicode files with the visible ones: the Hangul fillers, the blank
// Braille pattern and the combining grapheme joiner.
bool IsBlankFiller(int32_t cp) {
  return cp == 0x115F || cp == 0x1160 || cp == 0x3164 || cp == 0xFFA0 || cp == 0x2800 || cp == 0x034F;
}

bool IsNoncharacter(int32_t cp) {
  // The mask ignores the lowest bit and the plane, so the last two code points of each plane
  // match: 0x1FFFF & 0xFFFE is 0xFFFE.
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// Dropped from names and chat: they draw nothing, or move, hide or break the text around them.
bool IsInvisible(int32_t cp) {
  utf8proc_category_t c = utf8proc_category(cp);
  return c == UTF8PROC_CATEGORY_CF || c == UTF8PROC_CATEGORY_ZL || c == UTF8PROC_CATEGORY_ZP ||
         IsBlankFiller(cp);
}

bool IsMark(utf8proc_category_t c) {
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

bool IsVisible(utf8proc_category_t c) {
  // Leans on the order of utf8proc's enum: letters, then marks, then numbers, punctuation and
  // symbols. Marks fall between the two ranges, and spaces come after them.
  return (c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO) ||
         (c >= UTF8PROC_CATEGORY_ND && c <= UTF8PROC_CATEGORY_SO);
}

// The code points of valid UTF-8, or nothing.
std::optional<std::vector<int32_t>> Decode(std::string_view text) {
  std::vector<int32_t> out;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    // One bad sequence fails the whole text; empty text decodes to an empty list, not to nothing.
    if (n <= 0 || cp < 0) return std::nullopt;
    out.push_back(cp);
    p += n;
    left -= n;
  }
  return out;
}

std::string Encode(const std::vector<int32_t>& points) {
  std::string out;
  for (int32_t cp : points) {
    utf8proc_uint8_t buffer[4];
    utf8proc_ssize_t n = utf8proc_encode_char(cp, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return out;
}

std::optional<std::string> Nfc(const std::string& text) {
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                    static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                                    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // utf8proc_map allocates the buffer with malloc, so it is owned before the error check and freed
  // on either return.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (n < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
}

std::optional<std::string> Refuse(std::string* why, const char* reason) {
  if (why != nullptr) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CanonicalName(std::string_view sent, std::string* why) {
  std::optional<std::vector<int32_t>> points = Decode(sent);
  if (!points) return Refuse(why, "not UTF-8");
  std::vector<int32_t> kept;
  for (int32_t cp : *points) {
    utf8proc_category_t c = utf8proc_category(cp);
    if (c == UTF8PROC_CATEGORY_CC) return Refuse(why, "a control character");
    if (c == UTF8PROC_CATEGORY_CO || IsNoncharacter(cp))
      return Refuse(why, "a private-use or noncharacter code point");
    if (!IsInvisible(cp)) kept.push_back(cp);
  }
  // Composed only after the invisible ones are gone: e, U+200D, U+0301 becomes the single é, which
  // the joiner would have prevented.
  std::optional<std::string> composed = Nfc(Encode(kept));
  if (!composed) return Refuse(why, "not UTF-8");
  kept = *Decode(*composed);
  auto isSpace = [](int32_t cp) { return utf8proc_category(cp) == UTF8PROC_CATEGORY_ZS; };
  size_t first = 0;
  size_t last = kept.size();
  while (first < last && isSpace(kept[first])) ++first;
  while (last > first && isSpace(kept[last - 1])) --last;
  // Trimming comes before the mark check, so a mark that sat on a leading space is now first and
  // is refused. Spaces inside the name stay.
  kept = std::vector<int32_t>(kept.begin() + static_cast<std::ptrdiff_t>(first),
                              kept.begin() + static_cast<std::ptrdiff_t>(last));
  bool visible = false;
  int marks = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    utf8proc_category_t c = utf8proc_category(kept[i]);
    if (IsMark(c)) {
      if (i == 0) return Refuse(why, "a combining mark on nothing");
      if (++marks > kMaxMarksInARow) return Refuse(why, "too many combining marks on one character");
      continue;
    }
    marks = 0;
    visible = visible || IsVisible(c);
  }
  if (!visible) return Refuse(why, "no visible character");
  std::string name = Encode(kept);
  // Measured on the final form, so dropped characters and trimmed spaces do not count.
  if (kept.size() > kMaxNameCodePoints || name.size() > kMaxNameBytes) return Refuse(why, "too long");
  return name;
}

std::string WithoutInvisible(std::string_view text) {
  std::optional<std::vector<int32_t>> points = Decode(text);
  if (!points) return std::string();
  std::vector<int32_t> kept;
  for (int32_t cp : *points) {
    // Private-use code points and noncharacters are skipped here, where a name would be refused;
    // control characters are kept.
    if (IsInvisible(cp) || utf8proc_category(cp) == UTF8PROC_CATEGORY_CO || IsNoncharacter(cp)) continue;
    kept.push_back(cp);
  }
  return Encode(kept);
}

}  // namespace BriskoServer
