// The receive path of the socket system: whatever bytes arrive, a frame is dispatched or dropped with
// an error line, and nothing crashes. The first byte chooses between a raw frame and a well-formed
// envelope around a fuzzed payload for one of the schema's types (which reaches typed listeners).

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "client/RegisterGame.h"
#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "engine/core/Application.h"
#include "log/Log.h"
#include "protocol.pb.h"

namespace {

class QuietSink : public Engine::LogSink {
 public:
  void Write(Engine::LogLevel, std::string_view) override {}
};

struct Client {
  Client() : app(std::make_shared<Engine::ManualClock>()) {
    using namespace Velmora::Core;
    Engine::Log::SetSink(std::make_shared<QuietSink>());
    // Debug builds of protobuf complain about text fields that are not UTF-8; that is expected here.
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
    Brisko::RegisterGame();
    GameContext::Boot({SystemType::Of<Brisko::SocketSystem>(), SystemType::Of<Brisko::AccountSystem>()});
    // Ends the context before the statics it registered with are gone.
    std::atexit([] { GameContext::Destroy(); });
    socket = Brisko::SocketSystem::Instance();
    names = socket->ParserNames();
    using Brisko::SocketSystem;
    socket->AddListener(SocketSystem::Handler<quarn::PBRoomStartNotify>::FromCallable(
        [this](int, const quarn::PBRoomStartNotify* m) { sink += m ? m->pos_size() : 0; }));
    socket->AddListener(SocketSystem::Handler<quarn::PBUserStateNotify>::FromCallable(
        [this](int, const quarn::PBUserStateNotify* m) { sink += m ? m->info().cards_size() : 0; }));
    socket->AddListener(SocketSystem::Handler<quarn::PBLoginACK>::FromCallable(
        [this](int, const quarn::PBLoginACK* m) { sink += m ? m->info().province_score_size() : 0; }));
  }

  Engine::Application app;
  Brisko::SocketSystem* socket = nullptr;
  std::vector<std::string> names;
  size_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Client* client = new Client();  // lives for the whole run
  if (size >= 2 && (data[0] & 1)) {
    quarn::PBMessage envelope;
    envelope.set_proto(client->names[data[1] % client->names.size()]);
    envelope.set_payload(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    const std::string frame = envelope.SerializePartialAsString();
    client->socket->OnMessage(std::span(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
  } else {
    client->socket->OnMessage(std::span(data, size));
  }
  return 0;
}
