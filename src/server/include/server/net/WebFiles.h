#pragma once

// Serving the web root (the notice pages and the browser game at /play/): only files below it, by GET or
// HEAD, gzip-compressed where the request accepts it, with a tag that answers a repeated request with 304.

#include <boost/beast/http.hpp>
#include <optional>
#include <string>

#include "server/net/WebFileCache.h"

namespace BriskoServer {

// The file below root that a request target names (a folder ending in "/": its index.html), or nothing
// when the target leaves the root, is malformed, names a dot-file, or names no regular file.
std::optional<std::string> ResolveWebPath(const std::string& root, const std::string& target);

// The answer to one HTTP request for a file of the web root, from the process's own cache.
boost::beast::http::response<boost::beast::http::string_body> ServeWebFile(
    const std::string& root, const boost::beast::http::request<boost::beast::http::string_body>& req);

// The same, with cache holding what was read and compressed.
boost::beast::http::response<boost::beast::http::string_body> ServeWebFile(
    WebFileCache& cache, const std::string& root,
    const boost::beast::http::request<boost::beast::http::string_body>& req);

}  // namespace BriskoServer
