// Loopback round trips per second: one request out, the echo back, through
//   - a bare Beast client (synchronous write then read, no queue, no thread hop),
//   - Engine::WebSocketClient (I/O thread, queue drained on this thread),
//   - SocketSystem (envelope, prefix, the frame pump of the game loop, dispatch to a listener).
// The peer echoes each frame without its 2-byte prefix, as the game server frames its answers.
// Run all of them in one process and compare. Each reports cpu_us: the process's CPU time (every
// thread: the peer's, the I/O thread's, the waiting loop's) per round trip. The peer's share is the
// same in each; the loops that drain a queue spin while they wait, the bare client blocks.
// BM_IdleFrame is one frame of the game loop with the socket and account systems booted and nothing
// arriving: what each turn of that waiting loop costs.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <memory>
#include <thread>

#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/framework/update_loop/NetworkUpdateLoop.h"
#include "client/net/SocketSystem.h"
#include "client/net/WebSocketImpl.h"
#include "engine/core/Application.h"
#include "engine/net/WebSocketClient.h"
#include "protocol.pb.h"
#include "support/net/TestWebSocketServer.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using BriskoTestSupport::TestWebSocketServer;

// CPU time of the whole process so far, in microseconds.
double ProcessCpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& t) { return 1e6 * static_cast<double>(t.tv_sec) + t.tv_usec; };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// Reports the process's CPU per iteration of the timed loop.
class CpuPerIteration {
 public:
  explicit CpuPerIteration(benchmark::State& state) : _state(state) {}
  void Start() { _start = ProcessCpuMicros(); }
  ~CpuPerIteration() {
    if (_state.iterations() > 0)
      _state.counters["cpu_us"] = (ProcessCpuMicros() - _start) / static_cast<double>(_state.iterations());
  }

 private:
  benchmark::State& _state;
  double _start = 0;
};

TestWebSocketServer::Options Echo() {
  TestWebSocketServer::Options options;
  options.echoWithoutPrefix = true;
  return options;
}

// The 22-byte heartbeat frame, the smallest request the game sends.
std::vector<uint8_t> HeartbeatFrame() {
  quarn::PBMessage envelope;
  envelope.set_proto("PBHeartbeatREQ");
  envelope.set_server_id(1);
  envelope.set_payload("");
  return Brisko::WebSocketImpl::Frame(envelope.SerializePartialAsString());
}

void BM_RoundTripBareBeast(benchmark::State& state) {
  TestWebSocketServer server(Echo());
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  websocket::stream<beast::tcp_stream> ws(io);
  beast::get_lowest_layer(ws).connect(*resolver.resolve("127.0.0.1", std::to_string(server.Port())).begin());
  ws.handshake("127.0.0.1", "/");
  ws.binary(true);
  const std::vector<uint8_t> frame = HeartbeatFrame();
  beast::flat_buffer buffer;
  CpuPerIteration cpu(state);
  cpu.Start();
  for (auto _ : state) {
    ws.write(asio::buffer(frame));
    ws.read(buffer);
    buffer.consume(buffer.size());
  }
  ws.close(websocket::close_code::normal);
  state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripWebSocketClient(benchmark::State& state) {
  TestWebSocketServer server(Echo());
  Engine::WebSocketClient client(server.Url());
  bool open = false;
  int64_t received = 0;
  client.OnOpen = [&] { open = true; };
  client.OnMessage = [&](const std::vector<uint8_t>&) { ++received; };
  client.Connect();
  while (!open) client.DispatchMessageQueue();
  const std::vector<uint8_t> frame = HeartbeatFrame();
  CpuPerIteration cpu(state);
  cpu.Start();
  for (auto _ : state) {
    const int64_t expected = received + 1;
    client.Send(frame);
    while (received < expected) client.DispatchMessageQueue();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripSocketSystem(benchmark::State& state) {
  using namespace Velmora::Core;
  TestWebSocketServer server(Echo());
  Engine::Application app(std::make_shared<Engine::SystemClock>());
  GameContext::Boot({SystemType::Of<Brisko::SocketSystem>(), SystemType::Of<Brisko::AccountSystem>()});
  Brisko::SocketSystem* socket = Brisko::SocketSystem::Instance();
  bool open = false;
  socket->TryConnect(server.Url(), [&](int code, const std::string&) { open = code == 0; });
  while (!open) app.RunFrame();
  int64_t received = 0;
  // The echo of a heartbeat request comes back as an envelope named PBHeartbeatREQ.
  socket->AddListener(Brisko::SocketSystem::Handler<quarn::PBHeartbeatREQ>::FromCallable(
      [&](int, const quarn::PBHeartbeatREQ*) { ++received; }));
  const quarn::PBHeartbeatREQ heartbeat;
  CpuPerIteration cpu(state);
  cpu.Start();
  for (auto _ : state) {
    const int64_t expected = received + 1;
    socket->Send(heartbeat, 1);
    while (received < expected) app.RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
  GameContext::Destroy();
}

void BM_IdleFrame(benchmark::State& state) {
  using namespace Velmora::Core;
  TestWebSocketServer server(Echo());
  Engine::Application app(std::make_shared<Engine::SystemClock>());
  GameContext::Boot({SystemType::Of<Brisko::SocketSystem>(), SystemType::Of<Brisko::AccountSystem>()});
  bool open = false;
  Brisko::SocketSystem::Instance()->TryConnect(server.Url(),
                                               [&](int code, const std::string&) { open = code == 0; });
  while (!open) app.RunFrame();
  for (auto _ : state) app.RunFrame();
  state.SetItemsProcessed(state.iterations());
  GameContext::Destroy();
}

}  // namespace

// BRISKO_BENCH_ITERATIONS=N runs each benchmark exactly N times (no repetitions of its own), so that
// what an outside counter saw (strace -c -f, perf stat) divides into a count per round trip.
int main(int argc, char** argv) {
  const char* fixed = std::getenv("BRISKO_BENCH_ITERATIONS");
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
    bool realTime;
  } benchmarks[] = {
      {"BM_RoundTripBareBeast", BM_RoundTripBareBeast, true},
      {"BM_RoundTripWebSocketClient", BM_RoundTripWebSocketClient, true},
      {"BM_RoundTripSocketSystem", BM_RoundTripSocketSystem, true},
      {"BM_IdleFrame", BM_IdleFrame, false},
  };
  for (const auto& b : benchmarks) {
    benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(b.name, b.run);
    if (b.realTime) registered->UseRealTime();
    if (fixed) registered->Iterations(std::atoll(fixed));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
