// Cost of one update stage run and of one frame-event raise, with an allocation counter: the
// global operator new of this program counts, and each benchmark reports allocations per run.
// GCC 12 flags free() in a replaced operator delete as mismatched; the pair here is consistent.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "client/framework/update_loop/NetworkUpdateLoop.h"
#include "engine/core/Event.h"

namespace {
// Atomic because operator new can be called from several threads at once. Relaxed order is enough,
// as the number guards no other data.
std::atomic<long> g_allocations{0};
}

// The default operator new[] forwards here, so array allocations are counted as well.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like running out of memory, so a request for 0
  // bytes asks for 1.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace Velmora::Core;

struct Member final : INetworkUpdateSystem {
  long calls = 0;
  void NetworkUpdate(NetworkUpdateStage) override { benchmark::DoNotOptimize(++calls); }
};

void BM_RunUpdateStage(benchmark::State& state) {
  std::vector<std::unique_ptr<Member>> members;
  // The loop is given raw pointers. Each member has its own heap block, so its address holds while
  // the vector grows.
  for (int i = 0; i < state.range(0); ++i) {
    members.push_back(std::make_unique<Member>());
    NetworkUpdateLoop::RegisterNetworkUpdate(members.back().get(), NetworkUpdateStage::Update);
  }
  // Read after registration, so the allocations of the setup stay out of the figure.
  const long before = g_allocations.load();
  for (auto _ : state) NetworkUpdateLoop::RunNetworkUpdateStage(NetworkUpdateStage::Update);
  // Two allocations in every run give 2, while a single one across 1,000 runs gives 0.001.
  state.counters["allocs_per_run"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
  // The registrations are made through static calls and are not tied to this function, so they
  // must go before the members are freed.
  for (auto& m : members) NetworkUpdateLoop::UnregisterNetworkUpdate(m.get(), NetworkUpdateStage::Update);
}
BENCHMARK(BM_RunUpdateStage)->Arg(1)->Arg(1025);

struct Handler {
  long calls = 0;
  void OnEvent() { benchmark::DoNotOptimize(++calls); }
};

void BM_RaiseFrameEvent(benchmark::State& state) {
  // Sized once and not grown afterwards, because the event's delegates hold the address of each
  // element.
  std::vector<Handler> handlers(static_cast<size_t>(state.range(0)));
  Engine::Event<> event;
  for (auto& h : handlers) event.Add(Engine::Delegate<void()>::Bind(&h, &Handler::OnEvent));
  const long before = g_allocations.load();
  for (auto _ : state) event.Raise();
  state.counters["allocs_per_run"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
}
// The difference between the two times, divided by 99, gives the cost of one more handler.
BENCHMARK(BM_RaiseFrameEvent)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
