#pragma once
// The generators' random numbers: splitmix64, tiny and the same sequence everywhere
// (unlike the standard distributions).

#include <cstdint>

namespace vek::bench {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // In [lo, hi].
  int64_t between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
  // In [0, 1000).
  int per_mille() { return static_cast<int>(next() % 1000); }

 private:
  uint64_t state_;
};

}  // namespace vek::bench
