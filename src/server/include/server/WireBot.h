#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ProtocolClient.h"
#include "server/core/BotBrain.h"

namespace BriskoServer {

// What a bot over the wire does once logged in.
enum class WireBotMode { kQueue, kSolo, kGuide, kIdle };

// A player that speaks the protocol like the game client: logs in, enters a mode, follows the pile from
// the notices and picks with a human rhythm. Measures pick-to-broadcast latency of its own picks.
class WireBot {
 public:
  WireBot(ClientLoop& loop, std::string name, BotStyle style, uint64_t seed);
  ~WireBot();
  WireBot(const WireBot&) = delete;
  WireBot& operator=(const WireBot&) = delete;

  // The account secret (64 lower-case hex digits) the login brings, as the game's does; none when unset.
  void SetSecret(std::string secret);
  // Connects and logs in; false with the reason on failure.
  bool Connect(const std::string& host, uint16_t port, std::string& error);
  // Called on the loop thread for every envelope received (for printing); set before Start.
  void SetObserver(std::function<void(const Envelope&)> observer);
  // Enters the mode and plays until the match ends.
  void Start(WireBotMode mode);
  // Waits until the match ended (or the connection did); false on timeout.
  bool WaitFinished(std::chrono::milliseconds timeout);
  bool Finished() const;
  uint32_t Uid() const;
  // Microseconds from sending each accepted pick to receiving its board update.
  std::vector<int64_t> LatenciesUs() const;
  uint64_t FramesReceived() const;
  ProtocolClient& Client();

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace BriskoServer
