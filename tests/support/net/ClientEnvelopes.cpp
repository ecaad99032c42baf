/*
 * Decodes the client's recorded frames into requests and encodes a message as a frame for the
 * client.
 */
#include "support/net/ClientEnvelopes.h"

#include "protocol.pb.h"

namespace BriskoTestSupport {

std::vector<SentRequest> SentRequests(const TestWebSocketServer& peer) {
  std::vector<SentRequest> out;
  for (const auto& frame : peer.Frames()) {
    // Without this a shorter frame would make the unsigned size below wrap around. Exactly 2 bytes
    // leaves an empty envelope, which parses and is kept.
    if (frame.size() < 2) continue;
    quarn::PBMessage envelope;
    if (!envelope.ParsePartialFromArray(frame.data() + 2, static_cast<int>(frame.size() - 2))) continue;
    out.push_back(SentRequest{envelope.proto(), envelope.server_id(), envelope.payload()});
  }
  return out;
}

TestWebSocketServer::Frame ServerFrame(const std::string& proto, const std::string& payload) {
  quarn::PBMessage envelope;
  envelope.set_proto(proto);
  envelope.set_payload(payload);
  const std::string bytes = envelope.SerializePartialAsString();
  return TestWebSocketServer::Frame(bytes.begin(), bytes.end());
}

}  // namespace BriskoTestSupport
