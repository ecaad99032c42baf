#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/net/WebSocketHandshake.h"

namespace BriskoServer::WebSocket {
namespace {

namespace http = boost::beast::http;

Request Parse(const std::string& text) {
  http::request_parser<http::string_body> parser;
  boost::system::error_code ec;
  parser.put(boost::asio::buffer(text), ec);
  EXPECT_FALSE(ec) << ec.message() << " in " << text;
  return parser.release();
}

TEST(WebSocketHandshake, RequiredHeadersAndOriginsDecideTheAnswer) {
  const std::string host = "Host: localhost\r\n";
  const std::string upgrade = "Upgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n";
  const std::string version = "Sec-WebSocket-Version: 13\r\n";
  const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const std::string get = "GET / HTTP/1.1\r\n";
  OriginPolicy any;
  OriginPolicy own{false, {"http://127.0.0.1:8000/"}};
  struct Case {
    const char* what;
    std::string request;
    const OriginPolicy& policy;
    unsigned status;  // 101 when accepted
  };
  const std::vector<Case> cases = {
      {"a full request", get + host + upgrade + version + key, any, 101},
      {"upgrade tokens in another case",
       get + host + "upgrade: WebSocket\r\nconnection: upgrade\r\n" + version + key, any, 101},
      {"no Host", get + upgrade + version + key, any, 400},
      {"two Hosts", get + host + host + upgrade + version + key, any, 400},
      {"two keys", get + host + upgrade + version + key + key, any, 400},
      {"no key", get + host + upgrade + version, any, 400},
      {"a key of 15 bytes", get + host + upgrade + version + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=\r\n",
       any, 400},
      {"a POST", "POST / HTTP/1.1\r\n" + host + upgrade + version + key, any, 400},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n" + host + upgrade + version + key, any, 400},
      {"no Connection: Upgrade", get + host + "Upgrade: websocket\r\n" + version + key, any, 400},
      {"version 8", get + host + upgrade + "Sec-WebSocket-Version: 8\r\n" + key, any, 426},
      {"two versions", get + host + upgrade + version + version + key, any, 426},
      {"any page, for a public server",
       get + host + upgrade + version + key + "Origin: https://a.example\r\n", any, 101},
      {"a page not listed", get + host + upgrade + version + key + "Origin: https://a.example\r\n", own, 403},
      {"the page listed", get + host + upgrade + version + key + "Origin: http://127.0.0.1:8000\r\n", own,
       101},
      {"the page listed, in capitals",
       get + host + upgrade + version + key + "Origin: HTTP://127.0.0.1:8000\r\n", own, 101},
      {"the literal null origin", get + host + upgrade + version + key + "Origin: null\r\n", own, 403},
      {"a program, without Origin", get + host + upgrade + version + key, own, 101},
      {"two Origins", get + host + upgrade + version + key + "Origin: http://127.0.0.1:8000\r\nOrigin: x\r\n",
       own, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request req = Parse(c.request + "\r\n");
    EXPECT_TRUE(WantsUpgrade(req));
    HandshakeAnswer answer = AnswerHandshake(req, c.policy);
    EXPECT_EQ(answer.accepted ? 101u : static_cast<unsigned>(answer.status), c.status) << answer.text;
    if (answer.accepted) {
      EXPECT_NE(answer.response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
                std::string::npos);
    }
  }
  EXPECT_FALSE(WantsUpgrade(Parse(get + host + "\r\n")));
}

}  // namespace
}  // namespace BriskoServer::WebSocket
