#pragma once

// The one headless client the client tests drive: a manual clock, a scene, the pointer path, a data
// folder of its own, and a scripted WebSocket peer on loopback that records every request and sends
// what a test tells it to. The options choose how far the client boots: the game's own entry (login
// screen and all), a list of systems with a player already logged in, or the UI system alone over
// layouts served from memory. Every world pumps, steps the clock, taps and waits for requests the
// same way, so a test reads the same whichever screens it needs.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "client/LaunchOptions.h"
#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/GameEntry.h"
#include "client/net/SocketSystem.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "protocol.pb.h"
#include "support/TempDir.h"
#include "support/audio/RecordingAudioBackend.h"
#include "support/net/ClientEnvelopes.h"
#include "support/net/TestWebSocketServer.h"
#include "support/ui/MemoryLayouts.h"

namespace Brisko {
class SceneAudio;
class LoadConfigSystem;
}  // namespace Brisko

namespace BriskoTestSupport {

class ClientWorld {
 public:
  enum class Boot {
    Entry,     // GameEntry starts the game as `brisko` does: login screen, the real account system
    LoggedIn,  // the systems below, the account reporting a login at once, connected to the peer
    UiOnly,    // the UI system alone, layouts from memory (completed once per frame)
    Network,   // the socket and the real account systems alone, connected to nothing
  };
  struct Options {
    Boot boot = Boot::LoggedIn;
    // The manual clock the world steps (one of its own when null), or the system's clock for tests
    // of real timeouts (then clock is null and Advance is not for them).
    std::shared_ptr<Engine::ManualClock> manualClock;
    bool wallClock = false;
    // Entry: the platform account cached before the start ("-" caches none), the privacy answer,
    // and the server the client dials ("" is the peer).
    std::string platformAccount = "小明";
    bool privacyAgreed = true;
    std::string server;
    // LoggedIn: who is logged in, and whether the room system boots between account and battle.
    uint32_t uid = 10001;
    std::string name = "测试玩家";
    bool rooms = true;
    // LoggedIn: whether the replay system boots too (the result screen then offers 回放).
    bool replays = false;
    // LoggedIn: the sound object plays into a backend that records every start.
    bool recordSound = true;
  };

  ClientWorld() : ClientWorld(Options{}) {}
  explicit ClientWorld(Options options);
  virtual ~ClientWorld();
  ClientWorld(const ClientWorld&) = delete;
  ClientWorld& operator=(const ClientWorld&) = delete;

  // Runs frames (with a short real pause, so the peer's frames and the loaders' work can arrive)
  // until pred holds; false once the generous bound has passed.
  bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds bound = std::chrono::seconds(10));
  void Frames(int n) { app->RunFrames(n); }
  // Moves the manual clock by exactly seconds (to the microsecond), in frames of at most 1/60 s
  // with a frame after each, as the driver's "advance" does.
  void Advance(double seconds);
  // Moves the clock to just past the next whole second, so second counts start clean.
  void AlignToSecond();
  int64_t Now() const { return clock->UnixSeconds(); }

  // A real press and release at the drawn centre of the widget. A tap on nothing (no widget, or a
  // hidden one) fails the test: it would let a test that expects "nothing happened" pass by accident.
  bool Tap(const Engine::Widget* widget);
  bool Tap(const std::string& path);
  // A tap where the widget is drawn, hidden or not, for a test that shows a hidden widget takes no tap.
  bool TapWhereDrawn(const Engine::Widget* widget);
  Engine::Widget* Find(const std::string& path) const;
  // Runs frames until the model's view is placed and started.
  bool WaitForView(Velmora::Core::UI::UIModel* model);
  // The topmost confirm box once its view is placed, or nullptr when none opens.
  Brisko::UIConfirmBoxModel* WaitForConfirmBox();
  // The message of the topmost confirm box, "" when none opens.
  std::string ConfirmText();
  size_t ConfirmBoxes() const;
  std::vector<std::string> Screens() const;

  // The peer sends the message; frames run until the client has dispatched it.
  template <typename T>
  void Receive(const T& message) {
    ReceiveAll<T>({message});
  }
  // The peer sends every message back to back; frames run until the client has dispatched them all.
  template <typename T>
  void ReceiveAll(const std::vector<T>& messages) {
    const size_t target = Count<T>() + messages.size();
    for (const T& m : messages)
      peer.SendBinary(ServerFrame(T::descriptor()->name(), m.SerializePartialAsString()));
    Pump([&] { return Count<T>() >= target; });
  }
  // How many messages of type T the client has dispatched since the first question about T.
  template <typename T>
  size_t Count() {
    auto it = _received.find(typeid(T));
    if (it != _received.end()) return *it->second;
    auto counter = std::make_shared<size_t>(0);
    _received[typeid(T)] = counter;
    socket->AddListener<T>(
        Brisko::SocketSystem::Handler<T>::FromCallable([counter](int, const T*) { ++*counter; }));
    return 0;
  }

  // Every request the peer has received so far, in order (waits for none).
  std::vector<SentRequest> Sent() const;
  size_t CountSent(const std::string& name) const;
  // Waits until count requests named name have arrived; returns them all.
  std::vector<SentRequest> WaitForSent(const std::string& name, size_t count = 1);
  // Sends a marker request and waits for it, so every request sent before it has arrived too; then
  // the requests named name, for asserting that one was not sent.
  std::vector<SentRequest> SentSoFar(const std::string& name);
  // The requests of type T the peer has received, parsed, in order.
  template <typename T>
  std::vector<T> Requests() const {
    std::vector<T> out;
    for (const SentRequest& r : Sent())
      if (r.Name == T::descriptor()->name()) out.push_back(r.As<T>());
    return out;
  }
  template <typename T>
  bool WaitForRequests(size_t n) {
    return WaitForSent(T::descriptor()->name(), n).size() >= n;
  }

  // The clip keys started on the recording backend so far, in order.
  std::vector<std::string> Played() const;
  // Holds (or lets go of) every shipped screen layout still loading, so a screen stays without its view.
  void HoldLayouts(bool held) { *_layoutsHeld = held; }

  TempDir data;
  TestWebSocketServer peer;
  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<Engine::Application> app;
  std::unique_ptr<Engine::Scene> scene;
  std::unique_ptr<Engine::InputSystem> input;
  std::unique_ptr<Brisko::SceneAudio> audio;
  RecordingAudioBackend* sound = nullptr;
  std::unique_ptr<MemoryLayouts> memoryLayouts;     // UiOnly
  std::unique_ptr<Velmora::Core::GameEntry> entry;  // Entry
  Velmora::Core::GameContext* context = nullptr;
  Velmora::Core::UI::UISystem* ui = nullptr;
  Brisko::SocketSystem* socket = nullptr;
  Brisko::AccountSystem* account = nullptr;
  Brisko::LoadConfigSystem* config = nullptr;

 private:
  void ShareState(const Options& options);
  void BootEntry(const Options& options);
  void BootLoggedIn(const Options& options);
  void BootUiOnly();
  void BootNetwork();

  std::map<std::type_index, std::shared_ptr<size_t>> _received;
  std::shared_ptr<bool> _layoutsHeld = std::make_shared<bool>(false);
  Engine::ScopedHook _poll;
  Brisko::LaunchOptions _savedOptions;
  std::filesystem::path _savedData;
};

}  // namespace BriskoTestSupport
