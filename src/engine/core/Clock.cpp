/*
 * Supplies wall-clock seconds and monotonic microseconds, either from the system or from a clock
 * that moves only when told to.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>

namespace Engine {

namespace {
int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Monotonic time counts from construction, so it starts near 0.
SystemClock::SystemClock() : _startMicros(SteadyMicros()) {}

int64_t SystemClock::UnixSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::MonotonicMicros() const {
  return SteadyMicros() - _startMicros;
}

ManualClock::ManualClock(int64_t unixSeconds) : _unixBaseMicros(unixSeconds * 1'000'000) {}

int64_t ManualClock::UnixSeconds() const {
  const int64_t micros = _unixBaseMicros + _elapsedMicros;
  // Floor, so that a clock set before 1970 still counts whole seconds the same way.
  return micros >= 0 ? micros / 1'000'000 : -((-micros + 999'999) / 1'000'000);
}

void ManualClock::AdvanceMicros(int64_t micros) {
  // Zero and negative steps are ignored, so elapsed time cannot run backwards.
  if (micros > 0) _elapsedMicros += micros;
}

void ManualClock::AdvanceSeconds(double seconds) {
  AdvanceMicros(static_cast<int64_t>(std::llround(seconds * 1e6)));
}

void ManualClock::SetUnixSeconds(int64_t unixSeconds) {
  // Subtracting the elapsed time makes UnixSeconds return the new value without touching
  // _elapsedMicros.
  _unixBaseMicros = unixSeconds * 1'000'000 - _elapsedMicros;
}

}  // namespace Engine
