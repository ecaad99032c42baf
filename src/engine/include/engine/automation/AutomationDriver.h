#pragma once

// The automation driver: one JSON request per line on a loopback port, one answer per line,
// applied between frames on the main thread (the queue is drained once per frame, at the end of
// it). Requests run one after another; "frames" and "advance" answer once their frames have run.
//
//   tree, find, click, type, frames, advance, state, screenshot, quit
//
// Clicks go through the same pointer path as a player's, so the mask and interactable flags apply.
// A bad request gets {"ok":false,"error":...} and leaves the game alone.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Application.h"

namespace Engine {

class AutomationServer;
class DisplayBackend;
class InputSystem;
class ManualClock;
class Widget;

class AutomationDriver {
 public:
  struct Hooks {
    std::function<Widget*()> Root;          // the UI root that paths start from
    std::function<nlohmann::json()> State;  // every field of the "state" answer but "ok" (the game's own)
    DisplayBackend* Display = nullptr;      // for screenshots
    ManualClock* Clock = nullptr;           // set with --manual-clock; "advance" needs it
    InputSystem* Input = nullptr;           // defaults to the current input system
  };
  static constexpr int64_t kStepMicros = 1'000'000 / 60;  // 16666: never more than 1/60 s
  static constexpr int kMaxFrames = 1'000'000;
  static constexpr double kMaxAdvanceSeconds = 24 * 3600;

  AutomationDriver(Application* app, Hooks hooks);
  ~AutomationDriver();
  AutomationDriver(const AutomationDriver&) = delete;
  AutomationDriver& operator=(const AutomationDriver&) = delete;

  // Listens on 127.0.0.1:port (0 picks one); false with the reason.
  bool Start(uint16_t port, std::string* error);
  uint16_t Port() const;

  // The per-frame work: take new requests, move the running one on, answer what finished.
  void Pump();

  // Requests taken from the socket and answers handed back to it so far (main thread). A test that
  // drives the game in its own process counts frames from these instead of guessing at the socket.
  uint64_t RequestsTaken() const { return _requestsTaken; }
  uint64_t AnswersGiven() const { return _answersGiven; }

 private:
  struct Pending {
    uint64_t Connection = 0;
    std::string Line;
    bool TooLong = false;
    bool Begun = false;
    int64_t FramesLeft = 0;
    int64_t MicrosLeft = 0;
    bool Advancing = false;
  };

  // Runs or continues the head request; true when it has been answered.
  bool Step(Pending& p);
  nlohmann::json Begin(Pending& p);
  nlohmann::json Tree() const;
  nlohmann::json Find(const std::string& name) const;
  nlohmann::json Click(const std::string& path);
  nlohmann::json Type(const std::string& path, const std::string& text);
  nlohmann::json State() const;
  nlohmann::json Screenshot(const std::string& file);
  Widget* Root() const;
  InputSystem* Input() const;
  void Answer(uint64_t connection, const nlohmann::json& answer);

  Application* _app;
  Hooks _hooks;
  std::unique_ptr<AutomationServer> _server;
  std::deque<Pending> _queue;
  bool _quitting = false;
  uint64_t _requestsTaken = 0;
  uint64_t _answersGiven = 0;
  ScopedHook _hook;
};

}  // namespace Engine
