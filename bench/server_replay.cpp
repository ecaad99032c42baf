// What recording costs the server: one whole queue match (a person who never picks and nine bots, to
// the empty pile) played through the game loop, without recordings (0) and with them (1), side by
// side. Counters: the frames the person received, the replay's size in bytes as stored and served,
// and the bytes of its frames before compression.

#include <benchmark/benchmark.h>

#include "protocol.pb.h"
#include "server/core/Clock.h"
#include "server/core/Game.h"
#include "server/core/RecordingStore.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace {

using namespace BriskoServer;

class CountingTransport final : public GameTransport {
 public:
  void Send(SessionId, std::string frame) override { Note(frame); }
  void SendShared(SessionId, const SharedFrame& frame) override { Note(*frame); }
  void Close(SessionId) override {}
  uint32_t uid = 0;
  uint64_t frames = 0;

 private:
  void Note(const std::string& frame) {
    ++frames;
    if (uid != 0) return;
    std::optional<Envelope> e = DecodeServerFrame(frame);
    quarn::PBLoginACK ack;
    if (e && e->proto == "PBLoginACK" && ack.ParseFromString(e->payload)) uid = ack.info().uid();
  }
};

void BM_QueueMatch(benchmark::State& state) {
  const bool record = state.range(0) != 0;
  uint64_t seed = 1;
  double replayBytes = 0, frameBytes = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ManualClock clock;
    std::string error;
    std::unique_ptr<Store> store = Store::Open(":memory:", error);
    GameOptions options;
    options.seed = seed++;
    options.idleTimeoutSec = 0;
    options.loginTimeoutSec = 0;
    options.roomNumbering = RoomNumbering::kFromSeed;
    if (record) options.recordings = RecordingStore::Open("", 20, error);
    CountingTransport transport;
    Game game(options, clock, *store, transport);
    quarn::PBLoginREQ login;
    login.set_user_name("bench");
    login.set_sdk_user_name("");
    game.OnOpen(1);
    game.OnFrame(1, EncodeClientFrame(login, 1));
    state.ResumeTiming();
    game.OnFrame(1, EncodeClientFrame(quarn::PBAddQueueREQ(), 1));
    bool formed = false;
    for (int tick = 0; tick < 20 * 60 * 12; ++tick) {
      clock.Advance(50);
      game.Tick();
      const size_t rooms = game.Stats().rooms;
      if (formed && rooms == 0) break;
      formed = formed || rooms > 0;
    }
    state.PauseTiming();
    frames += static_cast<double>(transport.frames);
    if (record) {
      for (const ReplaySummary& r : options.recordings->List(transport.uid, 1)) {
        std::optional<std::string> bytes = options.recordings->Read(r.token);
        replayBytes += bytes ? static_cast<double>(bytes->size()) : 0;
        std::optional<MatchRecording> m = bytes ? DecodeRecording(*bytes, error) : std::nullopt;
        for (const RecordedFrame& f : m ? m->seats.at(0).frames : std::vector<RecordedFrame>{})
          frameBytes += static_cast<double>(f.envelope.size()) + 8;
      }
    }
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frames"] = frames / n;
  state.counters["replay_bytes"] = replayBytes / n;
  state.counters["raw_frame_bytes"] = frameBytes / n;
}
BENCHMARK(BM_QueueMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
