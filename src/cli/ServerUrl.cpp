/*
 * Reads a WebSocket address from the scheme through host and port to the path, and stops at the
 * first part that does not fit. The parts gather in a local value that is copied out only at the
 * very end, so a refusal leaves the caller's url as it was. Brackets decide between the two host
 * forms, and CommandLine::ParseInteger checks the port.
 */
#include "cli/ServerUrl.h"

#include <algorithm>

#include "cli/CommandLine.h"

namespace BriskoCli {

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

bool IsIpv6Character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

}  // namespace

bool ServerUrl::Parse(const std::string& text, ServerUrl* url, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "'" + text + "' " + why;
    return false;
  };
  ServerUrl parsed;
  std::string rest;
  if (text.rfind("ws://", 0) == 0) {
    rest = text.substr(5);
  } else if (text.rfind("wss://", 0) == 0) {
    parsed.Secure = true;
    rest = text.substr(6);
  } else {
    // The commonest slip is the server's own HOST:PORT without the scheme.
    return fail("is not a game server address: give ws://HOST:PORT/ (or wss://HOST:PORT/)");
  }
  // The unsigned char matters: as a signed char, a UTF-8 byte above 0x7f would be negative and
  // count as a control character.
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return fail("holds a space or a control character");
  // A browser keeps a fragment to itself; a WebSocket address has none (RFC 6455, 3).
  if (rest.find('#') != std::string::npos)
    return fail("has a fragment (#...), which a server address cannot carry");
  const size_t slash = rest.find_first_of("/?");
  const std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) {
    parsed.Target = rest.substr(slash);
    if (parsed.Target.front() == '?') parsed.Target.insert(0, "/");
  }
  std::string port;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return fail("opens an IPv6 address with [ but never closes it");
    // For [::1]:8080 close is 4, so the host is ::1 and the port text starts at index 6.
    parsed.Host = authority.substr(1, close - 1);
    if (!std::all_of(parsed.Host.begin(), parsed.Host.end(), IsIpv6Character) ||
        parsed.Host.find(':') == std::string::npos)
      return fail("has no IPv6 address between [ and ]");
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return fail("has something other than :PORT after its ]");
      hasPort = true;
      port = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.find(':');
    parsed.Host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      hasPort = true;
      port = authority.substr(colon + 1);
    }
    if (!std::all_of(parsed.Host.begin(), parsed.Host.end(), IsNameCharacter))
      return fail("has a host name with a character a host name cannot hold");
  }
  if (parsed.Host.empty()) return fail("names no host: give ws://HOST:PORT/");
  int64_t number = parsed.Secure ? 443 : 80;
  if (hasPort && !CommandLine::ParseInteger(port, 1, 65535, &number))
    return fail("has no port from 1 to 65535 after the host");
  parsed.Port = static_cast<uint16_t>(number);
  if (url) *url = parsed;
  return true;
}

}  // namespace BriskoCli
