#pragma once

#include <functional>
#include <string>

#include "engine/scene/WidgetHandle.h"

namespace Engine {

class Widget;

// What a simulated rewarded video shows: a full-screen dark cover that takes every touch, a
// "video" panel, the countdown to the reward, a skip button while it runs and a close button once
// the reward is in. Widget names: AdOverlay, Video, Countdown, BtnSkip, BtnClose.
class AdVideoOverlay {
 public:
  // Builds the overlay as the last child of parent, or as a scene root when parent is null.
  AdVideoOverlay(Widget* parent, std::function<void()> onSkip, std::function<void()> onClose);
  // Removes what is still on screen.
  ~AdVideoOverlay();
  AdVideoOverlay(const AdVideoOverlay&) = delete;
  AdVideoOverlay& operator=(const AdVideoOverlay&) = delete;

  void ShowSecondsLeft(int seconds);
  void ShowRewarded();
  Widget* Root() const { return _root.Get(); }

 private:
  void SetCountdown(const std::string& text);

  WeakWidget _root;
};

}  // namespace Engine
