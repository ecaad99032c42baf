#pragma once

// The server's side of the WebSocket opening handshake (RFC 6455 section 4.2): which requests ask for
// it, whether one may have it, and the answer.

#include <boost/beast/http.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/net/OriginPolicy.h"

namespace BriskoServer::WebSocket {

struct HandshakeAnswer {
  bool accepted = false;
  boost::beast::http::status status = boost::beast::http::status::bad_request;  // when refused
  const char* text = "";                                                        // when refused
  std::string response;                                                         // when accepted: the 101
};

using Request = boost::beast::http::request<boost::beast::http::string_body>;

// Whether the request asks for a WebSocket at all (it names the protocol in Upgrade, or brings a key):
// such a request gets the handshake's answer, whatever else it lacks.
bool WantsUpgrade(const Request& req);

// The answer to an upgrade request: 101 with the accept key; 400 when a required header is missing,
// repeated or wrong (GET over HTTP/1.1, one Host, Upgrade: websocket, Connection: Upgrade, one key of
// 16 bytes); 426 for another version than 13; 403 for a page the policy does not allow.
HandshakeAnswer AnswerHandshake(const Request& req, const OriginPolicy& origins);

}  // namespace BriskoServer::WebSocket
