#pragma once

// A real server on loopback with a manual clock, and scripted players that speak the protocol.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "protocol.pb.h"
#include "server/ProtocolClient.h"
#include "server/Server.h"
#include "server/core/ClientBoard.h"

namespace BriskoServer::Testing {

// A server started on a free port with a manual clock and a fast tick; the idle timeout is off unless
// keepIdleTimeout is set.
class ServerHarness {
 public:
  explicit ServerHarness(uint64_t seed = 7, GameOptions game = {}, bool keepIdleTimeout = false);
  // The same with the caller's seed, game and transport options (queue bounds, buffers).
  explicit ServerHarness(ServerOptions options, bool keepIdleTimeout = false);
  ~ServerHarness();
  uint16_t Port() const { return _port; }
  ManualClock& Clock() { return *_clock; }
  Server& GetServer() { return *_server; }
  ClientLoop& Loop() { return _loop; }
  // Moves the clock by ms in steps and runs everything due on the server after each step, before
  // returning. What the server sent meanwhile may still be on its way: TestPlayer::Pump waits for it.
  void Advance(int64_t ms, int64_t stepMs = 250);

 private:
  std::shared_ptr<ManualClock> _clock;
  std::unique_ptr<Server> _server;
  uint16_t _port = 0;
  ClientLoop _loop;
};

// One scripted player: logs in, follows the pile, picks greedily.
class TestPlayer {
 public:
  // Logs in by name, bringing the account secret (64 hex digits) when one is given.
  TestPlayer(ServerHarness& harness, const std::string& name, const std::string& secret = "");
  ProtocolClient& Client() { return *_client; }
  uint32_t Uid() const { return _uid; }
  uint32_t RoomId() const { return _roomId; }
  void SetRoomId(uint32_t id) { _roomId = id; }
  template <typename T>
  void Send(const T& message) {
    _client->Send(message, _roomId);
  }
  // Handles every envelope queued now; returns how many.
  int Pump();
  // Handles every envelope the server has sent this player so far (the answer to a friend list request
  // marks the end of them; it costs one of the player's request tokens); returns how many.
  int PumpAll();
  // Sends one pick of a card that fits the hand; false when no card fits.
  bool PickOne();
  bool Ended() const { return _ended; }
  bool Started() const { return _started; }
  int32_t State() const { return _state; }
  const quarn::PBRoomEndNotify& EndNotice() const { return _end; }
  const ClientBoard& Board() const { return _board; }
  // The last room notice and profile seen by Pump.
  const quarn::PBRoomStateNotify& LastRoomState() const { return _roomState; }
  const quarn::PBUserInfo& LastProfile() const { return _profile; }
  int Clears() const { return _clears; }
  // Every item id this player was seen holding, in the order first seen.
  const std::vector<int32_t>& ItemsSeen() const { return _itemsSeen; }

 private:
  std::unique_ptr<ProtocolClient> _client;
  uint32_t _uid = 0;
  uint32_t _roomId = 1;
  ClientBoard _board;
  std::vector<std::pair<int32_t, int32_t>> _hand;
  int32_t _limit = 7;
  int32_t _state = 0;
  bool _started = false;
  bool _ended = false;
  int _clears = 0;
  std::vector<int32_t> _itemsSeen;
  quarn::PBRoomEndNotify _end;
  quarn::PBRoomStateNotify _roomState;
  quarn::PBUserInfo _profile;
};

// Plays the match of these players to its end, advancing the clock when nobody can pick; false when
// it did not end within the given number of rounds.
bool PlayToEnd(ServerHarness& harness, const std::vector<TestPlayer*>& players, int maxRounds = 4000);

}  // namespace BriskoServer::Testing
