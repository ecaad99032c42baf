#pragma once

// Serving the notice pages: only files below the web root, by GET or HEAD.

#include <boost/beast/http.hpp>
#include <optional>
#include <string>

namespace BriskoServer {

// The file below root that a request target names, or nothing when the target leaves the root,
// is malformed, names a dot-file, or names no regular file.
std::optional<std::string> ResolveWebPath(const std::string& root, const std::string& target);

// The answer to one HTTP request for a notice page.
boost::beast::http::response<boost::beast::http::string_body> ServeWebFile(
    const std::string& root, const boost::beast::http::request<boost::beast::http::string_body>& req);

}  // namespace BriskoServer
