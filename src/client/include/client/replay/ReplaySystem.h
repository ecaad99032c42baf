#pragma once

// Watching a recorded match again. The server keeps the player's recent matches; this system asks
// for their list (only when a screen needs it), fetches one over the server's HTTP side by its token,
// and plays it through the socket system's own dispatch, as if the server were sending it: the battle
// screen draws it as it drew the live match. While it plays nothing is sent to the server.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/framework/BaseSystem.h"
#include "client/replay/ReplayPlayer.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineRunner.h"

namespace quarn {
class PBReplayInfo;
class PBReplayListACK;
}  // namespace quarn

namespace Brisko {

class ReplaySystem : public Velmora::Core::BaseSystem {
 public:
  using ListCallback = std::function<void(const std::vector<quarn::PBReplayInfo>&)>;
  static constexpr double kListWaitSeconds = 5;

  ReplaySystem();
  ~ReplaySystem() override;
  static ReplaySystem* Instance();
  // Listens for the list's answer; reports at once.
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // Asks the server for the player's recent recorded matches, newest first, at most limit (0: all it
  // keeps); done runs with the answer (a later question replaces an unanswered one). False when
  // nothing could be sent.
  bool AskList(ListCallback done, int32_t limit = 0);
  // Asks for the list and plays its newest entry: the match just ended, from the result screen.
  bool OpenNewest();
  // Fetches the recording of token and plays it; a failure is told to the player.
  void Open(const std::string& token);
  // Plays the bytes of a recording: the seat of the logged-in player (or the first seat). False, with a
  // line, when they are not a recording.
  bool Play(const std::string& bytes);
  // Ends the replay: the match is forgotten, the menu is back, and the next request logs in again.
  void Stop();
  bool Playing() const { return _player != nullptr; }
  ReplayPlayer* Player() { return _player.get(); }
  // Moves the replay to atMs; back means the match is forgotten and replayed from the start at once.
  void Seek(uint32_t atMs);
  void SetSpeed(int speed);
  void SetPaused(bool paused);

  // Raised after every frame of a replay and on every change of it (the control bar follows it).
  Engine::Event<> Moved;

  // Where the recording of token is fetched from, by the game server's address.
  static std::string ReplayUrl(const std::string& serverUrl, const std::string& token);

 private:
  void OnReplayList(int code, const quarn::PBReplayListACK* ack);
  // A server that keeps no recordings does not know the question: after a while the list is empty.
  Engine::Routine ListDeadline(uint64_t question);
  Engine::Routine Fetch(std::string token);
  Engine::Routine Run(uint64_t generation);
  // Closes the screens of a match and clears the battle, as before a new match.
  void ForgetMatch();
  void DeliverFrame(const BriskoServer::RecordedFrame& frame);

  ListCallback _pendingList;
  uint64_t _question = 0;
  std::unique_ptr<ReplayPlayer> _player;
  int64_t _recordedStartUnix = 0;
  uint64_t _generation = 0;
  std::optional<Engine::RoutineId> _routine;
};

}  // namespace Brisko
