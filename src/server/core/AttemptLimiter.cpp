/*
 * Counts attempts per key in a sliding window and makes a key wait once it reaches the allowed
 * number. Note records an attempt and returns the wait it brought on, while WaitMs only asks; an
 * allowed count of zero or less turns both off.
 */
#include "server/core/AttemptLimiter.h"

#include <algorithm>

namespace BriskoServer {

namespace {
// A sweep of forgotten keys every so many attempts keeps a flood of one-off keys from piling up.
constexpr uint32_t kPruneEvery = 256;
}  // namespace

bool AttemptLimiter::Forgotten(const Entry& e, int64_t nowMs) const {
  int64_t quietSince = std::max(e.lastAttemptMs, e.waitUntilMs);
  return nowMs - quietSince >= std::max(_policy.windowMs, _policy.longestWaitMs);
}

int64_t AttemptLimiter::WaitMs(const std::string& key, int64_t nowMs) const {
  if (_policy.allowed <= 0) return 0;
  auto it = _entries.find(key);
  if (it == _entries.end()) return 0;
  return std::max<int64_t>(0, it->second.waitUntilMs - nowMs);
}

int64_t AttemptLimiter::Note(const std::string& key, int64_t nowMs) {
  if (_policy.allowed <= 0) return 0;
  // Comes before the reference below is taken, since the sweep may erase this very entry.
  if (++_notesSincePrune >= kPruneEvery) Prune(nowMs);
  Entry& e = _entries[key];
  if (Forgotten(e, nowMs)) e = Entry{};
  e.lastAttemptMs = nowMs;
  while (!e.recentMs.empty() && nowMs - e.recentMs.front() >= _policy.windowMs) e.recentMs.pop_front();
  e.recentMs.push_back(nowMs);
  if (static_cast<int32_t>(e.recentMs.size()) < _policy.allowed) return 0;
  // Waits double until the entry is forgotten: from 60 s with a ceiling of 3600 s they run 60,
  // 120, 240, 480, 960, 1920, 3600.
  e.lastWaitMs = e.lastWaitMs == 0 ? _policy.firstWaitMs : std::min(_policy.longestWaitMs, e.lastWaitMs * 2);
  e.waitUntilMs = nowMs + e.lastWaitMs;
  e.recentMs.clear();
  return e.lastWaitMs;
}

void AttemptLimiter::Prune(int64_t nowMs) {
  _notesSincePrune = 0;
  std::erase_if(_entries, [&](const auto& entry) { return Forgotten(entry.second, nowMs); });
}

}  // namespace BriskoServer
