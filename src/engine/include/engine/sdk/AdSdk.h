#pragma once

// The stand-in for the rewarded-video ad SDK: it starts, hands out ad loaders and either
// simulates the network (a load delay, a video with an on-screen countdown, the reward on
// completion, a close button) or, in PC mode, offers no videos at all. Everything it reports runs
// on the main thread from the frame loop, and every delay follows the game clock.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/RoutineRunner.h"
#include "engine/sdk/AdNative.h"
#include "engine/sdk/AdSdkOptions.h"

namespace Engine {

class Application;
class Widget;

class AdSdk {
 public:
  // The current application's stand-in (Application::Ads()).
  static AdSdk& Shared();

  void Configure(AdSdkOptions options) { _options = std::move(options); }
  const AdSdkOptions& Options() const { return _options; }

  // Starts the SDK; done(success, message) runs in a later frame.
  void Init(std::function<void(bool, const std::string&)> done);
  bool IsInitialized() const { return _initialized; }
  // How often Init was asked for since the start (or the last Reset).
  int InitRequests() const { return _initRequests; }

  std::shared_ptr<AdNative> CreateAdNative();
  // The stand-in needs no permission; it notes the request.
  void RequestPermissionIfNecessary();

  // Where videos are drawn: the overlay becomes the last child of the widget this returns, or a
  // scene root of its own when it returns nothing.
  void SetOverlayParent(std::function<Widget*()> parent) { _overlayParent = std::move(parent); }
  Widget* OverlayParent() const { return _overlayParent ? _overlayParent() : nullptr; }

  // The SDK's waits (loads, videos), on the current application.
  RoutineRunner& Routines();
  // Back to the state at start: not initialised, default options, no pending work.
  void Reset();

 private:
  static Routine FinishInit(std::function<void(bool, const std::string&)> done, bool pcMode);

  AdSdkOptions _options;
  bool _initialized = false;
  int _initRequests = 0;
  std::function<Widget*()> _overlayParent;
  std::unique_ptr<RoutineRunner> _routines;
  Application* _routinesApp = nullptr;
};

}  // namespace Engine
