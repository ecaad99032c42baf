#pragma once

// Serving recorded matches over HTTP: GET /replay/TOKEN answers the recording that token names. The
// token is the only proof asked: 128 random bits, told only to the account that played the match.

#include <boost/beast/http.hpp>
#include <string_view>

namespace BriskoServer {

class RecordingStore;

inline constexpr std::string_view kReplayPath = "/replay/";

// Whether a request target is one for a recording (whatever follows the prefix).
bool IsReplayTarget(std::string_view target);
// The answer: 200 with the recording's bytes, or 404 alike for a malformed, unknown or dropped token,
// so an answer never says whether a match exists. store may be null (nothing kept): always 404.
boost::beast::http::response<boost::beast::http::string_body> ServeReplay(
    const RecordingStore* store, const boost::beast::http::request<boost::beast::http::string_body>& req);

}  // namespace BriskoServer
