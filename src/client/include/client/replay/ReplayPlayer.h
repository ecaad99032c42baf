#pragma once

// The timeline of one seat's recorded frames: a play position that moves with game time at 1x, 2x or
// 4x (or stands while paused), handing over each frame once it is due. Moving back starts over: the
// caller forgets the match, and every frame up to the new position is handed over at once.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recording/MatchRecording.h"

namespace Brisko {

class ReplayPlayer {
 public:
  using Deliver = std::function<void(const BriskoServer::RecordedFrame& frame)>;

  explicit ReplayPlayer(std::vector<BriskoServer::RecordedFrame> frames, uint32_t lengthMs = 0);

  // Moves the position by seconds of game time at the speed (not while paused); delivers what is due.
  void Advance(double seconds, const Deliver& deliver);
  // Moves to atMs (within the length). Back: reset runs first, then the frames from the start.
  // True when it went back.
  bool SeekTo(uint32_t atMs, const std::function<void()>& reset, const Deliver& deliver);
  // 1, 2 or 4; anything else is taken as 1.
  void SetSpeed(int speed) { _speed = speed == 2 || speed == 4 ? speed : 1; }
  int Speed() const { return _speed; }
  void SetPaused(bool paused) { _paused = paused; }
  bool Paused() const { return _paused; }
  uint32_t PositionMs() const { return static_cast<uint32_t>(_positionMs); }
  uint32_t LengthMs() const { return _lengthMs; }
  // Frames handed over since the start (or the last start over).
  size_t Delivered() const { return _next; }
  size_t Frames() const { return _frames.size(); }
  bool Finished() const { return _next == _frames.size() && _positionMs >= _lengthMs; }

 private:
  void DeliverDue(const Deliver& deliver);

  std::vector<BriskoServer::RecordedFrame> _frames;
  uint32_t _lengthMs = 0;
  double _positionMs = 0;
  size_t _next = 0;
  int _speed = 1;
  bool _paused = false;
};

}  // namespace Brisko
