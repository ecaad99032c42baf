// Loopback round trips per second: one request out, the echo back, through
//   - a bare Beast client (synchronous write then read, no queue, no thread hop),
//   - Engine::WebSocketClient (I/O thread, queue drained on this thread),
//   - SocketSystem (envelope, prefix, the frame pump of the game loop, dispatch to a listener).
// The peer echoes each frame without its 2-byte prefix, as the game server frames its answers.
// Run all of them in one process and compare.

#include <benchmark/benchmark.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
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
  for (auto _ : state) {
    const int64_t expected = received + 1;
    socket->Send(heartbeat, 1);
    while (received < expected) app.RunFrame();
  }
  state.SetItemsProcessed(state.iterations());
  GameContext::Destroy();
}

}  // namespace

BENCHMARK(BM_RoundTripBareBeast)->UseRealTime();
BENCHMARK(BM_RoundTripWebSocketClient)->UseRealTime();
BENCHMARK(BM_RoundTripSocketSystem)->UseRealTime();
BENCHMARK_MAIN();
