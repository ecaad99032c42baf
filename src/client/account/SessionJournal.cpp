/*
 * Writes the milestones of a session to the log, each marked with [Session]. Observe compares the
 * open screens, the room id and the socket state with the values it remembered last time and
 * writes only what changed, so it can run every frame. The login, match and notice methods call it
 * first, which puts a change such as a new connection in the log ahead of the event that followed
 * from it.
 */
#include "client/account/SessionJournal.h"

#include "client/LaunchOptions.h"
#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/GameServerAddress.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Format.h"
#include "log/Log.h"
#include "engine/platform/Paths.h"

#ifndef BRISKO_VERSION
#define BRISKO_VERSION "unknown version"
#endif
#ifndef BRISKO_BUILD_TYPE
#define BRISKO_BUILD_TYPE "unknown"
#endif

namespace Brisko {

namespace {
// Plain info lines, not the compiled-out macro: a bug report needs them from every build.
void Write(const std::string& line) {
  Engine::Log::Info("[Session] " + line);
}

// Names a, b and c give "a > b > c"; an empty list gives "none", so the log line never ends in a
// blank.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " > ") + name;
  return out.empty() ? "none" : out;
}

// One line per notice, however many lines the box shows.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}
}  // namespace

// Clang defines __GNUC__ as well, so it has to be tested first; the other way round a clang build
// would be reported as g++.
std::string SessionJournal::BuildText() {
#if defined(__clang__)
  const std::string compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
  const std::string compiler = "g++ " __VERSION__;
#else
  const std::string compiler = "unknown compiler";
#endif
  return std::string("Brisko ") + BRISKO_VERSION + " (" + BRISKO_BUILD_TYPE + " build, " + compiler + ")";
}

void SessionJournal::LogStart(const LaunchOptions& options) {
  const std::string server = options.Server.empty() ? "from GameSetting" : options.Server;
  Write(Engine::Format("{0}; data folder {1}; server {2}{3}", BuildText(),
                       Engine::Paths::PersistentDataPath().string(), server,
                       options.ManualClock ? "; manual clock" : ""));
}

void SessionJournal::Observe() {
  if (auto* ui = Velmora::Core::UI::UISystem::Instance()) {
    std::vector<std::string> screens = ui->ScreenNames();
    if (screens != _screens) {
      _screens = std::move(screens);
      Write("screens: " + Joined(_screens));
    }
  }
  // Id 1 is written neither as left nor as entered: going from 1 to 7 gives one line, from 7 to 9
  // gives two, and from 7 back to 1 gives one.
  if (AccountSystem* account = AccountSystem::Instance(); account && account->User.RoomId != _roomId) {
    if (_roomId != 1) Write(Engine::Format("left room {0}", _roomId));
    _roomId = account->User.RoomId;
    if (_roomId != 1) Write(Engine::Format("entered room {0}", _roomId));
  }
  if (SocketSystem* socket = SocketSystem::Instance()) {
    const bool connected = socket->IsConnected();
    // This return leaves the whole method, which works because the socket is looked at last; a
    // check added below it would be skipped in every frame without a connection change.
    if (connected == _connected) return;
    _connected = connected;
    if (connected) {
      Write((_everConnected ? "connection regained: " : "connected to ") + socket->Url());
      _everConnected = true;
      // Kept for the line about a lost connection, which then names the server that was connected
      // whatever the socket's own address is by that time.
      _url = socket->Url();
    } else {
      Write("connection lost: " + _url);
    }
  }
}

void SessionJournal::LoginSent(const std::string& url, const std::string& userName) {
  Observe();
  Write("login sent to " + url + " as " + userName);
}

void SessionJournal::LoginAccepted(uint32_t uid, const std::string& name, bool again) {
  Observe();
  Write(Engine::Format("{0} as uid {1} ({2})", again ? "logged in again" : "logged in", uid, name));
}

void SessionJournal::LoginRefused(const std::string& error) {
  Observe();
  Write("login refused: " + OneLine(error));
}

void SessionJournal::MatchStarted(uint32_t roomId, int cards) {
  Observe();
  Write(Engine::Format("match started in room {0} with {1} cards", roomId, cards));
}

void SessionJournal::MatchEnded(uint32_t roomId, int players, int32_t myScore) {
  Observe();
  Write(Engine::Format("match ended in room {0}: {1} players, my score {2}", roomId, players, myScore));
}

void SessionJournal::PlayerTold(const std::string& text) {
  Observe();
  Write("told the player: " + OneLine(text));
}

}  // namespace Brisko
