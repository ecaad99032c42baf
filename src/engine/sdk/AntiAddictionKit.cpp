/*
 * Simulates a play-time check whose verdict is set in advance. Init stores the callbacks, and
 * Startup reports the code chosen with SetAnswer through MainThreadQueue, so the result arrives
 * after Startup has returned. The state belongs to the application, and the answer is kMayEnter
 * until it is changed.
 */
#include "engine/sdk/AntiAddictionKit.h"

#include "sdk/MainThreadQueue.h"

namespace Engine::Sdk {

namespace {
struct State {
  bool initialised = false;
  AntiAddictionConfig config;
  AntiAddictionKit::ResultCallback onResult;
  AntiAddictionKit::FailureCallback onFailure;
  int answer = AntiAddictionKit::kMayEnter;
  int entered = 0;
};

// Each application has its own state of the play-time check, so one that ends takes it along.
State& Shared() {
  return Application::CurrentOrDetached().Service<State>();
}
}  // namespace

void AntiAddictionKit::Init(const AntiAddictionConfig& config, ResultCallback onResult,
                            FailureCallback onFailure) {
  State& s = Shared();
  s.initialised = true;
  s.config = config;
  s.onResult = std::move(onResult);
  s.onFailure = std::move(onFailure);
}

void AntiAddictionKit::Startup(bool, const std::string& userId) {
  State& s = Shared();
  if (!s.initialised) {
    MainThreadQueue::Post([failure = s.onFailure] {
      if (failure) failure("the play-time kit is not initialised");
    });
    return;
  }
  if (userId.empty()) {
    MainThreadQueue::Post([failure = s.onFailure] {
      if (failure) failure("the play-time kit needs the player's id");
    });
    return;
  }
  const int code = s.answer;
  // The callback and code are copied into the job, so a later Init or SetAnswer does not change an
  // answer already queued.
  MainThreadQueue::Post([result = s.onResult, code] {
    if (result) result(code, code == kMayEnter ? "may enter" : "refused by the play-time limits");
  });
}

void AntiAddictionKit::EnterGame() {
  ++Shared().entered;
}

void AntiAddictionKit::SetAnswer(int code) {
  // May be called before Init, which replaces the config and callbacks but leaves the answer and
  // the entry count alone.
  Shared().answer = code;
}

int AntiAddictionKit::Answer() {
  return Shared().answer;
}

int AntiAddictionKit::EnteredCount() {
  return Shared().entered;
}

}  // namespace Engine::Sdk
