#pragma once

namespace Brisko {

// Hands the framework what is the game's: its engine configuration (installed at once and again with
// every game context), its settings types, and its views and widget components. Whatever starts the game
// calls it first: main, the test programs and worlds, the benchmarks, the fuzz targets. Idempotent.
void RegisterGame();

}  // namespace Brisko
