#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/PlayerLoop.h"

namespace Engine {

// What a platform backend does around the phases of each frame: input before, drawing after.
class FrameBackend {
 public:
  virtual ~FrameBackend() = default;
  virtual void PollInput() {}
  virtual void Render() {}
  virtual void Present() {}
  // Keeps the display from dimming or locking while the game runs (or lets it again).
  virtual void KeepScreenAwake(bool /*awake*/) {}
};

class HookTable;
class AssetCatalogue;
class AudioDevice;
class Camera;
class HttpClient;
class Preferences;
class AdSdk;

// Keeps a callback attached to one anchor step of the frame; detaches it when destroyed.
class ScopedHook {
 public:
  ScopedHook() = default;
  ScopedHook(std::weak_ptr<HookTable> table, std::type_index step, Delegate<void()> handler);
  ScopedHook(ScopedHook&& other) noexcept;
  ScopedHook& operator=(ScopedHook&& other) noexcept;
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;
  ~ScopedHook();
  void Reset();
  // True while the hook is attached to a live application.
  bool Attached() const { return !_table.expired(); }

 private:
  std::weak_ptr<HookTable> _table;
  std::type_index _step = typeid(void);
  Delegate<void()> _handler;
};

// The frame loop: one clock, the player loop of phases and steps, and the platform backend.
// One application is current at a time (the last one made that is still alive).
class Application {
 public:
  explicit Application(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The live application, or nullptr when none exists.
  static Application* Current();
  // The live application, or (for code that runs with none, such as tools and plain unit tests) one
  // that is never current and runs no frames, kept until the process ends. What the services'
  // Shared() accessors forward to.
  static Application& CurrentOrDetached();

  // --- services: made on first use, dropped with the application (newest first, while it is still
  // the current one), so nothing one application did is seen by the next. Each accessor is defined
  // beside its service, so the frame loop needs none of them. ---
  AssetCatalogue& Assets();
  AudioDevice& Audio();
  Preferences& Prefs();
  HttpClient& Http();
  AdSdk& Ads();
  Camera& MainCamera();
  // Any other per-application object, keyed by its type (the engine's private state uses this).
  template <typename T>
  T& Service() {
    if (void* found = FindService(typeid(T))) return *static_cast<T*>(found);
    return InstallService(std::make_shared<T>());
  }
  // Replaces the object of its type (the one made before is dropped at once).
  template <typename T>
  T& InstallService(std::shared_ptr<T> service) {
    T& installed = *service;
    PutService(typeid(T), std::move(service));
    return installed;
  }

  // --- time (read the frame's values; they change only at the start of a frame) ---
  Clock& GetClock() const { return *_clock; }
  int64_t UnixSeconds() const { return _clock->UnixSeconds(); }
  // Game time since the first frame, from the clock, in microseconds and seconds.
  int64_t TimeMicros() const { return _timeMicros; }
  double Time() const { return static_cast<double>(_timeMicros) / 1e6; }
  // Seconds the last frame took (at most kMaxDeltaTime, so a stall does not teleport anything).
  float DeltaTime() const { return _deltaTime; }
  double RealTimeSinceStartup() const { return static_cast<double>(_clock->MonotonicMicros()) / 1e6; }
  // Frames completed so far; during a frame, that frame's index.
  uint64_t FrameCount() const { return _frameCount; }
  bool InFrame() const { return _inFrame; }
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaxDeltaTime = 0.1f;

  // --- player loop ---
  PlayerLoopSystem GetDefaultPlayerLoop() const;
  // Valid until the next SetPlayerLoop.
  const PlayerLoopSystem& GetCurrentPlayerLoop() const { return *_loop; }
  void SetPlayerLoop(PlayerLoopSystem loop);

  // Attaches a callback to an engine anchor step (a type of PlayerLoopSteps).
  template <typename Step>
  [[nodiscard]] ScopedHook AddHook(Delegate<void()> handler) {
    return AddHook(typeid(Step), std::move(handler));
  }
  [[nodiscard]] ScopedHook AddHook(std::type_index step, Delegate<void()> handler);
  // Runs the callbacks attached to one anchor step (what the engine's own steps do).
  void RunHooksOf(std::type_index step);

  // --- frames ---
  void SetBackend(FrameBackend* backend) {
    _backend = backend;
    if (_backend) _backend->KeepScreenAwake(_screenNeverSleeps);
  }
  // The screen stays awake while the game runs: no screen saver, no dimming.
  void SetScreenNeverSleeps(bool never) {
    _screenNeverSleeps = never;
    if (_backend) _backend->KeepScreenAwake(never);
  }
  bool ScreenNeverSleeps() const { return _screenNeverSleeps; }
  // Input, the phases, rendering and presenting, once.
  void RunFrame();
  void RunFrames(int count);
  // Runs frames until pred is true (checked before each frame); false when maxFrames ran out first.
  bool RunUntil(const std::function<bool()>& pred, int maxFrames);
  // Runs until Quit, paced to the target frame rate by the machine's steady clock; returns the exit code.
  int Run();
  void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }
  // Lets the next frame of Run follow at once instead of waiting for the target rate: a frame whose
  // time was moved by hand (a manual clock stepped by a tool) has no reason to wait for the wall clock.
  void HurryNextFrame() { _hurry = true; }
  int TargetFrameRate() const { return _targetFrameRate; }
  void SetRunInBackground(bool run) { _runInBackground = run; }
  bool RunInBackground() const { return _runInBackground; }

  // --- lifecycle ---
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return _quitRequested; }
  // Raised by the platform; Quit raises Quitting once, at the end of the frame that asked for it.
  void NotifyFocus(bool focused) { FocusChanged.Raise(focused); }
  void NotifyPause(bool paused) { PauseChanged.Raise(paused); }
  Event<bool> FocusChanged;
  Event<bool> PauseChanged;
  Event<> Quitting;

 private:
  struct Detached {};
  explicit Application(Detached);
  void* FindService(std::type_index type) const;
  void PutService(std::type_index type, std::shared_ptr<void> service);
  void DropServices();
  void UpdateTime();
  void RunPhase(const PlayerLoopPhase& phase);
  void RunFixedPhases(const PlayerLoopPhase& phase);

  std::shared_ptr<Clock> _clock;
  std::shared_ptr<HookTable> _hooks;
  std::shared_ptr<const PlayerLoopSystem> _loop;  // replaced whole, never changed in place
  FrameBackend* _backend = nullptr;
  bool _screenNeverSleeps = false;
  Application* _previous = nullptr;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> _services;  // in the order made
  int64_t _startMicros = -1;
  int64_t _lastMicros = 0;
  int64_t _timeMicros = 0;
  int64_t _fixedAccumulatorMicros = 0;
  float _deltaTime = 0;
  uint64_t _frameCount = 0;
  int _targetFrameRate = 60;
  bool _hurry = false;
  bool _runInBackground = true;
  bool _inFrame = false;
  bool _quitRequested = false;
  bool _quitRaised = false;
  int _exitCode = 0;
};

}  // namespace Engine
