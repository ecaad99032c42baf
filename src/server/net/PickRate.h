#pragma once

// Picks per second over the last ten seconds, from the running count sampled once a second.

#include <cstdint>
#include <deque>
#include <utility>

namespace BriskoServer {

class PickRate {
 public:
  void Note(int64_t nowMs, uint64_t picks) {
    _samples.emplace_back(nowMs, picks);
    while (_samples.size() > 2 && nowMs - _samples.front().first > kWindowMs) _samples.pop_front();
  }
  double PerSecond() const {
    if (_samples.size() < 2) return 0;
    const auto& [firstMs, firstPicks] = _samples.front();
    const auto& [lastMs, lastPicks] = _samples.back();
    if (lastMs <= firstMs) return 0;
    return static_cast<double>(lastPicks - firstPicks) * 1000.0 / static_cast<double>(lastMs - firstMs);
  }

 private:
  static constexpr int64_t kWindowMs = 10'000;
  std::deque<std::pair<int64_t, uint64_t>> _samples;
};

}  // namespace BriskoServer
