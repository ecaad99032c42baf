#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace Brisko {

// How a round trip feels to a player: below 100 ms nobody notices, below 250 ms a pick lands a beat
// late, above that cards go to whoever is nearer the server.
enum class LatencyBand { kGood, kFair, kPoor };

// The round trip to the server, measured from each heartbeat to its answer (the server answers them
// in order), and a log line about it now and then rather than one per heartbeat.
class LatencyMeter {
 public:
  static constexpr int64_t kGoodBelowMs = 100;
  static constexpr int64_t kFairBelowMs = 250;
  static constexpr int64_t kLogEveryMs = 60'000;

  static LatencyBand BandOf(int64_t ms);

  // A heartbeat went out at nowMs.
  void Sent(int64_t nowMs);
  // The answer to the oldest heartbeat still out came at nowMs; its round trip, or nothing when none
  // was out.
  std::optional<int64_t> Answered(int64_t nowMs);
  // A new connection: answers to heartbeats of the old one will not come.
  void Reset() { _outstanding.clear(); }
  std::optional<int64_t> LastMs() const { return _last; }
  // The line to log after an answer at nowMs: the first of the run, then at most one a minute with
  // the lowest and highest round trip since the last line; nothing in between.
  std::optional<std::string> LogLine(int64_t nowMs);

 private:
  // More than this many heartbeats out means the line is gone; the oldest are forgotten.
  static constexpr size_t kMostOutstanding = 8;
  std::deque<int64_t> _outstanding;
  std::optional<int64_t> _last;
  std::optional<int64_t> _loggedAt;
  int64_t _lowest = 0;
  int64_t _highest = 0;
  int _answers = 0;
};

}  // namespace Brisko
