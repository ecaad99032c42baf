/*
 * Boots a headless client to the depth the options ask for, then lets a test step it, press it and
 * read what it sent. The constructor swaps in the process-wide state first and then runs one boot
 * path, which decides which of the public pointers are filled and which stay null. Every wait goes
 * through Pump, which runs frames until a condition holds, while Advance is what moves the manual
 * clock. Requests are read back from the loopback peer's record. The destructor takes the client
 * down before the scene and application under it, then puts the shared state back.
 */
#include "support/client/ClientWorld.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/RegisterGame.h"
#include "client/audio/AudioManager.h"
#include "client/audio/SceneAudio.h"
#include "client/battle/BattleSystem.h"
#include "client/replay/ReplaySystem.h"
#include "client/config/LoadConfigSystem.h"
#include "client/rooms/RoomSystem.h"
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
#include "engine/sdk/AntiAddictionKit.h"
#include "engine/sdk/PlatformAccount.h"
#include "support/client/HeldLayoutRequest.h"
#include "support/client/LoggedInAccount.h"
#include "support/ui/TestScreens.h"

namespace BriskoTestSupport {

using namespace Velmora::Core;

namespace {

// A request the client sends on its own only on a timer, so a test can send it as a marker.
constexpr const char* kMarker = "PBHeartbeatREQ";

}  // namespace

namespace {

// Null means the system's clock. wallClock wins even when a manual clock is given as well.
std::shared_ptr<Engine::ManualClock> ManualClockOf(const ClientWorld::Options& options) {
  if (options.wallClock) return nullptr;
  return options.manualClock ? options.manualClock : std::make_shared<Engine::ManualClock>();
}

// The application shares the very clock object the world keeps, so the steps Advance makes are the
// time the frames see.
std::shared_ptr<Engine::Clock> AppClock(const std::shared_ptr<Engine::ManualClock>& manual) {
  if (manual) return manual;
  return std::make_shared<Engine::SystemClock>();
}

}  // namespace

// Each of these members is built from the one before it, so their order in the class matters. The
// data folder and the peer are declared ahead of them and already exist when ShareState needs a
// path and a URL.
ClientWorld::ClientWorld(Options options)
    : clock(ManualClockOf(options)),
      app(std::make_unique<Engine::Application>(AppClock(clock))),
      scene(std::make_unique<Engine::Scene>(app.get())),
      input(std::make_unique<Engine::InputSystem>(scene.get())) {
  ShareState(options);
  switch (options.boot) {
    case Boot::Entry:
      BootEntry(options);
      break;
    case Boot::LoggedIn:
      BootLoggedIn(options);
      break;
    case Boot::UiOnly:
      BootUiOnly();
      break;
    case Boot::Network:
      BootNetwork();
      break;
  }
}

// The context goes first, while the scene, input and application its systems were started with
// still exist. The data folder and the peer are members and outlive this body, so the old data
// path is back in place before the folder goes.
ClientWorld::~ClientWorld() {
  GameContext::Destroy();
  entry.reset();
  Engine::LayoutReader::SetSpriteSource(nullptr);
  // The hook sits in the application's loop and is bound to a raw pointer to memoryLayouts, so it
  // has to go before either of them.
  _poll.Reset();
  audio.reset();
  input.reset();
  scene.reset();
  app.reset();
  Engine::Preferences::InstallShared({});
  Engine::AdSdk::Shared().Reset();
  Brisko::LaunchOptions::SetCurrent(_savedOptions);
  Engine::Paths::SetPersistentDataPath(_savedData);
}

// The process-wide state every world starts from and gives back: a data folder of its own, fresh
// preferences and ads, the shipped assets and tables, and the launch options pointing at the peer.
void ClientWorld::ShareState(const Options& options) {
  // The old path and, below, the old launch options are read before they are replaced; the
  // destructor restores from these copies.
  _savedData = Engine::Paths::PersistentDataPath();
  Engine::Paths::SetPersistentDataPath(data.Path());
  Engine::Preferences::InstallShared({});
  Engine::AdSdk::Shared().Reset();
  _savedOptions = Brisko::LaunchOptions::Current();
  // A copy of the current options with the server alone changed, so any other option the test
  // process was started with stays in force.
  Brisko::LaunchOptions launch = _savedOptions;
  launch.Server = options.server.empty() ? peer.Url() : options.server;
  Brisko::LaunchOptions::SetCurrent(launch);
  // These two boots use neither the shipped screens nor the tables. The UI-only boot sets a sprite
  // source of its own afterwards.
  if (options.boot == Boot::UiOnly || options.boot == Boot::Network) return;
  Engine::AssetCatalogue::Shared().SetRoot(std::filesystem::path(BRISKO_SOURCE_DIR) / "assets");
  Engine::Paths::SetStreamingAssetsPath(BRISKO_DATA_DIR);
  Brisko::RegisterGame();
  UI::UIViewRegistry::RegisterAll();
  Engine::LayoutReader::SetSpriteSource(UI::CatalogueLayouts::Sprites());
}

void ClientWorld::BootEntry(const Options& options) {
  // The privacy answer, the age check's answer and the cached account all have to be in place
  // before Start. The preference must also come after ShareState, which installs fresh ones.
  if (options.privacyAgreed) Engine::Preferences::Shared().SetInt("Privacy", 1);
  Engine::Sdk::AntiAddictionKit::SetAnswer(Engine::Sdk::AntiAddictionKit::kMayEnter);
  if (options.platformAccount != "-") Engine::Sdk::PlatformAccountStore::Precache(options.platformAccount);
  entry = std::make_unique<GameEntry>();
  entry->Start();
  // The pointers below are read once, after this wait. If the account system never appears, the
  // wait runs out and account stays null.
  Pump([] { return Brisko::AccountSystem::Instance() != nullptr; });
  context = GameContext::Instance();
  ui = UI::UISystem::Instance();
  socket = Brisko::SocketSystem::Instance();
  account = Brisko::AccountSystem::Instance();
}

void ClientWorld::BootLoggedIn(const Options& options) {
  if (options.recordSound) {
    // Music and effects switched on (fresh preferences), played into a backend that records them.
    audio = std::make_unique<Brisko::SceneAudio>(app.get(), scene.get(), true);
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The device takes ownership of the backend in the next step, so the raw pointer is kept first
    // for Played to read.
    sound = backend.get();
    Engine::AudioDevice::Shared().SetBackend(std::move(backend));
  }
  // The order counts: the logged-in account adds its listeners to the socket system while it
  // starts, and skips them if there is no socket system yet.
  std::vector<SystemType> systems{SystemType::Of<Brisko::LoadConfigSystem>(), SystemType::Of<UI::UISystem>(),
                                  SystemType::Of<Brisko::SocketSystem>(),
                                  LoggedInAccount::Type(options.uid, options.name)};
  if (options.rooms) systems.push_back(SystemType::Of<Brisko::RoomSystem>());
  if (options.replays) systems.push_back(SystemType::Of<Brisko::ReplaySystem>());
  // Battle goes last whatever the options add, and the wait below takes its instance as the sign
  // that the boot got that far.
  systems.push_back(SystemType::Of<Brisko::BattleSystem>());
  context = GameContext::Boot(std::move(systems));
  Pump([] { return Brisko::BattleSystem::Instance() != nullptr; });
  ui = UI::UISystem::Instance();
  socket = Brisko::SocketSystem::Instance();
  account = Brisko::AccountSystem::Instance();
  config = context ? context->GetSystem<Brisko::LoadConfigSystem>() : nullptr;
  if (!ui || !socket) return;
  // The loader shares the flag that HoldLayouts flips, so a test can hold or release requests that
  // were already handed out.
  ui->SetLayoutLoader(HoldableLayouts(UI::CatalogueLayouts::Loader(), _layoutsHeld));
  bool connected = false;
  socket->TryConnect(peer.Url(), [&](int code, const std::string&) { connected = code == 0; });
  // Both ends must agree: the client has reported success and the peer counts the connection, so a
  // message the peer sends next has somewhere to go.
  Pump([&] { return connected && peer.OpenConnections() == 1; });
  Pump([&] { return config && config->ResourceLoadSuccess; });
}

void ClientWorld::BootUiOnly() {
  memoryLayouts = std::make_unique<MemoryLayouts>();
  RegisterTestScreens();
  Engine::LayoutReader::SetSpriteSource(memoryLayouts->Sprites());
  // Memory layouts finish only when Complete is called. Running it from the loop makes a requested
  // layout arrive through frames, as a loaded one would.
  _poll = app->AddHook<Engine::PlayerLoopSteps::UpdateAsyncOperations>(
      Engine::Delegate<void()>::Bind(memoryLayouts.get(), &MemoryLayouts::Complete));
  context = GameContext::Create();
  auto boot = std::make_shared<BootContext>();
  boot->GameContext = context;
  boot->PushData(GameContext::SystemPriorityListKey, std::vector<SystemType>{SystemType::Of<UI::UISystem>()});
  context->Run(boot);
  // No frames run between Run and this use, so this path relies on the UI system being up when Run
  // returns.
  ui = UI::UISystem::Instance();
  ui->SetLayoutLoader(memoryLayouts->Loader());
  AddTestLayouts(*memoryLayouts);
}

void ClientWorld::BootNetwork() {
  context =
      GameContext::Boot({SystemType::Of<Brisko::SocketSystem>(), SystemType::Of<Brisko::AccountSystem>()});
  socket = Brisko::SocketSystem::Instance();
  account = Brisko::AccountSystem::Instance();
}

// The condition is tested before the first frame, so one that already holds costs no frame. The
// bound is real time from the steady clock, because the manual clock stands still here unless
// something else moves it.
bool ClientWorld::Pump(const std::function<bool()>& pred, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Engine::AssetCatalogue::Shared().WaitForWorkers();
    app->RunFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void ClientWorld::Advance(double seconds) {
  // The whole span in frames of at most 1/60 s whose lengths add up to it exactly: a test that moves
  // the clock by a second sees the second counter move by one, never by a frame less.
  constexpr int64_t kLongestFrame = (1'000'000 + 59) / 60;
  const int64_t total = static_cast<int64_t>(seconds * 1e6 + 0.5);
  const int64_t frames = (total + kLongestFrame - 1) / kLongestFrame;
  for (int64_t i = 0; i < frames; ++i) {
    // Each step is the difference of two running totals, so rounding never adds up. For one second
    // the steps begin 16666, 16667, 16667, and all 60 sum to exactly 1000000.
    clock->AdvanceMicros(total * (i + 1) / frames - total * i / frames);
    app->RunFrame();
  }
}

// Steps one frame at a time until the whole-second count changes, so it ends less than one frame
// past the boundary. Started exactly on a boundary, it goes on to the next one.
void ClientWorld::AlignToSecond() {
  const int64_t start = Now();
  while (Now() == start) Advance(1.0 / 60);
}

Engine::Widget* ClientWorld::Find(const std::string& path) const {
  Engine::Widget* root = ui ? ui->RootWidget() : nullptr;
  return root ? root->Find(path) : nullptr;
}

// True says that the press was sent, not that this widget took it; another widget drawn on top may
// get it. A refused tap marks the test failed but does not stop it, so the caller goes on with
// false.
bool ClientWorld::Tap(const Engine::Widget* widget) {
  if (!widget) {
    ADD_FAILURE() << "Tap: no widget";
    return false;
  }
  if (!widget->ActiveInHierarchy()) {
    ADD_FAILURE() << "Tap: the widget " << widget->Name() << " is hidden";
    return false;
  }
  input->Tap(Engine::DrawnCenter(*widget));
  return true;
}

// Leaves out the visibility check on purpose of its callers, but a null widget still fails the
// test.
bool ClientWorld::TapWhereDrawn(const Engine::Widget* widget) {
  if (!widget) {
    ADD_FAILURE() << "Tap: no widget";
    return false;
  }
  input->Tap(Engine::DrawnCenter(*widget));
  return true;
}

// The checks are made here as well as in the widget overload so that the failure message can name
// the whole path.
bool ClientWorld::Tap(const std::string& path) {
  Engine::Widget* widget = Find(path);
  if (!widget) {
    ADD_FAILURE() << "Tap: no widget at " << path;
    return false;
  }
  if (!widget->ActiveInHierarchy()) {
    ADD_FAILURE() << "Tap: the widget at " << path << " is hidden";
    return false;
  }
  return Tap(widget);
}

bool ClientWorld::WaitForView(UI::UIModel* model) {
  if (!model) return false;
  // The model may be closed and destroyed by the frames run here, so it is watched through a weak
  // pointer. If it goes away, the wait lasts its full bound and returns false.
  std::weak_ptr<UI::UIModel> weak = model->weak_from_this();
  return Pump([&] {
    auto alive = weak.lock();
    return alive && alive->View() && alive->View()->Started();
  });
}

Brisko::UIConfirmBoxModel* ClientWorld::WaitForConfirmBox() {
  Brisko::UIConfirmBoxModel* box = nullptr;
  Pump([&] {
    // Asked for again after each frame, since the top box can change or close between frames and
    // an old pointer would dangle.
    box = ui->GetTop<Brisko::UIConfirmBoxModel>();
    return box && box->View() && box->View()->Started();
  });
  return box && box->View() ? box : nullptr;
}

std::string ClientWorld::ConfirmText() {
  auto* box = WaitForConfirmBox();
  return box ? box->MessageText() : "";
}

size_t ClientWorld::ConfirmBoxes() const {
  size_t n = 0;
  // The cast also counts boxes of derived types; each match adds one.
  for (const auto& m : ui->Models()) n += dynamic_cast<Brisko::UIConfirmBoxModel*>(m.get()) != nullptr;
  return n;
}

std::vector<std::string> ClientWorld::Screens() const {
  return ui->ScreenNames();
}

std::vector<SentRequest> ClientWorld::Sent() const {
  return SentRequests(peer);
}

size_t ClientWorld::CountSent(const std::string& name) const {
  size_t n = 0;
  for (const SentRequest& r : Sent()) n += r.Name == name;
  return n;
}

std::vector<SentRequest> ClientWorld::WaitForSent(const std::string& name, size_t count) {
  std::vector<SentRequest> found;
  Pump([&] {
    // Sent returns the whole record each time, so the list is rebuilt on every pass to avoid
    // duplicates. On a timeout the shorter list comes back, so callers need to check its size.
    found.clear();
    for (SentRequest& r : Sent())
      if (r.Name == name) found.push_back(std::move(r));
    return found.size() >= count;
  });
  return found;
}

std::vector<SentRequest> ClientWorld::SentSoFar(const std::string& name) {
  // Counted before the marker goes out: with two heartbeats already recorded, the wait is for the
  // third.
  const size_t markers = CountSent(kMarker) + 1;
  socket->Send(quarn::PBHeartbeatREQ(), 1);
  WaitForSent(kMarker, markers);
  std::vector<SentRequest> found;
  for (SentRequest& r : Sent())
    if (r.Name == name) found.push_back(std::move(r));
  return found;
}

std::vector<std::string> ClientWorld::Played() const {
  std::vector<std::string> keys;
  // Boots that record no sound leave the backend null, and the list is then empty.
  if (!sound) return keys;
  for (const auto& start : sound->Starts) keys.push_back(start.ClipKey);
  return keys;
}

}  // namespace BriskoTestSupport
