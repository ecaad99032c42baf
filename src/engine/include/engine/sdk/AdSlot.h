#pragma once

#include <string>

namespace Engine {

enum class AdOrientation { kVertical, kHorizontal };

// The description of one ad placement a load asks the ad network for.
struct AdSlot {
  std::string CodeId;  // the placement's id at the ad network
  bool SupportDeepLink = true;
  int ImageAcceptedWidth = 1080;
  int ImageAcceptedHeight = 1920;
  std::string UserId;
  std::string MediaExtra;
  AdOrientation Orientation = AdOrientation::kVertical;
};

}  // namespace Engine
