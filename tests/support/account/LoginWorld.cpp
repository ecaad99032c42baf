/*
 * Runs the game client in the test process, against a peer that the test scripts, from start-up to
 * the login screen and beyond. Waiting goes through Pump, which runs frames until a condition
 * holds; game time moves through Advance. Requests are read back from what the peer received, and
 * a reply is followed by a marker that shows when the client has handled it. The constructor
 * replaces process-wide state such as the data path, preferences and launch options, so two worlds
 * must not overlap.
 */
#include "support/account/LoginWorld.h"

#include <gtest/gtest.h>

#include <thread>

#include "client/RegisterGame.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIView.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "client/ui/screens/login/UILoginModel.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Orientation.h"
#include "engine/sdk/AntiAddictionKit.h"
#include "engine/sdk/PlatformAccount.h"

namespace BriskoTestSupport {

using namespace Velmora::Core;

LoginWorld::LoginWorld(Options options)
    : clock(std::make_shared<Engine::ManualClock>()),
      app(std::make_unique<Engine::Application>(clock)),
      scene(std::make_unique<Engine::Scene>(app.get())),
      input(std::make_unique<Engine::InputSystem>(scene.get())) {
  _savedData = Engine::Paths::PersistentDataPath();
  Engine::Paths::SetPersistentDataPath(data.Path());
  Engine::Preferences::Shared().DeleteAll();
  if (options.privacyAgreed) Engine::Preferences::Shared().SetInt("Privacy", 1);
  Engine::Sdk::AntiAddictionKit::SetAnswer(Engine::Sdk::AntiAddictionKit::kMayEnter);
  // "-" precaches nothing; any other value, the empty string included, is precached.
  if (options.platformAccount != "-") Engine::Sdk::PlatformAccountStore::Precache(options.platformAccount);
  _savedOptions = Brisko::LaunchOptions::Current();
  // A copy of the current options with only the server changed, set before the entry starts.
  Brisko::LaunchOptions launch = _savedOptions;
  launch.Server = options.server.empty() ? peer.Url() : options.server;
  Brisko::LaunchOptions::SetCurrent(launch);
  Engine::AssetCatalogue::Shared().SetRoot(std::filesystem::path(BRISKO_SOURCE_DIR) / "assets");
  Engine::Paths::SetStreamingAssetsPath(BRISKO_DATA_DIR);
  Brisko::RegisterGame();
  UI::UIViewRegistry::RegisterAll();
  Engine::LayoutReader::SetSpriteSource(UI::CatalogueLayouts::Sprites());
  entry = std::make_unique<GameEntry>();
  entry->Start();
  // The account system may appear only some frames after Start, so both pointers are fetched after
  // this wait.
  Pump([] { return Brisko::AccountSystem::Instance() != nullptr; });
  ui = UI::UISystem::Instance();
  account = Brisko::AccountSystem::Instance();
}

// The game goes first, then the scene and the application it ran on. Preferences are cleared while
// the data path still names this world's folder; the old path comes back last.
LoginWorld::~LoginWorld() {
  GameContext::Destroy();
  entry.reset();
  Engine::LayoutReader::SetSpriteSource(nullptr);
  input.reset();
  scene.reset();
  app.reset();
  Engine::Preferences::Shared().DeleteAll();
  Brisko::LaunchOptions::SetCurrent(_savedOptions);
  Engine::Paths::SetPersistentDataPath(_savedData);
}

// The bound is real time, and the loop does not move the manual clock itself. The condition is
// tested before the first frame, so one that already holds costs none.
bool LoginWorld::Pump(const std::function<bool()>& pred, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Engine::AssetCatalogue::Shared().WaitForWorkers();
    app->RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void LoginWorld::Advance(double seconds) {
  // 16,666 microseconds a frame. Advance(0.05) is 50,000: three full steps and a last one of 2, so
  // four frames. Zero seconds runs no frame.
  constexpr int64_t kStep = 1'000'000 / 60;
  int64_t left = static_cast<int64_t>(seconds * 1e6 + 0.5);
  while (left > 0) {
    const int64_t step = left < kStep ? left : kStep;
    clock->AdvanceMicros(step);
    left -= step;
    app->RunFrame();
  }
}

bool LoginWorld::LoginScreenReady() {
  auto* login = ui ? ui->GetTop<Brisko::UILoginModel>() : nullptr;
  // The announcement check must be over before the dialogs are looked for, or a notice could still
  // open after the loop below has passed.
  if (!login || !Pump([&] { return login->GetIsLoadSuccess() && login->AnnouncementChecked(); }))
    return false;
  // The privacy dialog or the update notice may lie on top; the player closes it first.
  for (const char* close : {"CommonLayer/Announcement/BtnClose", "CommonLayer/PrivacyPolicy/BtnAgree"})
    if (Engine::Widget* w = Find(close); w && w->ActiveInHierarchy()) Tap(close);
  // Closing may take some frames, so this waits until the stack is down to two models.
  return Pump([&] { return ui->Models().size() == 2; });
}

quarn::PBLoginREQ LoginWorld::PressLogin() {
  // Counted before the tap, so that a login sent earlier is not taken for this one: after two
  // earlier requests it waits for a third. An empty message comes back when the tap fails or
  // nothing is sent in time.
  const size_t before = CountSent("PBLoginREQ");
  if (!Tap("BaseLayer/Login/LoginButton")) return {};
  auto sent = WaitForSent("PBLoginREQ", before + 1);
  return sent.size() > before ? sent.back().As<quarn::PBLoginREQ>() : quarn::PBLoginREQ();
}

// A filled-in reply that a test can alter before sending: vigor one below its maximum, the guide
// finished and a single province row.
quarn::PBLoginACK LoginWorld::Accepted(uint32_t uid, const std::string& name) {
  quarn::PBLoginACK ack;
  quarn::PBUserInfo* info = ack.mutable_info();
  info->set_uid(uid);
  info->set_name(name);
  info->set_now_vigor(4);
  info->set_max_vigor(5);
  info->set_wx_province("广东省");
  info->set_finish_guide(1);
  auto* row = info->add_province_score();
  row->set_province("广东省");
  row->set_score(30);
  return ack;
}

void LoginWorld::AnswerLogin(const quarn::PBLoginACK& ack) {
  Receive(ack);
}

void LoginWorld::ReceiveFrame(const std::string& name, const std::string& payload) {
  // Frames are handled in arrival order: once a marker sent after this message is handled, so is it.
  bool handled = false;
  auto done = Brisko::SocketSystem::Handler<quarn::PBDelQueueACK>::FromCallable(
      [&handled](int, const quarn::PBDelQueueACK*) { handled = true; });
  auto* socket = Brisko::SocketSystem::Instance();
  // Listening starts before either frame is sent, so the marker cannot slip past.
  socket->AddListener<quarn::PBDelQueueACK>(done);
  peer.SendBinary(ServerFrame(name, payload));
  peer.SendBinary(ServerFrame("PBDelQueueACK", ""));
  Pump([&] { return handled; });
  // The handler refers to a local variable, so it must be gone before this returns, also when the
  // wait timed out.
  socket->RemoveListener<quarn::PBDelQueueACK>(done);
}

std::vector<SentRequest> LoginWorld::Sent() const {
  return SentRequests(peer);
}

size_t LoginWorld::CountSent(const std::string& name) const {
  size_t n = 0;
  for (const SentRequest& r : Sent()) n += r.Name == name;
  return n;
}

// On a timeout this returns the requests found so far, so callers must check the size.
std::vector<SentRequest> LoginWorld::WaitForSent(const std::string& name, size_t count) {
  std::vector<SentRequest> found;
  Pump([&] {
    // Each pass collects afresh from a new copy of the list, so nothing is counted twice and
    // moving out of it is harmless.
    found.clear();
    for (SentRequest& r : Sent())
      if (r.Name == name) found.push_back(std::move(r));
    return found.size() >= count;
  });
  return found;
}

Engine::Widget* LoginWorld::Find(const std::string& path) const {
  Engine::Widget* root = ui ? ui->RootWidget() : nullptr;
  return root ? root->Find(path) : nullptr;
}

bool LoginWorld::Tap(const std::string& path) {
  // A tap that reaches nothing would let a test that expects "nothing happened" pass by accident.
  Engine::Widget* w = Find(path);
  if (!w || !w->ActiveInHierarchy()) {
    ADD_FAILURE() << "Tap: no visible widget at " << path;
    return false;
  }
  // The tap is aimed at a point, not handed to the widget. True means that a visible widget was
  // there to aim at, not that it reacted.
  input->Tap(Engine::DrawnCenter(*w));
  return true;
}

Brisko::UIConfirmBoxModel* LoginWorld::WaitForConfirmBox() {
  Brisko::UIConfirmBoxModel* box = nullptr;
  // A box counts as ready once its view has started, not as soon as its model is on the stack.
  Pump([&] {
    box = ui->GetTop<Brisko::UIConfirmBoxModel>();
    return box && box->View() && box->View()->Started();
  });
  return box && box->View() ? box : nullptr;
}

size_t LoginWorld::ConfirmBoxes() const {
  size_t n = 0;
  // Looks through the whole stack, so boxes beneath another screen count too.
  for (const auto& m : ui->Models()) n += dynamic_cast<Brisko::UIConfirmBoxModel*>(m.get()) != nullptr;
  return n;
}

std::vector<std::string> LoginWorld::Screens() const {
  return ui->ScreenNames();
}

}  // namespace BriskoTestSupport
