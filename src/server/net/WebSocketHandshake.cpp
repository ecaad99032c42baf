/*
 * Decides whether an HTTP request may become a WebSocket connection. WantsUpgrade is the loose
 * test for an attempt; AnswerHandshake is the strict one, which stops at the first failed check
 * with a status and a text, or returns the complete 101 response as bytes ready to send. The
 * origin check comes last and relies on OriginPolicy.
 */
#include "server/net/WebSocketHandshake.h"

#include <algorithm>
#include <boost/beast/core/string.hpp>

#include "server/net/WebSocketFrames.h"

namespace BriskoServer::WebSocket {

namespace http = boost::beast::http;

namespace {

bool SameText(std::string_view a, std::string_view b) {
  return boost::beast::iequals(a, b);
}

// Origins as a browser writes them have no trailing slash; one in a setting is forgiven.
std::string_view Trimmed(std::string_view origin) {
  while (!origin.empty() && (origin.back() == '/' || origin.back() == ' ')) origin.remove_suffix(1);
  while (!origin.empty() && origin.front() == ' ') origin.remove_prefix(1);
  return origin;
}

// Whether any of the request's fields of this name lists the token (comma-separated, case aside).
bool ListsToken(const Request& req, http::field field, std::string_view token) {
  // A field may be repeated as well as hold a list, so each line of it is searched: "keep-alive,
  // Upgrade" lists "upgrade".
  auto [begin, end] = req.equal_range(field);
  for (auto it = begin; it != end; ++it) {
    for (std::string_view item : http::token_list(it->value())) {
      if (SameText(item, token)) return true;
    }
  }
  return false;
}

HandshakeAnswer Refused(http::status status, const char* text) {
  HandshakeAnswer a;
  a.status = status;
  a.text = text;
  return a;
}

}  // namespace

// Either sign is enough. A request with a key but no Upgrade field counts as an attempt, and
// AnswerHandshake refuses it with 400.
bool WantsUpgrade(const Request& req) {
  return ListsToken(req, http::field::upgrade, "websocket") || req.count(http::field::sec_websocket_key) > 0;
}

HandshakeAnswer AnswerHandshake(const Request& req, const OriginPolicy& origins) {
  // Beast writes the version as major times ten plus minor, so 11 is HTTP/1.1.
  if (req.method() != http::verb::get || req.version() < 11) {
    return Refused(http::status::bad_request, "a WebSocket handshake is a GET of HTTP/1.1\n");
  }
  if (req.count(http::field::host) != 1) {
    return Refused(http::status::bad_request, "a WebSocket handshake needs one Host header\n");
  }
  if (!ListsToken(req, http::field::upgrade, "websocket") ||
      !ListsToken(req, http::field::connection, "upgrade")) {
    return Refused(http::status::bad_request,
                   "a WebSocket handshake needs Upgrade: websocket and Connection: Upgrade\n");
  }
  // Indexing a field returns only its first occurrence, hence the count beside it.
  if (req.count(http::field::sec_websocket_version) != 1 || req[http::field::sec_websocket_version] != "13") {
    return Refused(http::status::upgrade_required, "WebSocket version 13 only\n");
  }
  std::optional<std::string> accept;
  // A missing or repeated key leaves accept empty and gets the same refusal as a malformed one.
  if (req.count(http::field::sec_websocket_key) == 1) accept = AcceptKey(req[http::field::sec_websocket_key]);
  if (!accept) return Refused(http::status::bad_request, "bad WebSocket key\n");
  size_t originFields = req.count(http::field::origin);
  if (originFields > 1) return Refused(http::status::bad_request, "more than one Origin header\n");
  // The policy is asked only when the field is present; clients other than browsers often send
  // none.
  if (originFields == 1 && !origins.Allows(req[http::field::origin])) {
    return Refused(http::status::forbidden, "WebSocket connections from this origin are not allowed\n");
  }
  HandshakeAnswer a;
  a.accepted = true;
  a.response =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      *accept + "\r\nServer: brisko-server\r\n\r\n";
  return a;
}

}  // namespace BriskoServer::WebSocket

namespace BriskoServer {

// Both sides are trimmed and compared without regard to case, but otherwise as whole strings, so
// scheme and port must match too. An empty list allows nothing unless anyOrigin is set.
bool OriginPolicy::Allows(std::string_view origin) const {
  if (anyOrigin) return true;
  origin = WebSocket::Trimmed(origin);
  return std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) {
    return WebSocket::SameText(WebSocket::Trimmed(a), origin);
  });
}

}  // namespace BriskoServer
