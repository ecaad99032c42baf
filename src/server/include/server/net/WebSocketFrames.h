#pragma once

// WebSocket framing (RFC 6455) as the server speaks it: the opening handshake's accept key, the
// headers of the unmasked frames it sends, and a reader of the masked frames clients send. The server
// writes frames itself so that everything queued for a connection goes out in one gathered write.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BriskoServer::WebSocket {

enum class Opcode : uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

// Close codes: those of RFC 6455 section 7.4.1, then the server's own (4000..4999 are for applications).
inline constexpr uint16_t kCloseNormal = 1000;
inline constexpr uint16_t kCloseGoingAway = 1001;  // the server stops
inline constexpr uint16_t kCloseProtocolError = 1002;
inline constexpr uint16_t kCloseInvalidPayload = 1007;  // also: repeated messages that are no envelopes
inline constexpr uint16_t kClosePolicy = 1008;          // flooding, a reader too far behind
inline constexpr uint16_t kCloseTooBig = 1009;
inline constexpr uint16_t kCloseTryAgainLater = 1013;  // the server is full and a newer connection came
inline constexpr uint16_t kCloseLoginTimeout = 4000;
inline constexpr uint16_t kCloseLoggedInElsewhere = 4001;
inline constexpr uint16_t kCloseIdle = 4002;

// The payload of a close frame: the code, then a reason of at most 123 bytes (cut at a character).
std::string ClosePayload(uint16_t code, std::string_view reason);

// The header of one final, unmasked frame: 2, 4 or 10 bytes.
struct FrameHeader {
  std::array<char, 10> bytes{};
  uint8_t size = 0;
  std::string_view View() const { return {bytes.data(), size}; }
};
FrameHeader ServerFrameHeader(Opcode opcode, size_t payloadBytes);

// The Sec-WebSocket-Accept answer to a client's Sec-WebSocket-Key; nothing when the key is not the
// base64 form of 16 bytes.
std::optional<std::string> AcceptKey(std::string_view clientKey);

// One thing a client sent: a whole message, a control frame, or a breach of the protocol (after which
// the connection is to be closed with `code`).
struct ClientEvent {
  enum class Kind { kMessage, kPing, kPong, kClose, kError };
  Kind kind = Kind::kMessage;
  bool binary = false;  // for messages
  std::string payload;  // the message, or the control frame's payload
  uint16_t code = 0;    // for kClose: the peer's close code (kCloseNormal when it gave none); for kError
};

// Reads client frames from a connection's bytes as they arrive, in any pieces: unmasks them, joins
// fragmented messages, and refuses what the protocol forbids (unmasked or reserved frames, control
// frames that are fragmented or too long, messages over the size limit).
class ClientFrameReader {
 public:
  explicit ClientFrameReader(size_t maxMessageBytes) : _maxMessageBytes(maxMessageBytes) {}

  // Takes the next bytes; appends the events they complete. Nothing is read after an error.
  void Feed(std::string_view bytes, std::vector<ClientEvent>& events);

 private:
  // Reads one whole frame from the front of _pending; false when more bytes are needed.
  bool ReadFrame(size_t& offset, std::vector<ClientEvent>& events);
  void Fail(uint16_t code, std::vector<ClientEvent>& events);

  size_t _maxMessageBytes;
  std::string _pending;  // bytes of a frame not yet complete
  std::string _message;  // a fragmented message so far
  bool _inMessage = false;
  bool _messageBinary = false;
  bool _failed = false;
};

}  // namespace BriskoServer::WebSocket
