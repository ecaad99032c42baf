#pragma once

#include <cstdint>

#include "protocol.pb.h"

namespace Engine {
class Widget;
}

namespace Brisko {

// The cows that run across a player's board while effect 6 is on him: one shared manager that
// keeps the number of cows in step with the effect.
class CowCrash {
 public:
  // The shared manager, made on first use.
  static CowCrash& Instance();

  // Removes every cow and starts loading the cow picture (the board build calls it).
  void Init();
  // Removes every cow and lets the picture go (between rounds and after a match).
  void Dispose();
  // Destroys every listed cow.
  void ForceClear();
  // Matches the cows running in frame to count, with this end time, size and speed.
  void UpdateStatus(Engine::Widget* frame, int32_t count, int64_t timeStamp, float sizeRatio,
                    float speedRatio);
  // True when none of the player's effects is the cows.
  bool CheckNeedClear(const quarn::PBPlayerInfo& player) const;

 private:
  CowCrash() = default;
};

}  // namespace Brisko
