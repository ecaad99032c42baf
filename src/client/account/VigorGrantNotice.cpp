#include "client/account/VigorGrantNotice.h"

namespace Brisko {

std::string VigorGrantNotice::Granted(int32_t granted, int32_t nowPower, int32_t maxPower) {
  return "获得 " + std::to_string(granted) + " 点体力，当前体力 " + std::to_string(nowPower) + "/" +
         std::to_string(maxPower);
}

void VigorGrantNotice::Asked(int32_t nowPower) {
  // A client that never hears back keeps no unbounded list: only the latest requests matter.
  constexpr size_t kMostOpen = 8;
  if (_asked.size() >= kMostOpen) _asked.pop_front();
  _asked.push_back(nowPower);
}

std::optional<std::string> VigorGrantNotice::Answered(int32_t nowPower, int32_t maxPower) {
  if (_asked.empty()) return std::nullopt;
  const int32_t before = _asked.front();
  _asked.pop_front();
  if (nowPower > before) return Granted(nowPower - before, nowPower, maxPower);
  // The server grants nothing at a full allowance, and nothing once the day's grants are used.
  return nowPower >= maxPower ? kFull : kUsedUp;
}

}  // namespace Brisko
