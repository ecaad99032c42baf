#pragma once

// Slows down whoever repeats an attempt that should be rare: wrong room numbers and passwords, new
// accounts. Each key (an account, an address) may make `allowed` attempts within `windowMs`; the one
// that fills the window starts a wait, and every further wait of that key is twice as long as the one
// before, up to `longestWaitMs`. A key that has waited out its last wait and made no attempt for
// `longestWaitMs` more starts over.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace BriskoServer {

struct AttemptPolicy {
  int32_t allowed = 5;  // 0 = no limit
  int64_t windowMs = 60'000;
  int64_t firstWaitMs = 60'000;
  int64_t longestWaitMs = 3'600'000;
};

class AttemptLimiter {
 public:
  explicit AttemptLimiter(AttemptPolicy policy) : _policy(policy) {}

  // How long key must still wait before an attempt is taken from it; 0 when it may try now.
  int64_t WaitMs(const std::string& key, int64_t nowMs) const;
  // Counts one attempt of key; returns the wait this attempt started, 0 when it started none.
  int64_t Note(const std::string& key, int64_t nowMs);
  // Keys remembered now (for tests of the memory a flood of keys may take).
  size_t Keys() const { return _entries.size(); }

 private:
  struct Entry {
    std::deque<int64_t> recentMs;
    int64_t waitUntilMs = 0;
    int64_t lastWaitMs = 0;
    int64_t lastAttemptMs = 0;
  };
  bool Forgotten(const Entry& e, int64_t nowMs) const;
  void Prune(int64_t nowMs);

  AttemptPolicy _policy;
  std::map<std::string, Entry> _entries;
  uint32_t _notesSincePrune = 0;
};

}  // namespace BriskoServer
