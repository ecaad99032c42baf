#pragma once

#include <cstdint>

namespace Engine {

// The current application's frame time, for code that has no application at hand. Without an
// application it falls back to the machine's clock (and zero deltas).
class Time {
 public:
  static int64_t UnixSeconds();
  static double TimeSinceStart();
  static float DeltaTime();
  static double RealTimeSinceStartup();
};

}  // namespace Engine
