#pragma once

// A headless client past its login, for the menu, room and queue screens: a manual clock, the
// shipped assets and tables, the UI, socket, room and battle systems, and a scripted WebSocket peer
// that records every request and sends what a test tells it to.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/account/AccountSystem.h"
#include "client/audio/SceneAudio.h"
#include "client/battle/BattleSystem.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/RoomSystem.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "protocol.pb.h"
#include "support/audio/RecordingAudioBackend.h"
#include "support/net/ClientEnvelopes.h"
#include "support/net/TestWebSocketServer.h"

namespace BriskoTestSupport {

class MenuWorld {
 public:
  // Boots the systems and connects to the peer; the player is logged in as uid 10001.
  MenuWorld();
  ~MenuWorld();
  MenuWorld(const MenuWorld&) = delete;
  MenuWorld& operator=(const MenuWorld&) = delete;

  // Runs frames (with a short real pause, so the peer's frames can arrive) until pred holds; false
  // once the generous bound has passed.
  bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds bound = std::chrono::seconds(10));
  void Frames(int n);
  // Moves the manual clock by whole seconds, one frame per 1/60 s, as the driver's "advance" does.
  void Advance(double seconds);

  // Opens the main menu and, with login, does what an accepted login does to it (Init, then
  // InitADScript); nullptr when its view never comes.
  Brisko::UIMainModel* OpenMenu(bool login = true);

  // Sends a server message to the client and runs frames until it has been handled.
  template <typename T>
  void Receive(const T& message) {
    ReceiveFrame(T::descriptor()->name(), message.SerializePartialAsString());
  }

  // Every request received so far, in order (waits for none).
  std::vector<SentRequest> Sent() const;
  // Waits until count requests named name have arrived; returns them all.
  std::vector<SentRequest> WaitForSent(const std::string& name, size_t count = 1);
  // Sends a marker request and waits for it, so every request sent before it has arrived too; then
  // the requests named name, for asserting that one was not sent.
  std::vector<SentRequest> SentSoFar(const std::string& name);

  // Taps the centre of a widget through the pointer path (false when the widget is missing).
  bool Tap(Engine::Widget* widget);
  bool Tap(const std::string& path);
  Engine::Widget* Find(const std::string& path) const;
  // Runs frames until the model's view is placed and started.
  bool WaitForView(Velmora::Core::UI::UIModel* model);
  // The topmost confirm box, once its view is placed; nullptr when none opens.
  Brisko::UIConfirmBoxModel* WaitForConfirmBox();
  // The message of the topmost confirm box, "" when there is none.
  std::string ConfirmText();
  std::vector<std::string> Screens() const { return ui->ScreenNames(); }
  // The clip keys started on the sound backend so far, in order.
  std::vector<std::string> Played() const;

  TestWebSocketServer peer;
  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<Engine::Application> app;
  std::unique_ptr<Engine::Scene> scene;
  std::unique_ptr<Engine::InputSystem> input;
  // The sound object with a backend that records every play.
  std::unique_ptr<Brisko::SceneAudio> audio;
  RecordingAudioBackend* sound = nullptr;
  Velmora::Core::GameContext* context = nullptr;
  Velmora::Core::UI::UISystem* ui = nullptr;
  Brisko::SocketSystem* socket = nullptr;
  Brisko::AccountSystem* account = nullptr;
  Brisko::RoomSystem* room = nullptr;
  Brisko::BattleSystem* battle = nullptr;
  Brisko::LoadConfigSystem* config = nullptr;

 private:
  void ReceiveFrame(const std::string& name, const std::string& payload);
  uint64_t _markers = 0;
};

}  // namespace BriskoTestSupport
