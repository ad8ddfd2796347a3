#pragma once
// Counting what re-runs: the effect runs under one scope while a counter lives, for the tests
// and benchmarks that check what an action re-runs.

#include <cstdint>

#include "reactive/reactive.h"

namespace vek::reactive {

namespace detail {
// Adds one to `*runs` for each run of an effect that lives under the scope, until
// stop_counting with the same counter.
void count_runs_below(NodeId scope, uint64_t* runs);
void stop_counting(uint64_t* runs);
}  // namespace detail

// Effects made inside other effects' runs count as under the scope of those effects.
class EffectRunCount {
 public:
  explicit EffectRunCount(const Scope& within) {
    detail::count_runs_below(within.run([] { return detail::current_scope(); }), &runs_);
  }
  ~EffectRunCount() { detail::stop_counting(&runs_); }
  EffectRunCount(const EffectRunCount&) = delete;
  EffectRunCount& operator=(const EffectRunCount&) = delete;
  uint64_t runs() const { return runs_; }

 private:
  uint64_t runs_ = 0;
};

}  // namespace vek::reactive
