/*
 * Binds the cycle's phase interface to the free functions that do the work, passing the same loop
 * and cycle through, so that what one phase writes into the cycle is there for a later one.
 */
#include "app/logic/services/background/phases.h"

#include "app/logic/services/background/benchmark.h"
#include "app/logic/services/background/fundamentals_refresh.h"
#include "app/logic/services/background/price_bars.h"
#include "app/logic/services/background/sector_profiles.h"
#include "app/logic/services/background/splits.h"

namespace vek::app::background {

namespace {
class StandardPhases final : public CyclePhases {
 public:
  void refresh_price_bars(LoopState& loop, Cycle& cycle) override {
    // The namespace qualifier matters: inside the class the bare name finds this member first, and
    // the call would recurse without end. The same holds for the other overrides.
    background::refresh_price_bars(loop, cycle);
  }
  void sync_splits(LoopState& loop, Cycle& cycle) override { background::sync_splits(loop, cycle); }
  void price_bar_summary(LoopState& loop, Cycle& cycle) override {
    background::price_bar_summary(loop, cycle);
  }
  void refresh_benchmark(LoopState& loop, Cycle& cycle) override {
    background::refresh_benchmark(loop, cycle);
  }
  void refresh_sector_profiles(LoopState& loop, Cycle& cycle) override {
    background::refresh_sector_profiles(loop, cycle);
  }
  void refresh_fundamentals(LoopState& loop, Cycle& cycle) override {
    background::refresh_fundamentals(loop, cycle);
  }
};
}  // namespace

std::shared_ptr<CyclePhases> standard_phases() { return std::make_shared<StandardPhases>(); }

}  // namespace vek::app::background
