#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace Brisko {

// What a vigor request (share, rewarded video, PC button) gave the player. The server answers it with
// a profile sync and no word of its own, so the vigor held when the request went out is kept, and the
// next sync tells the difference, or why there was none.
class VigorGrantNotice {
 public:
  // The player's texts.
  static std::string Granted(int32_t granted, int32_t nowPower, int32_t maxPower);
  static inline const std::string kFull = "体力已满，本次未获得体力";
  static inline const std::string kUsedUp = "今日可获得的体力已领完";

  // A request went out while the player held nowPower.
  void Asked(int32_t nowPower);
  // A profile sync arrived: the text for the oldest request still unanswered, or nothing when none is.
  std::optional<std::string> Answered(int32_t nowPower, int32_t maxPower);
  // A new session: the requests of the old one will not be answered.
  void Forget() { _asked.clear(); }

 private:
  std::deque<int32_t> _asked;
};

}  // namespace Brisko
