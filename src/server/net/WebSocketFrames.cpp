/*
 * Turns the bytes of a client into WebSocket events and builds the headers, close payloads and
 * handshake key that the server sends. Feed adds what arrived to _pending and lets ReadFrame take
 * whole frames off its front; the rest of an unfinished frame waits for the next call. Fragments
 * gather in _message until the one with the final bit, while a control frame between them becomes
 * an event at once. A breach of the protocol goes through Fail, which pushes one error event,
 * after which the reader ignores further bytes.
 */
#include "server/net/WebSocketFrames.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>

#include "server/core/Printable.h"

namespace BriskoServer::WebSocket {

namespace {
constexpr std::string_view kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool IsControl(uint8_t opcode) {
  return (opcode & 0x8) != 0;
}
bool IsKnown(uint8_t opcode) {
  return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
}
// The codes a peer may close with: those of the standard in use (1004 is reserved; 1005, 1006 and 1015
// stand for a missing code and may never be sent) and the ranges for libraries and applications.
bool IsSendableCloseCode(uint16_t code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}
}  // namespace

std::string ClosePayload(uint16_t code, std::string_view reason) {
  std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  // A control frame carries at most 125 bytes, two of them the code, which leaves 123 for the
  // reason. The cut steps back while the first dropped byte is a UTF-8 continuation byte: a
  // character at bytes 122 and 123 is dropped whole, with keep ending at 122.
  size_t keep = std::min<size_t>(reason.size(), 123);
  while (keep > 0 && keep < reason.size() && (static_cast<uint8_t>(reason[keep]) & 0xC0) == 0x80) --keep;
  payload.append(reason.substr(0, keep));
  return payload;
}

FrameHeader ServerFrameHeader(Opcode opcode, size_t payloadBytes) {
  FrameHeader h;
  // The final bit is set on each frame, so a message from the server is never split. The mask bit
  // of the second byte stays clear, as it must in this direction.
  h.bytes[0] = static_cast<char>(0x80 | static_cast<uint8_t>(opcode));
  if (payloadBytes < 126) {
    h.bytes[1] = static_cast<char>(payloadBytes);
    h.size = 2;
  } else if (payloadBytes <= 0xFFFF) {
    // 126 announces a 16-bit length, high byte first: 300 bytes give 126, 0x01, 0x2C.
    h.bytes[1] = 126;
    h.bytes[2] = static_cast<char>((payloadBytes >> 8) & 0xFF);
    h.bytes[3] = static_cast<char>(payloadBytes & 0xFF);
    h.size = 4;
  } else {
    h.bytes[1] = 127;
    for (int i = 0; i < 8; ++i)
      h.bytes[2 + i] = static_cast<char>((uint64_t{payloadBytes} >> (56 - 8 * i)) & 0xFF);
    h.size = 10;
  }
  return h;
}

std::optional<std::string> AcceptKey(std::string_view clientKey) {
  // 16 bytes in base64 are 24 characters ending in "==".
  if (clientKey.size() != 24 || clientKey.substr(22) != "==") return std::nullopt;
  unsigned char decoded[18];
  // EVP_DecodeBlock counts the padding as decoded bytes, so a good key yields 18 and not 16, and
  // the buffer needs that room.
  if (EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(clientKey.data()), 24) != 18) {
    return std::nullopt;
  }
  std::string joined(clientKey);
  joined += kHandshakeGuid;
  unsigned char digest[SHA_DIGEST_LENGTH];
  // The digest is taken over the key as text; decoding it above only checked its form.
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
}

void ClientFrameReader::Feed(std::string_view bytes, std::vector<ClientEvent>& events) {
  if (_failed) return;
  _pending.append(bytes);
  size_t offset = 0;
  while (!_failed && ReadFrame(offset, events)) {
  }
  // Erased once after the loop, because ReadFrame works by offset into _pending.
  _pending.erase(0, offset);
  if (_failed) _pending.clear();
}

void ClientFrameReader::Fail(uint16_t code, std::vector<ClientEvent>& events) {
  _failed = true;
  ClientEvent e;
  e.kind = ClientEvent::Kind::kError;
  e.code = code;
  events.push_back(std::move(e));
}

// True means one frame was taken and offset moved past it. False means that more bytes are needed,
// with offset untouched, or that Fail was called.
bool ClientFrameReader::ReadFrame(size_t& offset, std::vector<ClientEvent>& events) {
  std::string_view in(_pending);
  in.remove_prefix(offset);
  if (in.size() < 2) return false;
  auto b0 = static_cast<uint8_t>(in[0]);
  auto b1 = static_cast<uint8_t>(in[1]);
  bool fin = (b0 & 0x80) != 0;
  uint8_t opcode = b0 & 0x0F;
  // No extension is agreed, so the reserved bits stay clear; and every client frame is masked.
  if ((b0 & 0x70) != 0 || !IsKnown(opcode) || (b1 & 0x80) == 0) {
    Fail(kCloseProtocolError, events);
    return false;
  }
  uint64_t length = b1 & 0x7F;
  size_t header = 2;
  if (length == 126 || length == 127) {
    size_t extra = length == 126 ? 2 : 8;
    if (in.size() < 2 + extra) return false;
    length = 0;
    for (size_t i = 0; i < extra; ++i) length = (length << 8) | static_cast<uint8_t>(in[2 + i]);
    header += extra;
    // A length must use its shortest form: 125 sent in the two-byte form is refused, and so is a
    // 64-bit length with its top bit set.
    bool minimal = extra == 2 ? length >= 126 : length > 0xFFFF && (length >> 63) == 0;
    if (!minimal) {
      Fail(kCloseProtocolError, events);
      return false;
    }
  }
  if (IsControl(opcode) && (!fin || length > 125)) {
    Fail(kCloseProtocolError, events);
    return false;
  }
  bool continuation = opcode == static_cast<uint8_t>(Opcode::kContinuation);
  // A continuation needs an open message, and a new message may not start while one is open.
  // Control frames are exempt and may come between fragments.
  if (!IsControl(opcode) && continuation != _inMessage) {
    Fail(kCloseProtocolError, events);
    return false;
  }
  // Refused on its header alone: a message over the limit is never buffered.
  if (!IsControl(opcode) && length > _maxMessageBytes - (continuation ? _message.size() : 0)) {
    // With a limit of 1000 and 900 bytes gathered, a continuation of 101 is refused. As _message
    // never passes the limit, the subtraction cannot wrap.
    Fail(kCloseTooBig, events);
    return false;
  }
  if (in.size() < header + 4 + length) return false;
  const char* mask = in.data() + header;
  std::string payload(in.substr(header + 4, static_cast<size_t>(length)));
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
  offset += header + 4 + static_cast<size_t>(length);

  ClientEvent e;
  switch (static_cast<Opcode>(opcode)) {
    case Opcode::kPing:
      e.kind = ClientEvent::Kind::kPing;
      e.payload = std::move(payload);
      break;
    case Opcode::kPong:
      e.kind = ClientEvent::Kind::kPong;
      break;
    case Opcode::kClose:
      e.kind = ClientEvent::Kind::kClose;
      // A close without a payload is legal and reported as kCloseNormal; a single byte is half a
      // code and fails below.
      e.code = payload.size() >= 2 ? static_cast<uint16_t>((static_cast<uint8_t>(payload[0]) << 8) |
                                                           static_cast<uint8_t>(payload[1]))
                                   : kCloseNormal;
      if (payload.size() == 1 || !IsSendableCloseCode(e.code)) {
        Fail(kCloseProtocolError, events);
        return false;
      }
      if (payload.size() > 2 && !IsUtf8(std::string_view(payload).substr(2))) {
        Fail(kCloseInvalidPayload, events);
        return false;
      }
      break;
    default:
      if (!continuation) {
        _inMessage = true;
        _messageBinary = opcode == static_cast<uint8_t>(Opcode::kBinary);
        _message.clear();
      }
      if (_message.empty() && fin) {
        _message = std::move(payload);
      } else {
        _message += payload;
      }
      // No event yet, but true lets Feed go on to the next frame.
      if (!fin) return true;
      // Checked once the message is whole: its pieces may part a character between them.
      if (!_messageBinary && !IsUtf8(_message)) {
        Fail(kCloseInvalidPayload, events);
        return false;
      }
      _inMessage = false;
      e.kind = ClientEvent::Kind::kMessage;
      e.binary = _messageBinary;
      e.payload = std::move(_message);
      // A moved-from string has no promised content, and the size of _message counts towards the
      // limit.
      _message.clear();
      break;
  }
  events.push_back(std::move(e));
  return true;
}

}  // namespace BriskoServer::WebSocket
