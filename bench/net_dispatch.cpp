// Inbound dispatch (envelope parse, route by name, payload parse, typed handler) against the bare
// protobuf parse of the same envelope and payload. Run both in one process and compare.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>

#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "engine/core/Application.h"
#include "protocol.pb.h"

namespace {

// A typical match notice: one card taken, eight quarters uncovered.
quarn::PBRoomCardUpdateNotify CardUpdate() {
  quarn::PBRoomCardUpdateNotify m;
  m.set_room_id(1234);
  m.set_remove_index(17);
  // The values vary with i but are the same on every call. For i = 5 the quarter has x 5, y 10, id
  // 10, angle 2, index 105 and height 2.
  for (int i = 0; i < 8; ++i) {
    quarn::PBPosInfo* p = m.add_pos();
    p->set_x(i);
    p->set_y(i * 2);
    p->set_id(5 + i);
    p->set_angle(1 + i % 4);
    p->set_index(100 + i);
    p->set_height(i % 3);
  }
  return m;
}

// The payload is already serialized when it goes in, so a receiver parses twice: first the
// envelope, then the payload as the type that the name stands for. The partial form skips
// protobuf's check for required fields.
std::string Envelope(const std::string& name, const std::string& payload) {
  quarn::PBMessage envelope;
  envelope.set_proto(name);
  envelope.set_payload(payload);
  return envelope.SerializePartialAsString();
}

// Boots the two systems for one benchmark run and destroys the context at its end. The application
// is a member, so it exists before Boot runs in the constructor body and is still alive when the
// destructor body calls Destroy.
struct Client {
  Client() : app(std::make_shared<Engine::ManualClock>()) {
    using namespace Velmora::Core;
    GameContext::Boot({SystemType::Of<Brisko::SocketSystem>(), SystemType::Of<Brisko::AccountSystem>()});
    socket = Brisko::SocketSystem::Instance();
  }
  ~Client() { Velmora::Core::GameContext::Destroy(); }
  Engine::Application app;
  Brisko::SocketSystem* socket = nullptr;
};

void BM_DispatchCardUpdate(benchmark::State& state) {
  Client client;
  int64_t seen = 0;
  // The name given to Envelope below has to match this message type, or the listener would not be
  // reached and seen would stay 0.
  client.socket->AddListener(Brisko::SocketSystem::Handler<quarn::PBRoomCardUpdateNotify>::FromCallable(
      [&](int, const quarn::PBRoomCardUpdateNotify* m) { seen += m->pos_size(); }));
  const std::string frame = Envelope("PBRoomCardUpdateNotify", CardUpdate().SerializePartialAsString());
  // The span only points into frame, so frame has to stay alive and unchanged through the loop.
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  // The bytes are handed over directly, with no connection opened, so no network time is in the
  // result.
  for (auto _ : state) client.socket->OnMessage(bytes);
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(frame.size()));
}

void BM_BareParseCardUpdate(benchmark::State& state) {
  const std::string frame = Envelope("PBRoomCardUpdateNotify", CardUpdate().SerializePartialAsString());
  int64_t seen = 0;
  for (auto _ : state) {
    // Both messages are created anew in each pass, so no memory kept from an earlier parse makes
    // the baseline cheaper.
    quarn::PBMessage envelope;
    envelope.ParsePartialFromArray(frame.data(), int(frame.size()));
    quarn::PBRoomCardUpdateNotify m;
    m.ParsePartialFromString(envelope.payload());
    // Adds 8 per pass, the same sum the listener makes in BM_DispatchCardUpdate, so both sides
    // read the parsed result.
    seen += m.pos_size();
  }
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(frame.size()));
}

void BM_DispatchHeartbeatAck(benchmark::State& state) {
  Client client;
  int64_t seen = 0;
  client.socket->AddListener(Brisko::SocketSystem::Handler<quarn::PBHeartbeatACK>::FromCallable(
      [&](int, const quarn::PBHeartbeatACK* m) { seen += m != nullptr; }));
  const std::string frame = Envelope("PBHeartbeatACK", "");
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  for (auto _ : state) client.socket->OnMessage(bytes);
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations());
}

void BM_BareParseHeartbeatAck(benchmark::State& state) {
  const std::string frame = Envelope("PBHeartbeatACK", "");
  int64_t seen = 0;
  for (auto _ : state) {
    quarn::PBMessage envelope;
    envelope.ParsePartialFromArray(frame.data(), int(frame.size()));
    quarn::PBHeartbeatACK m;
    m.ParsePartialFromString(envelope.payload());
    // Reading a field of the envelope gives the loop a result that depends on the parse.
    seen += envelope.has_payload();
  }
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Benchmarks run in the order they are registered, so each dispatch result is printed right above
// its bare parse.
BENCHMARK(BM_DispatchCardUpdate);
BENCHMARK(BM_BareParseCardUpdate);
BENCHMARK(BM_DispatchHeartbeatAck);
BENCHMARK(BM_BareParseHeartbeatAck);
BENCHMARK_MAIN();
