#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/config/SheetException.h"
#include "engine/platform/Md5Stream.h"

namespace sheet {

// Little-endian reader of SheetData.bin. A nested reader (one structure) shares the byte position
// and the newline switch with its parent and has its own bound. Reads that would pass the bound
// (or the end of the data) throw SheetException("Out of struct bound").
class SheetReader {
 public:
  // When ReadHeader takes the checksum: at once, in a pass of its own over the body, or as the body
  // is read, so that the bytes are hashed in the same pass that reads them (FinishChecksum).
  enum class Checksum { Now, AsRead };

  // A top-level reader over data (not copied: it must outlive the reader); bound = its length.
  explicit SheetReader(std::span<const uint8_t> data);
  // Nested readers point into their parent's position: a reader stays where it was made.
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;

  // Header check: 0 valid, 1 wrong magic, 2 wrong version, 3 build id differs (only when one is
  // expected), 4 checksum differs. Leaves the position after the last field read. With
  // Checksum::AsRead it never gives 4: the checksum's verdict comes from FinishChecksum.
  int ReadHeader(std::optional<std::string_view> expectBuildID, Checksum when = Checksum::Now);
  // After ReadHeader(..., Checksum::AsRead) gave 0: hashes the bytes the reading has not reached
  // (all of them, when it stopped early) and gives 0 when the checksum matches, 4 when it does not.
  // Otherwise gives what ReadHeader gave. Asking again gives the same answer.
  int FinishChecksum();

  // The next tag, or -1 (consuming nothing) when fewer than 4 bytes remain before the bound.
  int32_t ReadTag() {
    if (_cursor->position >= _cursor->hashedTo) HashAhead();
    if (static_cast<int64_t>(_cursor->position) + 4 > _bound) return -1;
    return ReadInt32();
  }
  int32_t ReadInt32() {
    Require(4);
    return ReadRawInt32();
  }
  float ReadFloat();
  // UTF-8 text; invalid sequences become U+FFFD.
  std::string ReadString();
  // The same into text, reusing its storage: a record's field takes its value with one copy.
  void ReadString(std::string& text);

  // Reads one structure: its byte count, then fill(record, nested reader bounded to it).
  template <typename Record>
  Record ReadStruct(void (*fill)(Record&, SheetReader&)) {
    Record record{};
    ReadStruct(record, fill);
    return record;
  }
  // The same into a record that already has its defaults (one made in place in its list).
  template <typename Record>
  void ReadStruct(Record& record, void (*fill)(Record&, SheetReader&)) {
    const int32_t size = ReadRawInt32();  // the count itself is not checked against the bound
    SheetReader nested(_cursor, static_cast<int64_t>(_cursor->position) + size);
    fill(record, nested);
  }

  size_t Position() const { return _cursor->position; }
  int64_t Bound() const { return _bound; }
  // When on, every "\n" (backslash, n) in a string becomes a line break. Off for SheetData.bin.
  void SetConvertNewlines(bool on) { _cursor->convertNewlines = on; }

 private:
  struct PendingChecksum {
    Engine::Md5Stream md5;
    std::string expected;  // the header's checksum text
  };
  struct Cursor {
    std::span<const uint8_t> data;
    size_t position = 0;
    bool convertNewlines = false;
    // Every byte before this is hashed; at or past it the next stretch is hashed before it is read.
    // Past any position while no checksum is being taken.
    size_t hashedTo = SIZE_MAX;
    std::optional<PendingChecksum> checksum;
    int headerResult = 0;
  };
  SheetReader(Cursor* cursor, int64_t bound) : _cursor(cursor), _bound(bound) {}

  void Require(int64_t bytes) const {
    const int64_t end = static_cast<int64_t>(_cursor->position) + bytes;
    if (bytes < 0 || end > _bound || end > static_cast<int64_t>(_cursor->data.size()))
      throw SheetException("Out of struct bound");
  }
  int32_t ReadRawInt32() {
    if (_cursor->position + 4 > _cursor->data.size()) throw SheetException("Out of struct bound");
    const uint8_t* p = _cursor->data.data() + _cursor->position;
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    _cursor->position += 4;
    return static_cast<int32_t>(v);
  }
  // The next string's text: a view of the data itself when it is valid UTF-8 with nothing to
  // convert, else of scratch, which then holds the mended copy. Valid until scratch changes.
  std::string_view ReadText(std::string& scratch);
  void HashAhead();

  Cursor _own;      // used by a top-level reader only
  Cursor* _cursor;  // the top-level reader's cursor, shared by every nested reader
  int64_t _bound;
};

}  // namespace sheet
