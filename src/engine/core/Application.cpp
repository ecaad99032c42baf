#include "engine/core/Application.h"

#include <exception>
#include <utility>

#include "log/Log.h"

namespace Engine {

class HookTable {
 public:
  std::map<std::type_index, Event<>> events;

  // The list of one step, made when first asked for. Every step asks each frame, and comparing
  // type_index keys costs a string compare per node: the lists found so far are kept by the address
  // of their type's name, which is the same object for every lookup of one step in one program.
  // Entries of the map are never erased, so what is kept stays valid.
  Event<>& Of(std::type_index step) {
    for (const auto& [name, event] : _byName)
      if (name == step.name()) return *event;
    Event<>& event = events[step];
    _byName.emplace_back(step.name(), &event);
    return event;
  }

 private:
  std::vector<std::pair<const char*, Event<>*>> _byName;
};

namespace {
Application* g_current = nullptr;
}

ScopedHook::ScopedHook(std::weak_ptr<HookTable> table, std::type_index step, Delegate<void()> handler)
    : _table(std::move(table)), _step(step), _handler(std::move(handler)) {}

ScopedHook::ScopedHook(ScopedHook&& other) noexcept
    : _table(std::move(other._table)), _step(other._step), _handler(std::move(other._handler)) {
  // The emptied source no longer finds a table, so its destructor leaves the moved handler
  // registered.
  other._table.reset();
}

ScopedHook& ScopedHook::operator=(ScopedHook&& other) noexcept {
  if (this != &other) {
    // The handler held so far must be unregistered before its table and step are overwritten.
    Reset();
    _table = std::move(other._table);
    _step = other._step;
    _handler = std::move(other._handler);
    other._table.reset();
  }
  return *this;
}

ScopedHook::~ScopedHook() {
  Reset();
}

void ScopedHook::Reset() {
  if (auto table = _table.lock()) table->Of(_step).Remove(_handler);
  _table.reset();
}

Application::Application(std::shared_ptr<Clock> clock)
    : _clock(std::move(clock)), _hooks(std::make_shared<HookTable>()), _previous(g_current) {
  _loop = std::make_shared<const PlayerLoopSystem>(GetDefaultPlayerLoop());
  g_current = this;
}

Application::Application(Detached)
    : _clock(std::make_shared<SystemClock>()), _hooks(std::make_shared<HookTable>()) {
  _loop = std::make_shared<const PlayerLoopSystem>(GetDefaultPlayerLoop());
}

Application::~Application() {
  DropServices();
  if (g_current == this) g_current = _previous;
}

Application* Application::Current() {
  return g_current;
}

Application& Application::CurrentOrDetached() {
  if (Application* app = Current()) return *app;
  static Application detached{Detached{}};
  return detached;
}

void* Application::FindService(std::type_index type) const {
  for (const auto& [key, service] : _services)
    if (key == type) return service.get();
  return nullptr;
}

void Application::PutService(std::type_index type, std::shared_ptr<void> service) {
  for (auto it = _services.begin(); it != _services.end(); ++it) {
    if (it->first != type) continue;
    std::shared_ptr<void> old = std::exchange(it->second, nullptr);
    _services.erase(it);
    old.reset();  // may itself use services: the slot is already free
    break;
  }
  _services.emplace_back(type, std::move(service));
}

void Application::DropServices() {
  // Newest first, one at a time, while this application is still current: a service made late may
  // lean on one made earlier, and one dropped may still reach the others (or even make one anew).
  while (!_services.empty()) {
    std::shared_ptr<void> last = std::move(_services.back().second);
    _services.pop_back();
    last.reset();
  }
}

namespace {
// Steps only name their hook lists; they look the application up when they run, so a copy of the
// default loop stays valid.
template <typename T>
PlayerLoopStep HookStep(const char* name) {
  const std::type_index step = typeid(T);
  return PlayerLoopStep::Of<T>(name, [step] {
    if (Application* app = Application::Current()) app->RunHooksOf(step);
  });
}
}  // namespace

// The order of phases and steps here is the order in which they run within a frame.
PlayerLoopSystem Application::GetDefaultPlayerLoop() const {
  namespace P = PlayerLoopPhases;
  namespace S = PlayerLoopSteps;
  PlayerLoopSystem loop;
  loop.phases = {
      {typeid(P::Initialization), "Initialization", {HookStep<S::UpdateTime>("UpdateTime")}},
      {typeid(P::EarlyUpdate),
       "EarlyUpdate",
       {HookStep<S::UpdateAsyncOperations>("UpdateAsyncOperations"),
        HookStep<S::ScriptRunDelayedStartupFrame>("ScriptRunDelayedStartupFrame")}},
      {typeid(P::FixedUpdate),
       "FixedUpdate",
       {HookStep<S::ScriptRunBehaviourFixedUpdate>("ScriptRunBehaviourFixedUpdate")}},
      {typeid(P::PreUpdate), "PreUpdate", {HookStep<S::PhysicsUpdate>("PhysicsUpdate")}},
      {typeid(P::Update),
       "Update",
       {HookStep<S::ScriptRunBehaviourUpdate>("ScriptRunBehaviourUpdate"),
        HookStep<S::ScriptRunDelayedDynamicFrameRate>("ScriptRunDelayedDynamicFrameRate")}},
      {typeid(P::PreLateUpdate),
       "PreLateUpdate",
       {HookStep<S::ScriptRunBehaviourLateUpdate>("ScriptRunBehaviourLateUpdate")}},
      {typeid(P::PostLateUpdate), "PostLateUpdate", {HookStep<S::FrameComplete>("FrameComplete")}},
  };
  return loop;
}

void Application::SetPlayerLoop(PlayerLoopSystem loop) {
  _loop = std::make_shared<const PlayerLoopSystem>(std::move(loop));
}

ScopedHook Application::AddHook(std::type_index step, Delegate<void()> handler) {
  _hooks->Of(step).Add(handler);
  return ScopedHook(_hooks, step, std::move(handler));
}

void Application::RunHooksOf(std::type_index step) {
  _hooks->Of(step).Raise();
}

// The first call sets the origin, so its delta is 0. If the clock then goes from 5,000,000 to
// 5,016,000, the time is 16,000 and the delta 0.016 s. Only _deltaTime is capped; the total time
// and the fixed-step accumulator take the full delta.
void Application::UpdateTime() {
  const int64_t now = _clock->MonotonicMicros();
  if (_startMicros < 0) {
    _startMicros = now;
    _lastMicros = now;
  }
  const int64_t delta = now - _lastMicros;
  _lastMicros = now;
  _timeMicros = now - _startMicros;
  _fixedAccumulatorMicros += delta;
  _deltaTime = std::min(static_cast<float>(delta) / 1e6f, kMaxDeltaTime);
}

void Application::RunPhase(const PlayerLoopPhase& phase) {
  for (const PlayerLoopStep& step : phase.steps) {
    if (!step.update) continue;
    // A failing step must not stop the frame loop: log it and go on with the next step.
    try {
      step.update();
    } catch (const std::exception& e) {
      Log::Error(std::string("[Engine] step ") + step.name + " failed: " + e.what());
    } catch (...) {
      Log::Error(std::string("[Engine] step ") + step.name + " failed");
    }
  }
}

// Runs the phase once for each whole fixed step that has built up and carries the rest over. With
// a step of 20,000 µs, 50,000 µs gives two runs and leaves 10,000.
void Application::RunFixedPhases(const PlayerLoopPhase& phase) {
  constexpr int64_t kFixedMicros = static_cast<int64_t>(kFixedDeltaTime * 1e6f);
  constexpr int kMaxStepsPerFrame = 5;
  int steps = 0;
  while (_fixedAccumulatorMicros >= kFixedMicros && steps < kMaxStepsPerFrame) {
    _fixedAccumulatorMicros -= kFixedMicros;
    RunPhase(phase);
    ++steps;
  }
  // After five steps the remaining time is dropped; otherwise a slow frame would cause more fixed
  // steps, and those slower frames still.
  if (steps == kMaxStepsPerFrame) _fixedAccumulatorMicros = 0;
}

void Application::RunFrame() {
  _inFrame = true;
  if (_backend) _backend->PollInput();
  UpdateTime();
  // The loop may be replaced by a step; holding the one it began with lets the frame finish as it
  // began, without copying every step's name and function each frame.
  const std::shared_ptr<const PlayerLoopSystem> loop = _loop;
  for (const PlayerLoopPhase& phase : loop->phases) {
    if (phase.type == typeid(PlayerLoopPhases::FixedUpdate))
      RunFixedPhases(phase);
    else
      RunPhase(phase);
  }
  if (_backend) {
    _backend->Render();
    _backend->Present();
  }
  ++_frameCount;
  _inFrame = false;
  if (_quitRequested && !_quitRaised) {
    _quitRaised = true;
    Quitting.Raise();
  }
}

void Application::RunFrames(int count) {
  for (int i = 0; i < count && !_quitRaised; ++i) RunFrame();
}

// The predicate is tested before each frame and once more after the last, so with maxFrames 0 it
// is still tested once. A quit does not end this loop.
bool Application::RunUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    RunFrame();
  }
  return pred();
}

void Application::Quit(int exitCode) {
  // The first request decides the exit code; later calls do not change it.
  if (!_quitRequested) _exitCode = exitCode;
  _quitRequested = true;
}

}  // namespace Engine
