/*
 * Decodes a binary sheet held in memory: little-endian integers, floats, counted strings and the
 * tags that introduce fields. The reads share one cursor, so the order of calls must match the
 * order of the bytes. A read past the data or the current bound throws SheetException, while
 * ReadTag turns a used-up bound into -1 so that a field loop can end. ReadHeader, when used, comes
 * first and leaves the cursor at the body.
 */
#include "client/config/SheetReader.h"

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

// Copies valid UTF-8 through in runs and replaces each byte of an invalid sequence by U+FFFD.
std::string SanitizeUtf8(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve(n);
  size_t run = 0;  // start of the valid run not yet copied
  size_t i = 0;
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
    // Only one byte is skipped, as the next may start a valid sequence. E2 82 41 gives two U+FFFD
    // and then the letter A.
    run = ++i;
  }
  out.append(reinterpret_cast<const char*>(p + run), n - run);
  return out;
}

std::string ReplaceEscapedNewlines(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash in last place has no partner and is kept.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
}  // namespace

SheetReader::SheetReader(std::span<const uint8_t> data)
    : _own{data, 0, false}, _cursor(&_own), _bound(static_cast<int64_t>(data.size())) {}

// Refuses negative counts, and adds in 64 bits so that a huge count cannot wrap. At position 10
// with bound 16, asking for 8 bytes gives end 18 and throws.
void SheetReader::Require(int64_t bytes) const {
  const int64_t end = static_cast<int64_t>(_cursor->position) + bytes;
  if (bytes < 0 || end > _bound || end > static_cast<int64_t>(_cursor->data.size()))
    throw SheetException("Out of struct bound");
}

int32_t SheetReader::ReadRawInt32() {
  if (_cursor->position + 4 > _cursor->data.size()) throw SheetException("Out of struct bound");
  uint32_t v = 0;
  const uint8_t* p = _cursor->data.data() + _cursor->position;
  v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
      static_cast<uint32_t>(p[3]) << 24;
  _cursor->position += 4;
  return static_cast<int32_t>(v);
}

// Fewer than 4 bytes before the bound count as the end, and so does a stored -1.
int32_t SheetReader::ReadTag() {
  if (static_cast<int64_t>(_cursor->position) + 4 > _bound) return -1;
  return ReadInt32();
}

int32_t SheetReader::ReadInt32() {
  Require(4);
  return ReadRawInt32();
}

float SheetReader::ReadFloat() {
  const uint32_t bits = static_cast<uint32_t>(ReadInt32());
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string SheetReader::ReadString() {
  const int32_t count = ReadInt32();
  Require(count);
  std::string text = SanitizeUtf8(_cursor->data.data() + _cursor->position, static_cast<size_t>(count));
  // Moves by the stored byte count, since the repaired text can be longer.
  _cursor->position += static_cast<size_t>(count);
  return _cursor->convertNewlines ? ReplaceEscapedNewlines(std::move(text)) : text;
}

// Returns 0 on success, or 1 for the magic, 2 for the version, 3 for the build ID and 4 for the
// checksum. A header that is cut short throws instead. The checksum covers everything that follows
// it.
int SheetReader::ReadHeader(std::optional<std::string_view> expectBuildID) {
  if (ReadString() != Header::kMagic) return 1;
  if (ReadInt32() != Header::kVersion) return 2;
  const std::string buildID = ReadString();
  if (expectBuildID && *expectBuildID != buildID) return 3;
  const std::string checksum = ReadString();
  const size_t body = _cursor->position;
  const std::string actual = Engine::Digest::Md5Hex(_cursor->data.data() + body, _cursor->data.size() - body);
  return actual == checksum ? 0 : 4;
}

}  // namespace sheet
