/*
 * Turns protobuf messages into envelopes and back. An envelope carries the message's type name, a
 * server id and the serialized message as payload. Client frames put a two-byte length before the
 * envelope, while server frames are the envelope alone.
 */
#include "server/core/Wire.h"

#include "protocol.pb.h"

namespace BriskoServer {

namespace {

std::string Envelop(const google::protobuf::Message& message, uint32_t serverId) {
  quarn::PBMessage envelope;
  // name() leaves out the package, so the receiver has to match on the bare type name.
  envelope.set_proto(message.GetDescriptor()->name());
  envelope.set_server_id(serverId);
  std::string payload;
  message.SerializePartialToString(&payload);
  envelope.set_payload(payload);
  std::string bytes;
  envelope.SerializePartialToString(&bytes);
  return bytes;
}

std::optional<Envelope> ParseEnvelope(std::string_view bytes) {
  quarn::PBMessage envelope;
  if (!envelope.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())) ||
      !envelope.has_proto()) {
    return std::nullopt;
  }
  Envelope e;
  e.proto = envelope.proto();
  e.serverId = envelope.server_id();
  e.hasPayload = envelope.has_payload();
  e.payload = envelope.payload();
  return e;
}

}  // namespace

std::string EncodeClientFrame(const google::protobuf::Message& message, uint32_t serverId) {
  std::string envelope = Envelop(message, serverId);
  std::string frame;
  frame.reserve(envelope.size() + 2);
  // High byte first: an envelope of 300 bytes gets the prefix 1, 44.
  frame.push_back(static_cast<char>((envelope.size() >> 8) & 0xFF));
  frame.push_back(static_cast<char>(envelope.size() & 0xFF));
  frame += envelope;
  return frame;
}

std::string EncodeServerFrame(const google::protobuf::Message& message, uint32_t serverId) {
  return Envelop(message, serverId);
}

std::optional<Envelope> DecodeClientFrame(std::string_view frame) {
  if (frame.size() < 2 || frame.size() > kMaxEnvelopeBytes + 2) return std::nullopt;
  // The uint8_t casts keep bytes above 127 from turning negative where char is signed.
  size_t announced =
      (static_cast<size_t>(static_cast<uint8_t>(frame[0])) << 8) | static_cast<uint8_t>(frame[1]);
  // The prefix must match exactly, so a cut frame or one with trailing bytes is refused.
  if (announced != frame.size() - 2) return std::nullopt;
  return ParseEnvelope(frame.substr(2));
}

std::optional<Envelope> DecodeServerFrame(std::string_view frame) {
  return ParseEnvelope(frame);
}

}  // namespace BriskoServer
