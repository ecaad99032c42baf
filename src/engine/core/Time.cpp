/*
 * Answers every time query from the current Application; without one, Unix and real time come from
 * a system clock, while game time and frame delta read zero.
 */
#include "engine/core/Time.h"

#include "engine/core/Application.h"

namespace Engine {

namespace {
const SystemClock& FallbackClock() {
  // Constructed on the first call made without an application, then shared by later ones.
  static const SystemClock clock;
  return clock;
}
}  // namespace

int64_t Time::UnixSeconds() {
  const Application* app = Application::Current();
  return app ? app->UnixSeconds() : FallbackClock().UnixSeconds();
}

double Time::TimeSinceStart() {
  const Application* app = Application::Current();
  return app ? app->Time() : 0.0;
}

float Time::DeltaTime() {
  const Application* app = Application::Current();
  return app ? app->DeltaTime() : 0.0f;
}

double Time::RealTimeSinceStartup() {
  const Application* app = Application::Current();
  // Dividing as a double keeps the fraction: 2500000 microseconds give 2.5 seconds.
  return app ? app->RealTimeSinceStartup() : static_cast<double>(FallbackClock().MonotonicMicros()) / 1e6;
}

}  // namespace Engine
