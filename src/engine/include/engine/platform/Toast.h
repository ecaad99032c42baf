#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/WidgetHandle.h"

namespace Engine {

// The platform's toast: a short message in a dark pill near the bottom of the screen, over every
// screen, for a couple of seconds of game time. Messages queue and show one after another; a message
// already showing or waiting is not queued again, and past a few waiting ones the oldest gives way,
// so a flood of messages costs a few seconds of toasts, not hours of them.
class Toast {
 public:
  static constexpr double kShortSeconds = 2.0;

  // Queues message; it appears from the next frame. Without a live scene nothing happens.
  static void Show(const std::string& message, double seconds = kShortSeconds);
  // The message on screen now, "" when none.
  static std::string Showing();
  // The messages shown (or showing) in the current scene, oldest first; the last few dozen.
  static std::vector<std::string> History();
};

// The component behind Toast, on its own scene root "ToastRoot" above the UI.
class ToastOverlay final : public ClonableComponent<ToastOverlay> {
 public:
  static constexpr size_t kMostWaiting = 3;
  static constexpr size_t kHistoryKept = 64;

  std::string TypeName() const override { return "ToastOverlay"; }
  void Update() override;

  void Enqueue(std::string message, double seconds);
  std::string Showing() const;
  const std::vector<std::string>& History() const { return _history; }

 private:
  struct Pending {
    std::string Message;
    double Seconds = 0;
  };
  void Present(const Pending& next);

  std::deque<Pending> _queue;
  std::vector<std::string> _history;
  WeakWidget _pill;
  double _hideAt = 0;
  size_t _dropped = 0;
};

}  // namespace Engine
