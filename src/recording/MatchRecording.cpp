/*
 * Turns a match recording into bytes and back. EncodeRecording writes the mark, a version byte and
 * a plain header, then the frames of all seats as one zlib-packed body with its unpacked size in
 * front. DecodeRecording reads the same fields in the same order through Reader, which keeps its
 * first error and from then on yields zeros and empty views, so one check of Ok covers a run of
 * reads. The body names no seats: frames go to the seats in the header's order.
 */
#include "recording/MatchRecording.h"

#include <zlib.h>

#include <algorithm>

// Sections: varints; the header; the frames; encode; decode.

namespace BriskoServer {

namespace {

constexpr std::string_view kMagic = "BRPL";
// Bounds on what a file may claim, so a damaged or hostile one cannot make us allocate without end.
constexpr uint64_t kMaxSeats = 64;
// The encoder cuts names to this many bytes, so a longer name does not make its own output
// unreadable.
constexpr uint64_t kMaxName = 256;
constexpr uint64_t kMaxBody = 64ull << 20;

// --- varints (LEB128; signed values zigzag-coded) ---

void PutVarint(std::string& out, uint64_t v) {
  // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void PutSigned(std::string& out, int64_t v) {
  // The sign moves to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. v >> 63 is all ones for a negative v and zero otherwise.
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutVarint(out, bytes.size());
  out.append(bytes);
}

// Reads from a view, remembering the first thing that did not fit.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : _bytes(bytes) {}
  uint64_t Varint() {
    uint64_t v = 0;
    // Ten bytes at most, with shifts from 0 to 63.
    for (int shift = 0; shift < 64; shift += 7) {
      if (_pos >= _bytes.size()) return Fail("cut short");
      auto b = static_cast<unsigned char>(_bytes[_pos++]);
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return Fail("a number runs on past 64 bits");
  }
  int64_t Signed() {
    uint64_t z = Varint();
    // Undoes PutSigned: 3 gives 1 ^ -1, which is -2.
    return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
  }
  std::string_view Bytes(uint64_t limit) {
    uint64_t n = Varint();
    // Compared with what is left instead of adding n to _pos, because the sum could wrap for a
    // huge n.
    if (n > limit || n > _bytes.size() - _pos) {
      Fail("a length runs past its bound or the end");
      return {};
    }
    std::string_view v = _bytes.substr(_pos, n);
    _pos += n;
    return v;
  }
  std::string_view Rest() const { return _bytes.substr(_pos); }
  bool Ok() const { return _error.empty(); }
  const std::string& Error() const { return _error; }
  // Moving to the end makes later reads fail or come back empty; the 0 lets Varint return the call
  // directly.
  uint64_t Fail(std::string why) {
    if (_error.empty()) _error = std::move(why);
    _pos = _bytes.size();
    return 0;
  }

 private:
  std::string_view _bytes;
  size_t _pos = 0;
  std::string _error;
};

// --- the frames ---

std::string EncodeBody(const MatchRecording& r) {
  std::string body;
  for (const RecordedSeat& seat : r.seats) {
    PutVarint(body, seat.frames.size());
    uint32_t last = 0;
    for (const RecordedFrame& f : seat.frames) {
      // Times only grow within a seat, so a delta is a byte or two.
      PutVarint(body, f.atMs >= last ? f.atMs - last : 0);
      // A frame earlier than the one before is stored with delta 0 and last stays at the maximum:
      // times 100, 90, 120 are written as 100, 0, 20 and read back as 100, 100, 120.
      last = std::max(last, f.atMs);
      PutBytes(body, f.envelope);
    }
  }
  return body;
}

bool DecodeBody(std::string_view body, MatchRecording& r, std::string& error) {
  Reader in(body);
  for (RecordedSeat& seat : r.seats) {
    uint64_t count = in.Varint();
    // Every frame takes two bytes at least.
    if (count > body.size() / 2) in.Fail("more frames than the body can hold");
    uint64_t at = 0;
    for (uint64_t i = 0; i < count && in.Ok(); ++i) {
      at += in.Varint();
      if (at > UINT32_MAX) in.Fail("a frame's time is out of range");
      std::string_view envelope = in.Bytes(kMaxBody);
      if (in.Ok()) seat.frames.push_back({static_cast<uint32_t>(at), std::string(envelope)});
    }
  }
  if (in.Ok() && !in.Rest().empty()) in.Fail("bytes after the last frame");
  if (!in.Ok()) error = "frames: " + in.Error();
  return in.Ok();
}

}  // namespace

// --- encode ---

std::string EncodeRecording(const MatchRecording& r) {
  std::string out(kMagic);
  out += static_cast<char>(MatchRecording::kVersion);
  PutVarint(out, r.roomId);
  PutSigned(out, r.roomType);
  PutVarint(out, r.dealSeed);
  PutSigned(out, r.startUnix);
  PutVarint(out, r.durationMs);
  PutSigned(out, r.players);
  PutVarint(out, r.seats.size());
  for (const RecordedSeat& seat : r.seats) {
    PutVarint(out, seat.uid);
    PutSigned(out, seat.score);
    PutSigned(out, seat.rank);
    PutBytes(out, std::string_view(seat.name).substr(0, kMaxName));
  }
  std::string body = EncodeBody(r);
  // compressBound is the worst case, so the buffer is large enough; compress2 then replaces
  // packedSize with the real length, to which the buffer is cut.
  uLongf packedSize = compressBound(body.size());
  std::string packed(packedSize, '\0');
  // The fastest level: a queue match packs to 23 KB instead of 20 KB at the default level, for a third
  // of the time (bench/server_replay.cpp), and the server packs on the game's strand.
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
            body.size(), Z_BEST_SPEED);
  packed.resize(packedSize);
  // The unpacked size has to travel along, since uncompress needs a buffer of known size.
  PutVarint(out, body.size());
  PutBytes(out, packed);
  return out;
}

// --- decode ---

std::optional<MatchRecording> DecodeRecording(std::string_view bytes, std::string& error, bool headerOnly) {
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    error = "not a recording (no BRPL mark)";
    return std::nullopt;
  }
  // The length is tested first, so the version byte is only read when it is there.
  if (bytes.size() < kMagic.size() + 1 ||
      static_cast<uint8_t>(bytes[kMagic.size()]) != MatchRecording::kVersion) {
    error =
        bytes.size() <= kMagic.size()
            ? "cut short"
            : "version " + std::to_string(static_cast<uint8_t>(bytes[kMagic.size()])) + " is not known here";
    return std::nullopt;
  }
  Reader in(bytes.substr(kMagic.size() + 1));
  MatchRecording r;
  r.roomId = static_cast<uint32_t>(in.Varint());
  r.roomType = static_cast<int32_t>(in.Signed());
  r.dealSeed = in.Varint();
  r.startUnix = in.Signed();
  r.durationMs = static_cast<uint32_t>(in.Varint());
  r.players = static_cast<int32_t>(in.Signed());
  uint64_t seats = in.Varint();
  if (seats > kMaxSeats) in.Fail("too many seats");
  for (uint64_t i = 0; i < seats && in.Ok(); ++i) {
    RecordedSeat seat;
    seat.uid = static_cast<uint32_t>(in.Varint());
    seat.score = static_cast<int32_t>(in.Signed());
    seat.rank = static_cast<int32_t>(in.Signed());
    seat.name = std::string(in.Bytes(kMaxName));
    // Seats are added without frames; DecodeBody fills them in later, and their number tells it
    // how many frame lists to expect.
    r.seats.push_back(std::move(seat));
  }
  uint64_t bodySize = in.Varint();
  if (bodySize > kMaxBody) in.Fail("the frames claim more than 64 MiB");
  // Returns before the packed bytes are looked at, so a recording whose frames are cut short or
  // damaged can still be listed.
  if (headerOnly && in.Ok()) return r;
  std::string_view packed = in.Bytes(kMaxBody);
  if (in.Ok() && !in.Rest().empty()) in.Fail("bytes after the frames");
  if (!in.Ok()) {
    error = "header: " + in.Error();
    return std::nullopt;
  }
  // The checks above have ended the call if bodySize was over kMaxBody, which bounds this
  // allocation.
  std::string body(bodySize, '\0');
  uLongf got = bodySize;
  int z = uncompress(reinterpret_cast<Bytef*>(body.data()), &got,
                     reinterpret_cast<const Bytef*>(packed.data()), packed.size());
  // A body that unpacks to less than the header claims shows in got; one that needs more room
  // makes zlib return an error.
  if (z != Z_OK || got != bodySize) {
    error = "frames do not unpack (zlib " + std::to_string(z) + ")";
    return std::nullopt;
  }
  if (!DecodeBody(body, r, error)) return std::nullopt;
  return r;
}

}  // namespace BriskoServer
