#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "client/config/Table.h"
#include "server/ClientLoop.h"
#include "server/core/Clock.h"
#include "tools/LineSource.h"

namespace BriskoTools {

// How one brisko-play run plays.
struct PlayOptions {
  std::string mode = "queue";  // queue, solo, hell, tutorial, create, join
  bool manual = false;         // the player picks by typed commands
  uint32_t room = 0;           // the private room to join
  std::string password;        // of the private room to create or join
  bool raw = false;            // also print every message whole, in protobuf text form
  std::string secret;          // the device secret the login brings (PlayCredential); none when empty
  std::chrono::milliseconds matchTimeout = std::chrono::minutes(15);
  // The pace of the automatic player: a wait of this many milliseconds before each move.
  int32_t minThinkMs = 200;
  int32_t maxThinkMs = 600;
  // The clock the pick countdown is read against, as the game reads it against the device's clock;
  // empty: this machine's.
  const BriskoServer::Clock* clock = nullptr;
};

// Exit codes of a run.
enum class PlayExit : int { kMatchOver = 0, kFailed = 1 };

// A terminal player: logs in, enters the mode, plays (on its own, or by the commands of a LineSource)
// and prints a readable account of the match: the board, the hand and the standings with the names of
// the tables, and every refusal with its ErrorMsg text. A refusal of the mode, a dropped connection or
// a match that does not end in time is reported on err and ends the run with kFailed.
class TerminalPlay {
 public:
  TerminalPlay(const sheet::Table& table, std::ostream& out, std::ostream& err);
  ~TerminalPlay();
  TerminalPlay(const TerminalPlay&) = delete;
  TerminalPlay& operator=(const TerminalPlay&) = delete;

  // Plays one match as name on host:port; input is read only with options.manual.
  PlayExit Run(BriskoServer::ClientLoop& loop, const std::string& host, uint16_t port,
               const std::string& name, const PlayOptions& options, LineSource* input);
  // Ends a run from another thread, as a quit would.
  void Stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace BriskoTools
