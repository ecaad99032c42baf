#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace BriskoServer {

// Which web pages may open a WebSocket to the server. A request without an Origin header comes from
// a program, not from a page, and is always let in: browsers send one with every WebSocket request.
struct OriginPolicy {
  bool anyOrigin = true;             // every page may (a public server)
  std::vector<std::string> allowed;  // else only these ("https://example.org"), case aside
  bool Allows(std::string_view origin) const;
};

}  // namespace BriskoServer
