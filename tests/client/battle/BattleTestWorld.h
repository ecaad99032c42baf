#pragma once

// The real client, headless, in a battle against a scripted WebSocket peer: the shipped layouts,
// tables and pictures, the UI, socket, account and battle systems booted (the account reports as
// logged in at once), a manual clock, and the peer's frames delivered through the real socket pump.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "protocol.pb.h"
#include "support/audio/RecordingAudioBackend.h"
#include "support/net/TestWebSocketServer.h"

namespace Brisko {
class SceneAudio;
}

namespace BattleTest {

constexpr uint32_t kMyUid = 100;
constexpr uint32_t kRoom = 424242;

// A board entry: one quarter of one card.
quarn::PBPosInfo Pos(int32_t x, int32_t y, int32_t id, int32_t angle, int32_t index, int32_t height);
// The four quarters of a card whose origin is (x, y), in angle order.
std::vector<quarn::PBPosInfo> FourCorners(int32_t x, int32_t y, int32_t id, int32_t index, int32_t height);
quarn::PBPlayerInfo Player(uint32_t uid, const std::string& name, int32_t state = 1, int32_t score = 0);

class BattleTestWorld {
 public:
  BattleTestWorld();
  ~BattleTestWorld();
  BattleTestWorld(const BattleTestWorld&) = delete;
  BattleTestWorld& operator=(const BattleTestWorld&) = delete;

  // The peer sends the message; frames run until the client has dispatched it.
  template <typename T>
  void Send(const T& message) {
    SendAll<T>({message});
  }
  // The peer sends every message back to back; frames run until the client has dispatched them all.
  template <typename T>
  void SendAll(const std::vector<T>& messages) {
    const size_t target = Count<T>() + messages.size();
    for (const T& m : messages) SendFrame(T::descriptor()->name(), Serialize(m));
    Pump([&] { return Count<T>() >= target; });
  }
  // How many messages of type T the client has dispatched.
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
  // Every request of type T the peer has received, in order.
  template <typename T>
  std::vector<T> Requests() const {
    std::vector<T> out;
    for (const std::string& payload : Payloads(T::descriptor()->name())) {
      T message;
      message.ParsePartialFromString(payload);
      out.push_back(message);
    }
    return out;
  }
  // Waits (running frames) until the peer holds at least n requests of type T.
  template <typename T>
  bool WaitForRequests(size_t n) {
    return Pump([&] { return Payloads(T::descriptor()->name()).size() >= n; });
  }

  // Runs frames (with a short real pause) until pred holds; false after the timeout.
  bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Frames(int n);
  // Moves the manual clock by seconds in steps of 1/60 s, a frame after each step.
  void Advance(double seconds);
  // Moves the clock to the next whole second boundary (plus a step) so second counts start clean.
  void AlignToSecond();
  int64_t Now() const;

  // A real press and release at the centre of the widget.
  void Tap(const Engine::Widget* widget);

  // The peer places the player in a room with these players; waits for the battle screen's view.
  void EnterRoom(std::vector<quarn::PBPlayerInfo> players, int32_t roomType = 1);
  // The peer starts the match with these entries; waits until the board is built.
  void StartMatch(const std::vector<quarn::PBPosInfo>& entries, uint32_t allHeight);
  // The peer sends the local player's state.
  void MyState(const quarn::PBPlayerInfo& info);

  Brisko::UIBattleModel* BattleModel() const;
  Brisko::UIBattleView* View() const;
  // The board's card widget of this index, or nullptr.
  Engine::Widget* Card(int32_t index) const;
  // Every widget named "card" on the board, in draw order.
  std::vector<Engine::Widget*> BoardCards() const;
  // Holds (or lets go of) every screen layout still loading, so a screen stays without its view.
  void HoldLayouts(bool held);
  // The clip keys asked to play so far, in order ("Assets/GameRes/Audio/ClickCard.mp3", ...).
  std::vector<std::string> SoundsPlayed() const;
  // Waits (running frames) until a clip with this name has been asked to play.
  bool WaitForSound(const std::string& name);

  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<Engine::Application> app;
  std::unique_ptr<Engine::Scene> scene;
  std::unique_ptr<Engine::InputSystem> input;
  std::unique_ptr<Brisko::SceneAudio> audio;
  BriskoTestSupport::RecordingAudioBackend* sound = nullptr;
  BriskoTestSupport::TestWebSocketServer peer;
  Brisko::SocketSystem* socket = nullptr;
  Brisko::AccountSystem* account = nullptr;
  Brisko::BattleSystem* battle = nullptr;
  Velmora::Core::UI::UISystem* ui = nullptr;

 private:
  template <typename T>
  static std::string Serialize(const T& message) {
    std::string payload;
    message.SerializePartialToString(&payload);
    return payload;
  }
  void SendFrame(const std::string& name, const std::string& payload);
  std::vector<std::string> Payloads(const std::string& name) const;

  std::map<std::type_index, std::shared_ptr<size_t>> _received;
  std::shared_ptr<bool> _layoutsHeld = std::make_shared<bool>(false);
};

// Writes the current headless frame (540x960) to build/<preset>/screenshots/name and compares it
// with its reference picture.
::testing::AssertionResult SaveScreenshot(const std::string& name);

}  // namespace BattleTest
