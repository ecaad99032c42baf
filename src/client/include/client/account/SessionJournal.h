#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brisko {

struct LaunchOptions;

// The lines of the log that a bug report needs, at info level in every run: what was started and
// where, the login's outcome, which screens are open, the room entered and left, each match's start
// and end, and the connection lost and regained. What can be seen from the game's state (screens,
// room, connection) is compared once per frame, so no screen or system has to remember to log it;
// the rest is told to the journal where it happens.
class SessionJournal {
 public:
  // "Brisko 1.1.0 (Debug build, g++ 12.2.0)": the version and the build of this program.
  static std::string BuildText();
  // The first line of a run: version and build, data folder, and the server it will play on.
  static void LogStart(const LaunchOptions& options);

  // Compares the screens, the room and the connection with the last frame and logs what changed.
  void Observe();

  // Each of these first writes the state changes not yet observed, so the lines keep their order.
  void LoginSent(const std::string& url, const std::string& userName);
  void LoginAccepted(uint32_t uid, const std::string& name, bool again);
  void LoginRefused(const std::string& error);
  void MatchStarted(uint32_t roomId, int cards);
  void MatchEnded(uint32_t roomId, int players, int32_t myScore);
  // A notice about the connection or the login that the player was shown.
  void PlayerTold(const std::string& text);

 private:
  std::vector<std::string> _screens;
  uint32_t _roomId = 1;
  bool _connected = false;
  bool _everConnected = false;
  std::string _url;
};

}  // namespace Brisko
