// The battle screen under whatever the server may send: a logged-in client with the battle screen open
// takes a short sequence of messages (a start, updates, own and rivals' states, items, cows, chat, the
// end), each a fuzzed payload for one of the schema's types, and runs its frames. Nothing may crash,
// hang or grow without bound. Every input starts from a freshly opened battle screen, so that a finding
// reproduces from its input alone.
//
// Input: up to eight records of [type][length][payload of that length]. The type byte picks the message
// (its low seven bits: the message's place in the schema file) and whether its room_id is set to the
// player's room (high bit clear) or left as fuzzed.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/RegisterGame.h"
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/cows/CowCrash.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/framework/UIView.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/platform/Paths.h"
#include "engine/scene/LayoutReader.h"
#include "engine/scene/Scene.h"
#include "log/Log.h"
#include "protocol.pb.h"

namespace {

using namespace Velmora::Core;

constexpr uint32_t kRoom = 5150;
constexpr uint32_t kUid = 100;
constexpr size_t kMostRecords = 8;

class QuietSink : public Engine::LogSink {
 public:
  void Write(Engine::LogLevel, std::string_view) override {}
};

// Logged in at once, so the boot reaches the battle system without a server.
class FuzzAccount final : public Brisko::AccountSystem {
 public:
  void InitAsync(BootContextPtr ctx, InitCallback callback) override {
    Init(ctx ? ctx->GameContext : nullptr);
    User.Uid = kUid;
    User.RoomId = kRoom;
    callback(true, ctx);
  }
};

struct Client {
  Client() {
    Engine::Log::SetSink(std::make_shared<QuietSink>());
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
    Brisko::RegisterGame();
    UI::UIViewRegistry::RegisterAll();
    Engine::AssetCatalogue::Shared().SetRoot(std::string(BRISKO_SOURCE_DIR) + "/assets");
    Engine::Paths::SetStreamingAssetsPath(BRISKO_DATA_DIR);
    Engine::LayoutReader::SetSpriteSource(UI::CatalogueLayouts::Sprites());
    GameContext::Boot({SystemType::Of<Brisko::LoadConfigSystem>(), SystemType::Of<UI::UISystem>(),
                       SystemType::Of<Brisko::SocketSystem>(),
                       SystemType{typeid(Brisko::AccountSystem), "AccountSystem",
                                  [] { return std::make_unique<FuzzAccount>(); }},
                       SystemType::Of<Brisko::BattleSystem>()});
    RunUntil([] { return Brisko::BattleSystem::Instance() != nullptr; });
    auto* config = GameContext::Instance()->GetSystem<Brisko::LoadConfigSystem>();
    RunUntil([config] { return config->ResourceLoadSuccess; });
    socket = Brisko::SocketSystem::Instance();
    // Ends the context before the statics it uses are gone: registered once the widgets' own statics
    // exist, so that it runs before their destructors.
    std::atexit([] { GameContext::Destroy(); });
  }

  // Runs frames until done; a client that cannot come up (no tables built) stops the program.
  void RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        std::fprintf(stderr, "battle fuzz: the client did not come up (is %s/SheetData.bin built?)\n",
                     BRISKO_DATA_DIR);
        std::abort();
      }
      Engine::AssetCatalogue::Shared().WaitForWorkers();
      Frame();
    }
  }
  void Frame(int64_t micros = 16'667) {
    clock->AdvanceMicros(micros);
    app.RunFrame();
  }

  // Every screen closed, the board and the cows gone, and a new battle screen open.
  void FreshBattleScreen() {
    auto* ui = UI::UISystem::Instance();
    // Bounded: a screen's close may open another one.
    for (int closes = 0; closes < 16 && !ui->Models().empty(); ++closes) ui->Close(ui->Models().back().get());
    Brisko::BattleSystem::Instance()->ClearCardData();
    Brisko::CowCrash::Instance().ForceClear();
    scene.FlushDestroyed();
    auto* model = ui->Show<Brisko::UIBattleModel>(Brisko::BattleParams{});
    RunUntil([model] { return model->View() && model->View()->Started(); });
  }

  void Deliver(uint8_t type, std::span<const uint8_t> payload) {
    // By its place in the schema file, so that seeds can be written from the file alone.
    const google::protobuf::FileDescriptor* file = quarn::PBMessage::descriptor()->file();
    const auto* descriptor = file->message_type((type & 0x7f) % file->message_type_count());
    const std::string& name = descriptor->name();
    std::unique_ptr<google::protobuf::Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    message->ParsePartialFromArray(payload.data(), static_cast<int>(payload.size()));
    // A notice for another room is dropped at once; most records are for the player's own.
    const auto* roomId = descriptor->FindFieldByName("room_id");
    if (!(type & 0x80) && roomId && roomId->type() == google::protobuf::FieldDescriptor::TYPE_UINT32 &&
        !roomId->is_repeated())
      message->GetReflection()->SetUInt32(message.get(), roomId, kRoom);
    quarn::PBMessage envelope;
    envelope.set_proto(name);
    envelope.set_payload(message->SerializePartialAsString());
    const std::string frame = envelope.SerializePartialAsString();
    socket->OnMessage(std::span(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
  }

  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
  Engine::Application app{clock};
  Engine::Scene scene{&app};
  Brisko::SocketSystem* socket = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Client* client = new Client();  // lives for the whole run
  client->FreshBattleScreen();
  std::span<const uint8_t> rest(data, size);
  for (size_t record = 0; record < kMostRecords && rest.size() >= 2; ++record) {
    const uint8_t type = rest[0];
    const size_t length = std::min<size_t>(rest[1], rest.size() - 2);
    client->Deliver(type, rest.subspan(2, length));
    rest = rest.subspan(2 + length);
    // A few frames after each: the start routine, the clear animations and the cows move on.
    for (int frame = 0; frame < 4; ++frame) client->Frame();
  }
  // Past the two seconds after an end, so that the result screen opens too.
  for (int frame = 0; frame < 12; ++frame) client->Frame(250'000);
  return 0;
}
