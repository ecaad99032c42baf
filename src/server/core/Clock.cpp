/*
 * Reads wall time in Unix seconds and steady time in milliseconds; steady readings are meaningful
 * only as differences between them.
 */
#include "server/core/Clock.h"

#include <chrono>

namespace BriskoServer {

int64_t SystemClock::UnixSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::MonotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace BriskoServer
