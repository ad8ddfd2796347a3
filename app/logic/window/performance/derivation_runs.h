#pragma once
// Performance computations off the window's thread, as the Performance page and the
// Overview's widgets run them: the portfolio's inputs copied once per change, and the runs
// that keep one computation of a derivation going at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::performance {

// What the computations read of the portfolio, copied once per change so that a worker
// may read it while the window goes on: the snapshot's series alone, each account's first
// activity date, and the rows the window's flows read (`flow_rows`).
struct DerivationInputs {
  state::PortfolioSnapshot series;
  FirstActivityDates first;
  std::vector<FlowRow> flow_rows;
  bool built = false;  // false for the empty stand-in a page holds until the first build lands
};
DerivationInputs derivation_inputs(const state::PortfolioSnapshot& snapshot,
                                   std::span<const state::TransactionRow> rows);

// Runs a computation: its work off the window's thread, then its answer on it.
using Runner = std::function<void(state::OffThreadWork)>;

// Kept in `out` while the page shows, built again after the series (their stamp), the
// outside money or the transactions changed; a hidden page builds nothing, and showing it
// again builds only after a change. Every page reads the one build of a version: a page
// that shows after another built them takes theirs at once, one asking while a build runs
// waits for it. The build runs on `run` (empty: the window's workers once main installed
// them, else at once on this thread); `out` keeps its value until the answer comes.
void derivation_inputs_effect(const state::AppState& s, state::Signal<bool> active,
                              state::Signal<std::shared_ptr<const DerivationInputs>> out, Runner run = {});
// How many builds of the inputs ran, over every page and window.
size_t derivation_inputs_builds();
// A runner that runs the work at once on this thread.
Runner at_once();

// One derivation's runs, touched on the window's thread only, dropped with the scope that
// made them: one computation runs at a time, the newest request made meanwhile waits for
// it, and an answer to a request that a newer one replaced is dropped. `newest` numbers the
// requests. The work and its answer hold the runs weakly: an answer left in the mailbox
// must not keep them (and with them the mailbox) alive.
struct DerivationRuns {
  uint64_t newest = 0;
  bool running = false;
  bool disposed = false;  // the derivation's scope went away: answers are dropped
  state::OffThreadWork waiting;
  Runner run;
};
std::shared_ptr<DerivationRuns> scoped_derivation_runs();
// Computations handed off whose answers have not come back yet, over every derivation (the
// gallery waits for none before a picture).
size_t derivations_in_flight();
// Hands the work to `run`, or when that is empty to the window's workers once main
// installed them, else runs it at once on this thread; its answer is applied on the
// window's thread unless a newer request came meanwhile.
void submit_derivation(const state::AppState& s, const Runner& run,
                       const std::shared_ptr<DerivationRuns>& runs, state::OffThreadWork work);

}  // namespace vek::app::performance
