#pragma once

#include <atomic>
#include <cstdint>

namespace BriskoServer {

// The one source of time for the rules, the timers and the rate limits, so that tests can step it.
class Clock {
 public:
  virtual ~Clock() = default;
  // Whole Unix seconds: the unit of every end time the client sees.
  virtual int64_t UnixSeconds() const = 0;
  // Milliseconds from an arbitrary start that never go backwards.
  virtual int64_t MonotonicMs() const = 0;
};

// The machine's clocks.
class SystemClock final : public Clock {
 public:
  int64_t UnixSeconds() const override;
  int64_t MonotonicMs() const override;
};

// A clock that moves only when told to; safe to advance from another thread than the one reading it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t unixSeconds = 1'800'000'000) : _baseUnix(unixSeconds) {}
  int64_t UnixSeconds() const override { return _baseUnix + _ms.load() / 1000; }
  int64_t MonotonicMs() const override { return _ms.load(); }
  // Moves both clocks forward by ms milliseconds.
  void Advance(int64_t ms) { _ms.fetch_add(ms); }

 private:
  int64_t _baseUnix;
  std::atomic<int64_t> _ms{0};
};

}  // namespace BriskoServer
