#pragma once

// The game's envelopes as the test peer sees them: the requests the client has sent it, and frames
// for it to send the client.

#include <cstdint>
#include <string>
#include <vector>

#include "support/net/TestWebSocketServer.h"

namespace BriskoTestSupport {

// One request the client sent: its message name, the envelope's room id and the payload.
struct SentRequest {
  std::string Name;
  uint32_t RoomId = 0;
  std::string Payload;

  template <typename T>
  T As() const {
    T message;
    message.ParsePartialFromString(Payload);
    return message;
  }
};

// Every request the peer has received, in arrival order (a client frame is a 2-byte length, then the
// envelope); frames that are no envelope are left out.
std::vector<SentRequest> SentRequests(const TestWebSocketServer& peer);

// One message as the server sends it: its envelope, without a length prefix.
TestWebSocketServer::Frame ServerFrame(const std::string& proto, const std::string& payload);

}  // namespace BriskoTestSupport
