/*
 * Supplies the stock set of cycle phases: a stateless object whose methods pass the loop state and
 * the cycle on to the free functions of the same names.
 */
#include "app/logic/background/phases.h"

#include "app/logic/background/price_bars.h"

namespace vek::app::background {

namespace {
namespace phases_detail {

class StandardPhases final : public CyclePhases {
 public:
  void refresh_price_bars(LoopState& loop, Cycle& cycle) override {
    // The namespace qualifier is needed: unqualified, the name would find this method first and
    // call itself without end.
    background::refresh_price_bars(loop, cycle);
  }
  void price_bar_summary(LoopState& loop, Cycle& cycle) override {
    background::price_bar_summary(loop, cycle);
  }
};

}  // namespace phases_detail
}  // namespace

std::shared_ptr<CyclePhases> standard_phases() { return std::make_shared<phases_detail::StandardPhases>(); }

}  // namespace vek::app::background
