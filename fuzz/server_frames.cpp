// Arbitrary client frames from several connections into one game: nothing a client sends may crash
// the server. The input is read as a script of steps: a control byte picks the connection and what
// happens (a frame, a clock step with the timers, a reconnect), then a length and the frame bytes.
// Every input starts with the same logins and a private room, so frames can reach real rooms.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "protocol.pb.h"
#include "server/core/Clock.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace {

using namespace BriskoServer;

class NullTransport final : public GameTransport {
 public:
  void Send(SessionId, std::string) override {}
  void Close(SessionId) override {}
};

constexpr SessionId kSessions = 4;

void Prologue(Game& game) {
  for (SessionId s = 1; s <= kSessions; ++s) {
    game.OnOpen(s);
    quarn::PBLoginREQ login;
    login.set_user_name("fuzz" + std::to_string(s));
    login.set_sdk_user_name("");
    game.OnFrame(s, EncodeClientFrame(login, 1));
  }
  quarn::PBCreateRoomREQ create;
  game.OnFrame(1, EncodeClientFrame(create, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetLogLevel(LogLevel::kSilent);
  ManualClock clock;
  std::string error;
  std::unique_ptr<Store> store = Store::Open(":memory:", error);
  if (!store) return 0;
  NullTransport transport;
  GameOptions options;
  options.queueRoomSize = 3;
  Game game(options, clock, *store, transport);
  Prologue(game);

  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t control = data[at];
    const size_t length = data[at + 1];
    at += 2;
    const SessionId session = 1 + control % kSessions;
    switch ((control >> 2) % 8) {
      case 0:
        clock.Advance(static_cast<int64_t>(length) * 100);
        game.Tick();
        continue;
      case 1:
        game.OnClose(session);
        game.OnOpen(session);
        continue;
      default:
        break;
    }
    const size_t take = std::min(length, size - at);
    game.OnFrame(session, std::string_view(reinterpret_cast<const char*>(data + at), take));
    at += take;
  }
  clock.Advance(60'000);
  game.Tick();
  return 0;
}
