#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BriskoServer {

// A small pseudo-random generator (SplitMix64) whose sequence depends only on its seed, never on the
// standard library or the optimiser, so a seeded match replays identically everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1) : _state(seed) {}
  // The next 64 raw bits.
  uint64_t Next();
  // A whole number in [lo, hi] (both included); lo when hi < lo.
  int32_t Range(int32_t lo, int32_t hi);
  // True with the given chance in percent.
  bool Chance(int32_t percent) { return Range(0, 99) < percent; }
  // Shuffles the values in place (Fisher-Yates).
  template <typename T>
  void Shuffle(std::vector<T>& values) {
    for (size_t i = values.size(); i > 1; --i) {
      size_t j = static_cast<size_t>(Next() % i);
      std::swap(values[i - 1], values[j]);
    }
  }
  // The state the next draws follow: Rng(State()) draws them again.
  uint64_t State() const { return _state; }
  // A new generator whose sequence is independent of this one's next draws.
  Rng Fork() { return Rng(Next() ^ 0x5DEECE66DULL); }

 private:
  uint64_t _state;
};

}  // namespace BriskoServer
