#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace BriskoServer {

// An envelope read off the wire.
struct Envelope {
  std::string proto;
  uint32_t serverId = 0;
  std::string payload;
  bool hasPayload = false;
};

// The largest envelope a 2-byte length prefix can announce.
inline constexpr size_t kMaxEnvelopeBytes = 65535;

// A client frame: 2-byte big-endian length of the envelope, then the envelope.
std::string EncodeClientFrame(const google::protobuf::Message& message, uint32_t serverId);
// A server frame: the envelope alone.
std::string EncodeServerFrame(const google::protobuf::Message& message, uint32_t serverId);
// Reads a client frame; nothing when the prefix disagrees with the length or the envelope is malformed.
std::optional<Envelope> DecodeClientFrame(std::string_view frame);
// Reads a server frame; nothing when it is not an envelope.
std::optional<Envelope> DecodeServerFrame(std::string_view frame);

}  // namespace BriskoServer
