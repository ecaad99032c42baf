/*
 * Boots the client's systems without a window and lets tests play the server. The constructor
 * builds clock, app, scene and input, installs the test audio and asset sources, boots the systems
 * and connects the socket to the scripted peer. After that, helpers send room messages and run
 * frames until the client has reacted. Two kinds of time are in play: Pump waits in real time with
 * the manual clock standing still, while Advance and AlignToSecond move that clock. Teardown
 * destroys the game context before the engine objects.
 */
#include "client/battle/BattleTestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "client/RegisterGame.h"
#include "client/audio/AudioManager.h"
#include "client/audio/SceneAudio.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/Orientation.h"
#include "support/net/ClientEnvelopes.h"
#include "support/net/TestWebSocketServer.h"

namespace BattleTest {

namespace fs = std::filesystem;
using namespace Velmora::Core;

namespace {

// Logged in at once, as this player, so the boot reaches the battle system without a login.
class LoggedInAccount final : public Brisko::AccountSystem {
 public:
  void InitAsync(BootContextPtr ctx, InitCallback callback) override {
    // The boot context may be null, in which case Init gets a null game context.
    Init(ctx ? ctx->GameContext : nullptr);
    User.Uid = kMyUid;
    audioManager = Brisko::AudioManager::Find();
    User.Name = "me";
    // The callback runs within this call, after the uid and name are set, so whatever it starts
    // already sees the logged-in user.
    callback(true, ctx);
  }
};

// A layout request that does not finish while the test holds layouts.
class HeldRequest final : public UI::LayoutRequest {
 public:
  HeldRequest(std::shared_ptr<UI::LayoutRequest> inner, std::shared_ptr<bool> held)
      : _inner(std::move(inner)), _held(std::move(held)) {}
  // While held, a request reports unfinished even if the inner one is done. Success and result
  // both go through this check, so a finished layout cannot leak out early.
  bool IsDone() const override { return !*_held && _inner->IsDone(); }
  bool Succeeded() const override { return IsDone() && _inner->Succeeded(); }
  std::string Error() const override { return _inner->Error(); }
  std::shared_ptr<const Engine::LayoutAsset> Result() const override {
    return IsDone() ? _inner->Result() : nullptr;
  }
  void Release() override { _inner->Release(); }

 private:
  std::shared_ptr<UI::LayoutRequest> _inner;
  // Shared with the world, so one switch affects requests that were already handed out.
  std::shared_ptr<bool> _held;
};

}  // namespace

quarn::PBPosInfo Pos(int32_t x, int32_t y, int32_t id, int32_t angle, int32_t index, int32_t height) {
  quarn::PBPosInfo p;
  p.set_x(x);
  p.set_y(y);
  p.set_id(id);
  p.set_angle(angle);
  p.set_index(index);
  p.set_height(height);
  return p;
}

// All four quarters share index and height, which ties them to one card. With origin (0, 0),
// angles 1 to 4 lie at (0, 0), (1, 0), (0, 1) and (1, 1).
std::vector<quarn::PBPosInfo> FourCorners(int32_t x, int32_t y, int32_t id, int32_t index, int32_t height) {
  return {Pos(x, y, id, 1, index, height), Pos(x + 1, y, id, 2, index, height),
          Pos(x, y + 1, id, 3, index, height), Pos(x + 1, y + 1, id, 4, index, height)};
}

quarn::PBPlayerInfo Player(uint32_t uid, const std::string& name, int32_t state, int32_t score) {
  quarn::PBPlayerInfo p;
  p.set_uid(uid);
  p.set_name(name);
  p.set_state(state);
  p.set_score(score);
  return p;
}

BattleTestWorld::BattleTestWorld()
    : clock(std::make_shared<Engine::ManualClock>()),
      app(std::make_unique<Engine::Application>(clock)),
      scene(std::make_unique<Engine::Scene>(app.get())),
      input(std::make_unique<Engine::InputSystem>(scene.get())) {
  Brisko::RegisterGame();
  UI::UIViewRegistry::RegisterAll();
  // Music and effects switched on (fresh preferences), played into a backend that records them.
  Engine::Preferences::InstallShared({});
  audio = std::make_unique<Brisko::SceneAudio>(app.get(), scene.get(), true);
  auto backend = std::make_unique<BriskoTestSupport::RecordingAudioBackend>();
  // The raw pointer is taken before the move; the audio device then owns the backend, and the
  // world only reads its record.
  sound = backend.get();
  Engine::AudioDevice::Shared().SetBackend(std::move(backend));
  Engine::AssetCatalogue::Shared().SetRoot(fs::path(BRISKO_SOURCE_DIR) / "assets");
  Engine::Paths::SetStreamingAssetsPath(BRISKO_DATA_DIR);
  Engine::LayoutReader::SetSpriteSource(UI::CatalogueLayouts::Sprites());
  GameContext::Boot({SystemType::Of<Brisko::LoadConfigSystem>(), SystemType::Of<UI::UISystem>(),
                     SystemType::Of<Brisko::SocketSystem>(),
                     SystemType{typeid(Brisko::AccountSystem), "AccountSystem",
                                [] { return std::make_unique<LoggedInAccount>(); }},
                     SystemType::Of<Brisko::BattleSystem>()});
  Pump([] { return Brisko::BattleSystem::Instance() != nullptr; });
  battle = Brisko::BattleSystem::Instance();
  socket = Brisko::SocketSystem::Instance();
  account = Brisko::AccountSystem::Instance();
  ui = UI::UISystem::Instance();
  // Without these two systems nothing below can work, so the world stays unconnected.
  if (!battle || !ui) return;
  auto loader = UI::CatalogueLayouts::Loader();
  // Wraps the normal loader so that each layout requested from here on can be held back. The
  // lambda keeps its own reference to the flag.
  ui->SetLayoutLoader(
      [loader, held = _layoutsHeld](const std::string& key) -> std::shared_ptr<UI::LayoutRequest> {
        return std::make_shared<HeldRequest>(loader(key), held);
      });
  auto* config = GameContext::Instance()->GetSystem<Brisko::LoadConfigSystem>();
  Pump([config] { return config && config->ResourceLoadSuccess; });
  bool connected = false;
  // Code 0 means connected. The answer arrives while frames run, hence the Pump that follows.
  socket->TryConnect(peer.Url(), [&](int code, const std::string&) { connected = code == 0; });
  Pump([&] { return connected; });
}

BattleTestWorld::~BattleTestWorld() {
  // The systems go first, while the app and scene they ran in still exist; input, scene and app
  // then follow in reverse order of construction.
  GameContext::Destroy();
  audio.reset();
  Engine::LayoutReader::SetSpriteSource(nullptr);
  input.reset();
  scene.reset();
  app.reset();
}

// Checks the condition before the first frame, so one that already holds runs no frame at all. The
// deadline is in real time, and false means it passed first.
bool BattleTestWorld::Pump(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Lets background asset work finish before the frame, so the frame can pick up its results.
    Engine::AssetCatalogue::Shared().WaitForWorkers();
    app->RunFrame();
    // A short real pause gives other threads, such as the socket's, a chance to deliver.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void BattleTestWorld::Frames(int n) {
  app->RunFrames(n);
}

void BattleTestWorld::Advance(double seconds) {
  // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
  // 0.75 s gives 45 frames and 2.2 s gives 132.
  const int steps = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < steps; ++i) {
    clock->AdvanceMicros(1'000'000 / 60);
    app->RunFrame();
  }
}

// Stops in the first frame of a new second, so a test that counts seconds starts with nearly a
// full one ahead. It may use up to about a second of manual time.
void BattleTestWorld::AlignToSecond() {
  const int64_t start = Now();
  while (Now() == start) {
    clock->AdvanceMicros(1'000'000 / 60);
    app->RunFrame();
  }
}

int64_t BattleTestWorld::Now() const {
  return clock->UnixSeconds();
}

void BattleTestWorld::Tap(const Engine::Widget* widget) {
  if (widget) input->Tap(Engine::DrawnCenter(*widget));
}

void BattleTestWorld::SendFrame(const std::string& name, const std::string& payload) {
  peer.SendBinary(BriskoTestSupport::ServerFrame(name, payload));
}

// Payloads come back in the order of the recorded requests; the list is empty if none has this
// name.
std::vector<std::string> BattleTestWorld::Payloads(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& request : BriskoTestSupport::SentRequests(peer))
    if (request.Name == name) out.push_back(request.Payload);
  return out;
}

void BattleTestWorld::EnterRoom(std::vector<quarn::PBPlayerInfo> players, int32_t roomType) {
  quarn::PBRoomStateNotify room;
  room.set_room_id(kRoom);
  room.set_room_type(roomType);
  for (auto& p : players) *room.add_players() = p;
  Send(room);
  // Waits for the view to have started, not just to exist, so tests can use its widgets straight
  // away.
  Pump([&] { return View() != nullptr && View()->Started(); });
}

void BattleTestWorld::StartMatch(const std::vector<quarn::PBPosInfo>& entries, uint32_t allHeight) {
  quarn::PBRoomStartNotify start;
  start.set_room_id(kRoom);
  start.set_all_height(allHeight);
  for (const auto& e : entries) *start.add_pos() = e;
  Send(start);
  Pump([&] { return battle->loadCardSuccess; });
}

// Does not wait for the screen; run at least one frame before reading what the view shows.
void BattleTestWorld::MyState(const quarn::PBPlayerInfo& info) {
  quarn::PBUserStateNotify state;
  state.set_room_id(kRoom);
  *state.mutable_info() = info;
  Send(state);
}

Brisko::UIBattleModel* BattleTestWorld::BattleModel() const {
  return ui ? ui->GetTop<Brisko::UIBattleModel>() : nullptr;
}

Brisko::UIBattleView* BattleTestWorld::View() const {
  auto* model = BattleModel();
  return model ? model->GetView<Brisko::UIBattleView>() : nullptr;
}

// Needs a booted battle system. An index not on the board gives nullptr.
Engine::Widget* BattleTestWorld::Card(int32_t index) const {
  auto it = battle->cardItems.find(index);
  return it == battle->cardItems.end() ? nullptr : it->second.Get();
}

std::vector<Engine::Widget*> BattleTestWorld::BoardCards() const {
  std::vector<Engine::Widget*> out;
  auto* view = View();
  if (!view || !view->Layout) return out;
  // Widgets marked for destruction can still hang in the tree, so both layers and cards are
  // checked for it.
  for (const auto& layer : view->Layout->Children())
    if (layer->Name() == "CardLayout" && !layer->PendingDestroy())
      for (const auto& card : layer->Children())
        if (card->Name() == "card" && !card->PendingDestroy()) out.push_back(card.get());
  return out;
}

std::vector<std::string> BattleTestWorld::SoundsPlayed() const {
  std::vector<std::string> keys;
  for (const auto& start : sound->Starts) keys.push_back(start.ClipKey);
  return keys;
}

// Searches the whole record, so a clip started before the call satisfies it at once. The name is
// first turned into the key the backend records.
bool BattleTestWorld::WaitForSound(const std::string& name) {
  const std::string key = Brisko::AudioManager::ClipKey(name);
  return Pump([&] {
    for (const auto& start : sound->Starts)
      if (start.ClipKey == key) return true;
    return false;
  });
}

void BattleTestWorld::HoldLayouts(bool held) {
  *_layoutsHeld = held;
}

bool SaveScreenshot(const std::string& name) {
  Engine::HeadlessBackend backend(540, 960);
  // Pictures go into a folder beside the data directory, created on demand.
  const fs::path out = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / name;
  fs::create_directories(out.parent_path());
  std::string error;
  const bool ok = backend.SaveScreenshot(out.string(), &error);
  EXPECT_TRUE(ok) << error;
  // The size is read only after a successful save; a file of 1000 bytes or less counts as a
  // failure.
  return ok && fs::file_size(out) > 1000;
}

}  // namespace BattleTest
