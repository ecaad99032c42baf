/*
 * Measures round trips by queueing send times and pairing each answer with the oldest one still
 * waiting, which relies on answers coming back in sending order. The lowest, the highest and the
 * answer count cover the span since the last log line.
 */
#include "client/account/LatencyMeter.h"

#include <algorithm>

namespace Brisko {

LatencyBand LatencyMeter::BandOf(int64_t ms) {
  if (ms < kGoodBelowMs) return LatencyBand::kGood;
  if (ms < kFairBelowMs) return LatencyBand::kFair;
  return LatencyBand::kPoor;
}

void LatencyMeter::Sent(int64_t nowMs) {
  _outstanding.push_back(nowMs);
  while (_outstanding.size() > kMostOutstanding) _outstanding.pop_front();
}

std::optional<int64_t> LatencyMeter::Answered(int64_t nowMs) {
  if (_outstanding.empty()) return std::nullopt;
  const int64_t ms = std::max<int64_t>(0, nowMs - _outstanding.front());
  _outstanding.pop_front();
  _last = ms;
  // The first answer of a span overwrites both extremes, so LogLine has to reset only the count:
  // answers of 40, 90 and 60 ms give 40..90.
  _lowest = _answers == 0 ? ms : std::min(_lowest, ms);
  _highest = _answers == 0 ? ms : std::max(_highest, ms);
  ++_answers;
  return ms;
}

std::optional<std::string> LatencyMeter::LogLine(int64_t nowMs) {
  if (!_last || _answers == 0) return std::nullopt;
  if (_loggedAt && nowMs - *_loggedAt < kLogEveryMs) return std::nullopt;
  std::string line = "[Account] round trip to the server " + std::to_string(*_last) + " ms";
  if (_loggedAt)
    line += " (" + std::to_string(_answers) + " heartbeats since the last line: " + std::to_string(_lowest) +
            ".." + std::to_string(_highest) + " ms)";
  _loggedAt = nowMs;
  _answers = 0;
  return line;
}

}  // namespace Brisko
