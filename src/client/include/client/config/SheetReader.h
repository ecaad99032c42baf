#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sheet {

// Little-endian reader of SheetData.bin. A nested reader (one structure) shares the byte position
// and the newline switch with its parent and has its own bound. Reads that would pass the bound
// (or the end of the data) throw SheetException("Out of struct bound").
class SheetReader {
 public:
  // A top-level reader over data (not copied: it must outlive the reader); bound = its length.
  explicit SheetReader(std::span<const uint8_t> data);
  // Nested readers point into their parent's position: a reader stays where it was made.
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;

  // Header check: 0 valid, 1 wrong magic, 2 wrong version, 3 build id differs (only when one is
  // expected), 4 checksum differs. Leaves the position after the last field read.
  int ReadHeader(std::optional<std::string_view> expectBuildID);
  // The next tag, or -1 (consuming nothing) when fewer than 4 bytes remain before the bound.
  int32_t ReadTag();
  int32_t ReadInt32();
  float ReadFloat();
  // UTF-8 text; invalid sequences become U+FFFD.
  std::string ReadString();

  // Reads one structure: its byte count, then fill(record, nested reader bounded to it).
  template <typename Record>
  Record ReadStruct(void (*fill)(Record&, SheetReader&)) {
    const int32_t size = ReadRawInt32();  // the count itself is not checked against the bound
    Record record{};
    SheetReader nested(_cursor, static_cast<int64_t>(_cursor->position) + size);
    fill(record, nested);
    return record;
  }

  size_t Position() const { return _cursor->position; }
  int64_t Bound() const { return _bound; }
  // When on, every "\n" (backslash, n) in a string becomes a line break. Off for SheetData.bin.
  void SetConvertNewlines(bool on) { _cursor->convertNewlines = on; }

 private:
  struct Cursor {
    std::span<const uint8_t> data;
    size_t position = 0;
    bool convertNewlines = false;
  };
  SheetReader(Cursor* cursor, int64_t bound) : _cursor(cursor), _bound(bound) {}
  void Require(int64_t bytes) const;
  int32_t ReadRawInt32();

  Cursor _own;      // used by a top-level reader only
  Cursor* _cursor;  // the top-level reader's cursor, shared by every nested reader
  int64_t _bound;
};

}  // namespace sheet
