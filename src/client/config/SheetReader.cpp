#include "client/config/SheetReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "client/config/SheetException.h"
#include "client/config/SheetTags.h"
#include "engine/platform/Digest.h"

namespace sheet {

namespace {
// Length of the valid UTF-8 sequence starting at p[i], or 0 when it is not valid there.
size_t ValidSequence(const uint8_t* p, size_t i, size_t n) {
  const uint8_t c = p[i];
  size_t length;
  uint32_t min;
  if ((c & 0xE0) == 0xC0)
    length = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0)
    length = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0)
    length = 4, min = 0x10000;
  else
    return 0;
  if (i + length > n) return 0;
  // The mask keeps the payload bits of the lead byte: five for length 2, four for 3, three for 4.
  // C3 A9 starts as 3, and 3 << 6 | 0x29 then gives 0xE9.
  uint32_t code = c & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i + k] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8 either.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Whether every byte is below 0x80, a word at a time; the last word may overlap the one before, so
// no byte goes on its own unless the whole text is shorter than a word. Most texts of the file are
// plain ASCII and end here.
bool AllAscii(const uint8_t* p, size_t n) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  uint64_t seen = 0;
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) seen |= p[i];
    return (seen & 0x80) == 0;
  }
  uint64_t word;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&word, p + i, sizeof word);
    seen |= word;
  }
  std::memcpy(&word, p + n - 8, sizeof word);
  return ((seen | word) & kHighBits) == 0;
}

// The table's Chinese texts are runs of three-byte sequences: this checks each with one load while
// four bytes remain, and stops at anything else (the leads E0 and ED, which have extra rules,
// included) for the general checks. Gives where it stopped.
size_t SkipThreeByteRun(const uint8_t* p, size_t i, size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 4 <= n) {
      uint32_t word;
      std::memcpy(&word, p + i, sizeof word);
      const uint8_t lead = p[i];
      if ((word & 0x00C0C0F0u) != 0x008080E0u || lead == 0xE0 || lead == 0xED) break;
      i += 3;
    }
  }
  return i;
}

// Where the first invalid UTF-8 sequence starts, or n when there is none: the same verdict as
// ValidSequence, with its rules unrolled per lead byte, since nearly every string of the file passes
// here and only the mending needs the general form. Plain ASCII goes eight bytes at a time.
size_t FirstInvalid(const uint8_t* p, size_t n) {
  auto continuation = [p](size_t k) { return (p[k] & 0xC0) == 0x80; };
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (const size_t after = SkipThreeByteRun(p, i, n); after != i) {
      i = after;
      continue;
    }
    const uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
    } else if (c < 0xC2) {  // a stray continuation byte, or the lead of an overlong pair
      return i;
    } else if (c < 0xE0) {
      if (i + 2 > n || !continuation(i + 1)) return i;
      i += 2;
    } else if (c < 0xF0) {
      if (i + 3 > n || !continuation(i + 1) || !continuation(i + 2)) return i;
      if ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] >= 0xA0)) return i;  // overlong, surrogate
      i += 3;
    } else if (c < 0xF5) {
      if (i + 4 > n || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return i;
      if ((c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] >= 0x90))
        return i;  // overlong, past U+10FFFF
      i += 4;
    } else {
      return i;
    }
  }
  return n;
}

// Appends p[0, n) to out with each byte of an invalid sequence replaced by U+FFFD; bad is where the
// first invalid sequence starts (everything before it is copied as it is).
void AppendSanitized(std::string& out, const uint8_t* p, size_t n, size_t bad) {
  out.reserve(out.size() + n + 2 * (n - bad));
  size_t run = 0;  // start of the valid run not yet copied
  size_t i = bad;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t length = ValidSequence(p, i, n);
    if (length) {
      i += length;
      continue;
    }
    out.append(reinterpret_cast<const char*>(p + run), i - run);
    out += "\xEF\xBF\xBD";
    run = ++i;
  }
  out.append(reinterpret_cast<const char*>(p + run), n - run);
}

bool HasEscapedNewline(std::string_view text) {
  for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1))
    if (i + 1 < text.size() && text[i + 1] == 'n') return true;
  return false;
}

// Turns each backslash-n into a line break, in place (the text only gets shorter).
void ReplaceEscapedNewlines(std::string& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      text[out++] = '\n';
      ++i;
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
}

// How far ahead of the reading the checksum hashes: a stretch that stays in the first-level cache
// until the reading reaches it.
constexpr size_t kHashStretch = 8 * 1024;
}  // namespace

SheetReader::SheetReader(std::span<const uint8_t> data)
    : _cursor(&_own), _bound(static_cast<int64_t>(data.size())) {
  _own.data = data;
}

float SheetReader::ReadFloat() {
  const uint32_t bits = static_cast<uint32_t>(ReadInt32());
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string_view SheetReader::ReadText(std::string& scratch) {
  const int32_t count = ReadInt32();
  Require(count);
  const uint8_t* p = _cursor->data.data() + _cursor->position;
  const size_t n = static_cast<size_t>(count);
  _cursor->position += n;
  const size_t bad = AllAscii(p, n) ? n : FirstInvalid(p, n);
  const std::string_view raw(reinterpret_cast<const char*>(p), n);
  const bool convert = _cursor->convertNewlines && HasEscapedNewline(raw);
  if (bad == n && !convert) return raw;
  scratch.clear();
  AppendSanitized(scratch, p, n, bad);
  if (convert) ReplaceEscapedNewlines(scratch);
  return scratch;
}

std::string SheetReader::ReadString() {
  std::string text;
  ReadString(text);
  return text;
}

void SheetReader::ReadString(std::string& text) {
  const std::string_view value = ReadText(text);
  if (value.data() != text.data()) text.assign(value);  // else text already holds the mended copy
}

int SheetReader::ReadHeader(std::optional<std::string_view> expectBuildID, Checksum when) {
  Cursor& c = *_cursor;
  c.checksum.reset();
  c.hashedTo = SIZE_MAX;
  std::string scratch;
  if (ReadText(scratch) != Header::kMagic) return c.headerResult = 1;
  if (ReadInt32() != Header::kVersion) return c.headerResult = 2;
  const std::string_view buildID = ReadText(scratch);
  if (expectBuildID && *expectBuildID != buildID) return c.headerResult = 3;
  const std::string_view checksum = ReadText(scratch);
  const size_t body = c.position;
  if (when == Checksum::AsRead) {
    c.checksum.emplace(PendingChecksum{Engine::Md5Stream(), std::string(checksum)});
    c.hashedTo = body;
    return c.headerResult = 0;
  }
  const std::string actual = Engine::Digest::Md5Hex(c.data.data() + body, c.data.size() - body);
  return c.headerResult = actual == checksum ? 0 : 4;
}

void SheetReader::HashAhead() {
  Cursor& c = *_cursor;
  if (!c.checksum) {
    c.hashedTo = SIZE_MAX;
    return;
  }
  const size_t end = c.data.size();
  const size_t to = std::min(end, std::max(c.position, c.hashedTo) + kHashStretch);
  c.checksum->md5.Update(c.data.data() + c.hashedTo, to - c.hashedTo);
  c.hashedTo = to == end ? SIZE_MAX : to;
}

int SheetReader::FinishChecksum() {
  Cursor& c = *_cursor;
  if (!c.checksum) return c.headerResult;
  if (c.hashedTo != SIZE_MAX) c.checksum->md5.Update(c.data.data() + c.hashedTo, c.data.size() - c.hashedTo);
  c.hashedTo = SIZE_MAX;
  const Engine::Digest::Md5Bytes digest = c.checksum->md5.Finish();
  c.headerResult = Engine::Digest::ToHex(digest.data(), digest.size()) == c.checksum->expected ? 0 : 4;
  c.checksum.reset();
  return c.headerResult;
}

}  // namespace sheet
