#pragma once

#include <memory>

#include "engine/sdk/AdSlot.h"
#include "engine/sdk/IRewardVideoAdListener.h"

namespace Engine {

// The ad loader of the ad SDK stand-in.
class AdNative {
 public:
  // Codes the stand-in reports to a load's listener.
  static constexpr int kNoFillCode = 20001;
  static constexpr int kBadSlotCode = 40006;
  static constexpr int kNotInitialisedCode = 40000;

  // Asks for a rewarded video for the slot. After the SDK's load time the listener hears of it
  // (loaded, then cached in the next frame) or of the error; in PC mode it hears nothing. A slot
  // whose code id is not a nine-digit number fails.
  void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener,
                         bool callbackOnMainThread = true);
};

}  // namespace Engine
