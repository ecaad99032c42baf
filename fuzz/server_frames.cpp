// Arbitrary client frames from several connections into one game: nothing a client sends may crash
// the server. The input is a script of steps. Each step is a control byte, which picks the connection
// and what happens, then a 2-byte big-endian number:
//   - a frame (most control values): the number is the frame's own length prefix, exactly as a client
//     sends it, and that many envelope bytes follow (fewer when the input ends), so frames of any size
//     up to 64 KiB are reachable;
//   - a clock step: the clock moves by that many tenths of a second and the timers run;
//   - a reconnect: the connection closes and opens again (the number is not read).
// Every input starts from the same state: four logins (the fourth brings an account secret), a private
// room with a password for the first two and a match running in it.
#include <google/protobuf/stubs/logging.h>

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

// Drops every frame, but remembers the room number the prologue's room was given.
class NullTransport final : public GameTransport {
 public:
  void Send(SessionId, std::string frame) override {
    if (!watch) return;
    std::optional<Envelope> e = DecodeServerFrame(frame);
    quarn::PBCreateRoomACK ack;
    if (e && e->proto == "PBCreateRoomACK" && ack.ParsePartialFromString(e->payload)) roomId = ack.room_id();
  }
  void Close(SessionId) override {}
  bool watch = true;
  uint32_t roomId = 0;
};

constexpr SessionId kSessions = 4;

void Prologue(Game& game, NullTransport& transport) {
  for (SessionId s = 1; s <= kSessions; ++s) {
    game.OnOpen(s);
    quarn::PBLoginREQ login;
    login.set_user_name("fuzz" + std::to_string(s));
    login.set_sdk_user_name("");
    if (s == kSessions) login.set_js_code(std::string(64, 'f'));
    game.OnFrame(s, EncodeClientFrame(login, 1));
  }
  quarn::PBCreateRoomREQ create;
  create.set_password("pw");
  game.OnFrame(1, EncodeClientFrame(create, 1));
  quarn::PBJoinRoomREQ join;
  join.set_room_id(transport.roomId);
  join.set_password("pw");
  game.OnFrame(2, EncodeClientFrame(join, transport.roomId));
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(transport.roomId);
  ready.set_state(2);
  for (SessionId s : {SessionId{1}, SessionId{2}})
    game.OnFrame(s, EncodeClientFrame(ready, transport.roomId));
  transport.watch = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetLogLevel(LogLevel::kSilent);
    // Frames with text fields that are not UTF-8 are the point here; protobuf's warning for each one
    // would bury the fuzzer's own output.
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
    return true;
  }();
  (void)quiet;
  ManualClock clock;
  std::string error;
  std::unique_ptr<Store> store = Store::Open(":memory:", error);
  if (!store) return 0;
  NullTransport transport;
  GameOptions options;
  options.queueRoomSize = 3;
  Game game(options, clock, *store, transport);
  Prologue(game, transport);

  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t control = data[at];
    const size_t number = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
    const SessionId session = 1 + control % kSessions;
    switch ((control >> 2) % 8) {
      case 0:
        at += 3;
        clock.Advance(static_cast<int64_t>(number) * 100);
        game.Tick();
        continue;
      case 1:
        at += 3;
        game.OnClose(session);
        game.OnOpen(session);
        continue;
      default:
        break;
    }
    // The frame is the prefix and the envelope bytes behind it, as they came.
    const size_t take = std::min(number, size - at - 3);
    game.OnFrame(session, std::string_view(reinterpret_cast<const char*>(data + at + 1), 2 + take));
    at += 3 + take;
  }
  clock.Advance(60'000);
  game.Tick();
  return 0;
}
