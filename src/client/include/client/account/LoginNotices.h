#pragma once

#include <string>

namespace Brisko {

// What the player is told when the connection or the login goes wrong. Each notice keeps the game's
// usual text on its first line and adds, under it, what happened and where: the address is what a
// player needs to see a mistyped server, and the reason is what a bug report needs.
class LoginNotices {
 public:
  LoginNotices() = delete;

  // The server at url could not be reached; err is the transport's reason.
  static std::string Unreachable(const std::string& url, const std::string& err);
  // The server at url took the connection but answered no login request.
  static std::string NoLoginAnswer(const std::string& url);
  // The connection dropped during a match; the login after it is back on the menu.
  static std::string MatchLost();
  // The connection dropped while the player sat in a room (no match running).
  static std::string RoomLost();
  // The server at url keeps dropping the connection soon after each login.
  static std::string KeepsDropping(const std::string& url);
};

}  // namespace Brisko
