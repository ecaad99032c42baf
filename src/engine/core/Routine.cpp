/*
 * Implements the coroutine side of routines: waiting, calling child routines and passing errors
 * up. The root promise holds the innermost active coroutine and the wake condition, so whoever
 * drives a routine needs only the root. Starting a child makes it active, and its end hands
 * control back to its parent.
 */
#include "engine/core/Routine.h"

#include "engine/core/Application.h"

namespace Engine {

namespace {
// The frame a wait starts in: between frames that is the one that just ended, so that a routine
// started before a frame resumes in that frame.
int64_t CurrentFrame() {
  const Application* app = Application::Current();
  if (!app) return 0;
  const auto count = static_cast<int64_t>(app->FrameCount());
  // After three frames the count is 3: between frames this gives 2, inside the next frame 3, so a
  // wait begun in between can end there.
  return app->InFrame() ? count : count - 1;
}
int64_t CurrentTimeMicros() {
  const Application* app = Application::Current();
  return app ? app->TimeMicros() : 0;
}
}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_handle) _handle.destroy();
    _handle = std::exchange(other._handle, {});
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    // The parent becomes active before control moves to it, so its next wait resumes the right
    // coroutine.
    p.root->active = p.parent;
    return p.parent;
  }
  // A root has no parent; control returns to whoever called resume.
  return std::noop_coroutine();
}

void Routine::WaitAwaiter::await_suspend(Handle h) {
  promise_type& p = h.promise();
  p.root->active = h;
  p.root->wakeWhen = std::move(wake);
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& c = child.promise();
  c.root = parent.promise().root;
  c.parent = parent;
  c.root->active = child;
  // Returning the handle starts the child at once, in the same frame.
  return child;
}

void Routine::ChildAwaiter::await_resume() const {
  // An exception from the child surfaces at the parent's co_await, where it can be caught.
  if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  const int64_t frame = CurrentFrame();
  return WaitAwaiter{[frame] { return CurrentFrame() > frame; }};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds wait) {
  const int64_t frame = CurrentFrame();
  // Adding 0.5 rounds to the nearest microsecond: 0.5 s from 2,000,000 is due at 2,500,000. The
  // frame test makes even a zero wait last until a later frame.
  const int64_t due = CurrentTimeMicros() + static_cast<int64_t>(wait.seconds * 1e6 + 0.5);
  return WaitAwaiter{[frame, due] { return CurrentFrame() > frame && CurrentTimeMicros() >= due; }};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitUntil wait) {
  auto predicate = std::move(wait.predicate);
  return WaitAwaiter{[predicate] { return !predicate || predicate(); }};
}

}  // namespace Engine
