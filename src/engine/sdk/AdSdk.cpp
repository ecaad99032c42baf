/*
 * Holds the simulated ad SDK's state as an application service. Init and the loading and playing
 * of videos start their routines through Routines(), which makes a new runner whenever the current
 * application has changed.
 */
#include "engine/sdk/AdSdk.h"

#include "engine/core/Application.h"
#include "log/Log.h"

namespace Engine {

AdSdk& Application::Ads() {
  return Service<AdSdk>();
}

AdSdk& AdSdk::Shared() {
  return Application::CurrentOrDetached().Ads();
}

void AdSdk::Init(std::function<void(bool, const std::string&)> done) {
  ++_initRequests;
  // Set at once, so a load requested right after Init passes its check although done is called a
  // frame later.
  _initialized = true;
  Routines().Start(FinishInit(std::move(done), _options.PcMode));
}

// pcMode is passed by value, so the message reflects the option as it was when Init was called.
Routine AdSdk::FinishInit(std::function<void(bool, const std::string&)> done, bool pcMode) {
  co_await NextFrame{};
  if (done) done(true, pcMode ? "started in PC mode: no rewarded videos" : "started");
}

std::shared_ptr<AdNative> AdSdk::CreateAdNative() {
  return std::make_shared<AdNative>();
}

void AdSdk::RequestPermissionIfNecessary() {
  Log::Info("[AdSdk] no permission is needed");
}

RoutineRunner& AdSdk::Routines() {
  // Waits belong to the application that runs the frames; a new one starts them afresh.
  if (!_routines || _routinesApp != Application::Current()) {
    _routines.reset();
    _routinesApp = Application::Current();
    _routines = std::make_unique<RoutineRunner>(_routinesApp);
  }
  return *_routines;
}

void AdSdk::Reset() {
  _routines.reset();
  _routinesApp = nullptr;
  _options = {};
  _initialized = false;
  _initRequests = 0;
  _overlayParent = nullptr;
}

}  // namespace Engine
