#pragma once

#include <string>

namespace Engine {

// How the ad SDK stand-in behaves.
struct AdSdkOptions {
  // No ad network on this build: the SDK starts, and video loads are accepted and never answered.
  bool PcMode = false;
  // Game seconds a rewarded-video load takes.
  double LoadSeconds = 1.5;
  // Game seconds a video plays before its reward arrives.
  int VideoSeconds = 5;
  // Every load fails with NoFillCode and this message when it is not empty.
  std::string FailLoadsWith;
  // Seconds a loaded video stays valid (its media information reports the expiry time).
  int ExpirySeconds = 3600;
};

}  // namespace Engine
