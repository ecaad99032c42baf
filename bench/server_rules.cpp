// Cost of the rules core: dealing a pile, and playing a whole pile through the board (every pick
// computes the quarters it uncovers). Compare side by side the piles of a two-seat private room (0),
// the solo challenge (1), hell mode (2) and a full queue room of ten (3).

#include <benchmark/benchmark.h>

#include "server/core/Board.h"
#include "server/core/Deal.h"

namespace {

using namespace BriskoServer;

DealShape ShapeOf(int which) {
  DealShape shape;
  shape.cardCount = PileSize(90, 60, 2);
  if (which == 3) shape.cardCount = PileSize(90, 60, 10);
  if (which == 1) {
    shape.cardCount = 120;
    shape.maxHeld = 5;
  } else if (which == 2) {
    shape.cardCount = 120;
    shape.kindCount = 20;
    shape.maxHeld = 6;
    shape.bandSize = 8;
  }
  return shape;
}

void BM_Deal(benchmark::State& state) {
  DealShape shape = ShapeOf(static_cast<int>(state.range(0)));
  uint64_t seed = 1;
  for (auto _ : state) {
    Rng rng(seed++);
    Deal deal = DealPile(shape, rng);
    benchmark::DoNotOptimize(deal.cards.data());
  }
  state.SetItemsProcessed(state.iterations() * shape.cardCount);
}
BENCHMARK(BM_Deal)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_ClearWholePile(benchmark::State& state) {
  DealShape shape = ShapeOf(static_cast<int>(state.range(0)));
  Rng rng(7);
  Deal deal = DealPile(shape, rng);
  for (auto _ : state) {
    Board board(deal.cards);
    size_t sent = board.TakeInitialQuarters().size();
    for (int32_t index : deal.clearingOrder) sent += board.Remove(index).size();
    benchmark::DoNotOptimize(sent);
  }
  state.SetItemsProcessed(state.iterations() * shape.cardCount);
}
BENCHMARK(BM_ClearWholePile)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace

BENCHMARK_MAIN();
