// A request read from fuzzed bytes and answered as a WebSocket handshake under two origin policies:
// nothing may crash, and an accepted one always has what RFC 6455 requires of it.
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/core/Log.h"
#include "server/net/HttpRequestReader.h"
#include "server/net/WebSocketFrames.h"
#include "server/net/WebSocketHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace BriskoServer;
  namespace http = boost::beast::http;
  HttpRequestReader reader;
  if (reader.Feed(std::string_view(reinterpret_cast<const char*>(data), size)) !=
      HttpRequestReader::Result::kRequest)
    return 0;
  HttpRequestReader::Request req = reader.Release();
  (void)WebSocket::WantsUpgrade(req);
  OriginPolicy any;
  OriginPolicy own{false, {"http://127.0.0.1:8000", "HTTPS://Brisko.example/"}};
  for (const OriginPolicy* policy : {&any, &own}) {
    WebSocket::HandshakeAnswer answer = WebSocket::AnswerHandshake(req, *policy);
    if (!answer.accepted) continue;
    bool sound = req.method() == http::verb::get && req.count(http::field::host) == 1 &&
                 req.count(http::field::sec_websocket_key) == 1 &&
                 WebSocket::AcceptKey(req[http::field::sec_websocket_key]).has_value() &&
                 (req.count(http::field::origin) == 0 || policy->Allows(req[http::field::origin]));
    if (!sound) std::abort();
  }
  return 0;
}
