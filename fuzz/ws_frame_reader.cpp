// Client bytes after the WebSocket upgrade, in pieces of any size, through the server's frame reader:
// nothing a client sends may crash it, hand on a message over the limit, or say more after an error.
// The first byte picks the piece size (1..256); the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "server/net/WebSocketFrames.h"

namespace {
constexpr size_t kLimit = 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0];
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  BriskoServer::WebSocket::ClientFrameReader reader(kLimit);
  bool failed = false;
  for (size_t at = 0; at < stream.size(); at += piece) {
    std::vector<BriskoServer::WebSocket::ClientEvent> events;
    reader.Feed(stream.substr(at, piece), events);
    for (const auto& e : events) {
      if (failed) std::abort();  // nothing may follow a breach of the protocol
      using Kind = BriskoServer::WebSocket::ClientEvent::Kind;
      if (e.kind == Kind::kMessage && e.payload.size() > kLimit) std::abort();
      if (e.kind != Kind::kMessage && e.kind != Kind::kError && e.payload.size() > 125) std::abort();
      failed = failed || e.kind == Kind::kError;
    }
  }
  return 0;
}
