#pragma once

#include <cstdint>
#include <string>

namespace BriskoCli {

// A game server's WebSocket address as the game connects to it: ws://HOST[:PORT][/PATH] or wss://...
struct ServerUrl {
  bool Secure = false;       // wss://
  std::string Host;          // without the brackets of an IPv6 literal
  uint16_t Port = 0;         // the scheme's own (80, 443) when the address gives none
  std::string Target = "/";  // the path and query

  // Reads text; false with the reason, naming the text, in *error (url is then untouched).
  static bool Parse(const std::string& text, ServerUrl* url, std::string* error);
};

}  // namespace BriskoCli
