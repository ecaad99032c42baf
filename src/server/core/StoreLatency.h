#pragma once

// Counts a store's round trips for the operators' metrics: the game's reads on its own thread and the
// writer's commits on another, so it is guarded.

#include <chrono>
#include <mutex>

#include "server/core/Store.h"

namespace BriskoServer {

class StoreLatency {
 public:
  using Clock = std::chrono::steady_clock;

  // One round trip that began at start has ended, ok or not.
  void Record(Clock::time_point start, bool ok) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::lock_guard<std::mutex> lock(_mutex);
    ++_stats.calls;
    if (!ok) ++_stats.failures;
    _stats.seconds += seconds;
    for (size_t i = 0; i < StoreStats::kLatencyBounds.size(); ++i) {
      if (seconds <= StoreStats::kLatencyBounds[i]) ++_stats.within[i];
    }
  }
  StoreStats Snapshot() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _stats;
  }

 private:
  mutable std::mutex _mutex;
  StoreStats _stats;
};

}  // namespace BriskoServer
