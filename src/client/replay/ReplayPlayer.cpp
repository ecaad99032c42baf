#include "client/replay/ReplayPlayer.h"

#include <algorithm>

namespace Brisko {

ReplayPlayer::ReplayPlayer(std::vector<BriskoServer::RecordedFrame> frames, uint32_t lengthMs)
    : _frames(std::move(frames)), _lengthMs(lengthMs) {
  // A recording keeps its frames in the order sent; times never go back within one seat.
  if (!_frames.empty()) _lengthMs = std::max(_lengthMs, _frames.back().atMs);
}

void ReplayPlayer::DeliverDue(const Deliver& deliver) {
  while (_next < _frames.size() && _frames[_next].atMs <= _positionMs) {
    // Counted first: a listener may seek from inside a delivery.
    const BriskoServer::RecordedFrame& frame = _frames[_next++];
    if (deliver) deliver(frame);
  }
}

void ReplayPlayer::Advance(double seconds, const Deliver& deliver) {
  if (!_paused && seconds > 0)
    _positionMs = std::min<double>(_lengthMs, _positionMs + seconds * 1000.0 * _speed);
  DeliverDue(deliver);
}

bool ReplayPlayer::SeekTo(uint32_t atMs, const std::function<void()>& reset, const Deliver& deliver) {
  const double target = std::min(atMs, _lengthMs);
  const bool back = target < _positionMs || (target == 0 && _next > 0);
  if (back) {
    if (reset) reset();
    _next = 0;
  }
  _positionMs = target;
  DeliverDue(deliver);
  return back;
}

}  // namespace Brisko
