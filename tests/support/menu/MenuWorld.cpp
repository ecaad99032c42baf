/*
 * Boots a headless client with a player already logged in, connects it to a loopback peer and lets
 * tests open the main menu and work it. The constructor prepares the shared state, starts the
 * systems in a fixed order and waits for the connection and the tables. After that, Pump runs
 * frames until a condition holds and Advance moves the manual clock. Server messages and sent
 * requests are both fenced with heartbeat messages, so a test knows when everything before them
 * has been dealt with.
 */
#include "support/menu/MenuWorld.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/RegisterGame.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIView.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Orientation.h"
#include "engine/sdk/AdSdk.h"

namespace BriskoTestSupport {

namespace {

using namespace Velmora::Core;

// The account of a player whose login the server has just accepted; the boot goes on at once.
class LoggedInAccount final : public Brisko::AccountSystem {
 public:
  // Fills in the user and adds the listener before calling back, so systems later in the list
  // start with the player known. The callback runs before this returns.
  void InitAsync(BootContextPtr ctx, InitCallback callback) override {
    Init(ctx ? ctx->GameContext : nullptr);
    User.Uid = 10001;
    User.Name = "测试玩家";
    User.NowPower = 5;
    User.MaxPower = 5;
    // The profile syncs reach the account as they do after a real login.
    if (auto* socket = Brisko::SocketSystem::Instance())
      socket->AddListener<quarn::PBSyncUserInfoNotify>(
          Brisko::SocketSystem::Handler<quarn::PBSyncUserInfoNotify>::FromCallable(
              [](int code, const quarn::PBSyncUserInfoNotify* notify) {
                // Looked up on arrival rather than captured, so a message that finds no account is
                // ignored.
                if (auto* account = Brisko::AccountSystem::Instance())
                  account->OnSyncUserInfoNotify(code, notify);
              }));
    callback(true, ctx);
  }
};

// Filed under the base class's type, so the boot list has this object where it would have the real
// account system.
SystemType LoggedInAccountType() {
  return SystemType{typeid(Brisko::AccountSystem), "AccountSystem",
                    [] { return std::make_unique<LoggedInAccount>(); }};
}

// Must be the name of the message SentSoFar sends, because the wait matches requests by name.
constexpr const char* kMarker = "PBHeartbeatREQ";

}  // namespace

MenuWorld::MenuWorld()
    : clock(std::make_shared<Engine::ManualClock>()),
      app(std::make_unique<Engine::Application>(clock)),
      scene(std::make_unique<Engine::Scene>(app.get())),
      input(std::make_unique<Engine::InputSystem>(scene.get())) {
  // Settings left by an earlier test would change what the menu shows, so they are cleared before
  // any system starts, and again in the destructor.
  Engine::Preferences::Shared().DeleteAll();
  Engine::AdSdk::Shared().Reset();
  Engine::AssetCatalogue::Shared().SetRoot(std::filesystem::path(BRISKO_SOURCE_DIR) / "assets");
  Engine::Paths::SetStreamingAssetsPath(BRISKO_DATA_DIR);
  Brisko::RegisterGame();
  UI::UIViewRegistry::RegisterAll();
  Engine::LayoutReader::SetSpriteSource(UI::CatalogueLayouts::Sprites());
  audio = std::make_unique<Brisko::SceneAudio>(app.get(), scene.get(), true);
  auto backend = std::make_unique<RecordingAudioBackend>();
  // Kept before the device takes ownership, so Played can read the recorded starts.
  sound = backend.get();
  Engine::AudioDevice::Shared().SetBackend(std::move(backend));
  // The socket system comes before the account, which adds a listener to it while starting. Battle
  // is last, and the wait below uses its instance as the sign that the boot got that far.
  context = GameContext::Boot({SystemType::Of<Brisko::LoadConfigSystem>(), SystemType::Of<UI::UISystem>(),
                               SystemType::Of<Brisko::SocketSystem>(), LoggedInAccountType(),
                               SystemType::Of<Brisko::RoomSystem>(), SystemType::Of<Brisko::BattleSystem>()});
  Pump([] { return Brisko::BattleSystem::Instance() != nullptr; });
  ui = UI::UISystem::Instance();
  if (ui) ui->SetLayoutLoader(UI::CatalogueLayouts::Loader());
  socket = Brisko::SocketSystem::Instance();
  account = Brisko::AccountSystem::Instance();
  room = Brisko::RoomSystem::Instance();
  battle = Brisko::BattleSystem::Instance();
  config = context->GetSystem<Brisko::LoadConfigSystem>();
  bool connected = false;
  if (socket) socket->TryConnect(peer.Url(), [&](int code, const std::string&) { connected = code == 0; });
  // Waits for both ends, so the peer has an open connection before a test sends anything through
  // it.
  Pump([&] { return connected && peer.OpenConnections() == 1; });
  Pump([&] { return config && config->ResourceLoadSuccess; });
}

// The context goes first, while the scene, input and application are still there, and these then
// go in the reverse of the order they were built.
MenuWorld::~MenuWorld() {
  GameContext::Destroy();
  Engine::LayoutReader::SetSpriteSource(nullptr);
  audio.reset();
  input.reset();
  scene.reset();
  app.reset();
  Engine::Preferences::Shared().DeleteAll();
  Engine::AdSdk::Shared().Reset();
}

// The login steps run only once the view has started. Without login the menu is shown but neither
// step is run; null means that the view did not come in time.
Brisko::UIMainModel* MenuWorld::OpenMenu(bool login) {
  auto* menu = ui->Show<Brisko::UIMainModel>();
  if (!WaitForView(menu)) return nullptr;
  if (login) {
    menu->Init();
    menu->InitADScript();
  }
  return menu;
}

bool MenuWorld::Pump(const std::function<bool()>& pred, std::chrono::milliseconds bound) {
  // Real time bounds the wait, since nothing in this loop moves the manual clock.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Engine::AssetCatalogue::Shared().WaitForWorkers();
    app->RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void MenuWorld::Frames(int n) {
  app->RunFrames(n);
}

void MenuWorld::Advance(double seconds) {
  // Rounded down to 16666 microseconds, with whatever is left as a last short step. One second
  // takes 60 full steps and one of 40, so 61 frames, and the clock still moves by exactly the span
  // asked for.
  constexpr int64_t kStep = 1'000'000 / 60;
  int64_t left = static_cast<int64_t>(seconds * 1e6 + 0.5);
  while (left > 0) {
    const int64_t step = left < kStep ? left : kStep;
    clock->AdvanceMicros(step);
    left -= step;
    app->RunFrame();
  }
}

void MenuWorld::ReceiveFrame(const std::string& name, const std::string& payload) {
  // Frames are handled in the order they arrive: once a heartbeat answer sent after this message
  // has been handled, so has the message.
  bool handled = false;
  auto done = Brisko::SocketSystem::Handler<quarn::PBHeartbeatACK>::FromCallable(
      [&handled](int, const quarn::PBHeartbeatACK*) { handled = true; });
  socket->AddListener<quarn::PBHeartbeatACK>(done);
  peer.SendBinary(ServerFrame(name, payload));
  peer.SendBinary(ServerFrame("PBHeartbeatACK", ""));
  Pump([&] { return handled; });
  // The handler refers to a local variable, so it must be removed before this returns, whether or
  // not the wait succeeded. Keeping it in a variable lets the same one be added and removed.
  socket->RemoveListener<quarn::PBHeartbeatACK>(done);
}

std::vector<SentRequest> MenuWorld::Sent() const {
  return SentRequests(peer);
}

std::vector<SentRequest> MenuWorld::WaitForSent(const std::string& name, size_t count) {
  std::vector<SentRequest> found;
  Pump([&] {
    // Each pass reads the whole record again, so the list starts empty each time. After a timeout
    // it holds fewer than count.
    found.clear();
    for (SentRequest& r : Sent())
      if (r.Name == name) found.push_back(std::move(r));
    return found.size() >= count;
  });
  return found;
}

std::vector<SentRequest> MenuWorld::SentSoFar(const std::string& name) {
  // Markers from earlier calls stay in the peer's record, so each call has to wait for one more
  // than the last.
  ++_markers;
  socket->Send(quarn::PBHeartbeatREQ(), 1);
  WaitForSent(kMarker, _markers);
  std::vector<SentRequest> found;
  for (SentRequest& r : Sent())
    if (r.Name == name) found.push_back(std::move(r));
  return found;
}

std::vector<std::string> MenuWorld::Played() const {
  std::vector<std::string> keys;
  for (const auto& start : sound->Starts) keys.push_back(start.ClipKey);
  return keys;
}

Engine::Widget* MenuWorld::Find(const std::string& path) const {
  Engine::Widget* root = ui ? ui->RootWidget() : nullptr;
  return root ? root->Find(path) : nullptr;
}

bool MenuWorld::Tap(Engine::Widget* widget) {
  // A tap that reaches nothing would let a test that expects "nothing happened" pass by accident.
  if (!widget) {
    ADD_FAILURE() << "Tap: no widget";
    return false;
  }
  // Visibility is not checked: a hidden widget gets the press where it would be drawn, and the
  // result is still true.
  input->Tap(Engine::DrawnCenter(*widget));
  return true;
}

bool MenuWorld::Tap(const std::string& path) {
  Engine::Widget* widget = Find(path);
  if (!widget) {
    ADD_FAILURE() << "Tap: no widget at " << path;
    return false;
  }
  return Tap(widget);
}

bool MenuWorld::WaitForView(UI::UIModel* model) {
  if (!model) return false;
  // Frames may destroy the model, so only a weak pointer is kept across them. A model that goes
  // away makes the wait run to its bound and return false.
  std::weak_ptr<UI::UIModel> weak = model->weak_from_this();
  return Pump([&] {
    auto alive = weak.lock();
    return alive && alive->View() && alive->View()->Started();
  });
}

Brisko::UIConfirmBoxModel* MenuWorld::WaitForConfirmBox() {
  Brisko::UIConfirmBoxModel* box = nullptr;
  Pump([&] {
    // Fetched anew after each frame, because the box seen before may have closed.
    box = ui->GetTop<Brisko::UIConfirmBoxModel>();
    return box && box->View() && box->View()->Started();
  });
  return box && box->View() ? box : nullptr;
}

std::string MenuWorld::ConfirmText() {
  auto* box = WaitForConfirmBox();
  return box ? box->MessageText() : "";
}

}  // namespace BriskoTestSupport
