#pragma once

// Routines: work that waits across frames, written as C++20 coroutines.
//
//   Engine::Routine LoadThings(Widget* w) {
//     co_await Engine::NextFrame{};                 // resume in the next frame
//     co_await Engine::WaitSeconds{0.8};            // game time of the application's clock
//     co_await Engine::WaitUntil{[w] { ... }};      // checked once per frame
//     co_await handle;                              // anything with bool IsDone() const
//     co_await OtherRoutine();                      // runs inside this one, to its end
//   }
//   runner.Start(LoadThings(w));
//
// A routine is owned by the runner it was started on; destroying the runner (its owner dying)
// destroys every suspended routine frame with it, so nothing resumes into freed state.
// Pass data as parameters: a capturing lambda that is itself a coroutine dangles after it suspends.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Coroutine.h"

namespace Engine {

struct NextFrame {};
struct WaitSeconds {
  double seconds = 0;
};
struct WaitUntil {
  std::function<bool()> predicate;
};

template <typename T>
concept Pollable = requires(const T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct WaitAwaiter {
    std::function<bool()> wake;
    bool await_ready() const { return false; }
    void await_suspend(Handle h);
    void await_resume() const {}
  };

  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;
  };

  struct promise_type {
    promise_type* root = this;
    std::coroutine_handle<> parent;
    std::coroutine_handle<> active;  // on the root: the innermost routine of the chain
    std::function<bool()> wakeWhen;  // on the root: when the chain may resume
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitSeconds wait);
    WaitAwaiter await_transform(WaitUntil wait);
    ChildAwaiter await_transform(Routine&& child) { return ChildAwaiter{child._handle}; }
    template <Pollable P>
    WaitAwaiter await_transform(P& pollable) {
      return await_transform(WaitUntil{[&pollable] { return pollable.IsDone(); }});
    }
    template <Pollable P>
    WaitAwaiter await_transform(const std::shared_ptr<P>& pollable) {
      return await_transform(WaitUntil{[pollable] { return !pollable || pollable->IsDone(); }});
    }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool IsDone() const { return !_handle || _handle.done(); }
  Handle GetHandle() const { return _handle; }

 private:
  explicit Routine(Handle handle) : _handle(handle) {}
  Handle _handle;
};

}  // namespace Engine
