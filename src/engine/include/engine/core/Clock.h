#pragma once

#include <atomic>
#include <cstdint>

namespace Engine {

// The one source of time for the game: every wait, timer and countdown reads it, so a test or
// the automation driver can replace it with a ManualClock and step time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Whole seconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t UnixSeconds() const = 0;
  // Microseconds on a monotonic scale that starts near 0 when the clock is made.
  virtual int64_t MonotonicMicros() const = 0;
};

// Wall clock and steady clock of the machine.
class SystemClock final : public Clock {
 public:
  SystemClock();
  int64_t UnixSeconds() const override;
  int64_t MonotonicMicros() const override;

 private:
  int64_t _startMicros;
};

// A clock that stands still until told to move. Time is kept in integer microseconds so that
// sixty steps of 1/60 s add up to exactly one second. It is moved on the main thread and may be
// read from any thread (the embedded server follows it).
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t unixSeconds = 1'700'000'000);
  int64_t UnixSeconds() const override;
  int64_t MonotonicMicros() const override { return _elapsedMicros.load(); }

  void AdvanceMicros(int64_t micros);
  void AdvanceSeconds(double seconds);
  void SetUnixSeconds(int64_t unixSeconds);

 private:
  std::atomic<int64_t> _unixBaseMicros;
  std::atomic<int64_t> _elapsedMicros{0};
};

}  // namespace Engine
