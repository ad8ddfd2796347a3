#include "app/logic/window/performance/derivation_runs.h"

#include <atomic>
#include <utility>

#include "app/logic/window/performance/flows.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

namespace {
std::atomic<size_t> in_flight{0};

// Counts a run until its answer is applied or dropped: a window that closes with work out
// leaves its answers unapplied, and the count must not outlive them.
struct InFlight {
  InFlight() { ++in_flight; }
  ~InFlight() { --in_flight; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

void start(const std::shared_ptr<DerivationRuns>& runs, uint64_t ticket, state::OffThreadWork work) {
  runs->running = true;
  const Runner run = runs->run;
  run([weak = std::weak_ptr<DerivationRuns>(runs), ticket, work = std::move(work),
       counted = std::make_shared<const InFlight>()]() mutable {
    std::function<void()> publish = work();
    return std::function<void()>(
        [weak, ticket, publish = std::move(publish), counted = std::move(counted)]() mutable {
          counted.reset();
          const std::shared_ptr<DerivationRuns> held = weak.lock();
          if (!held || held->disposed) return;
          held->running = false;
          if (ticket == held->newest) {
            if (publish) publish();
          } else if (held->waiting) {
            start(held, held->newest, std::exchange(held->waiting, nullptr));
          }
        });
  });
}

Runner runner_of(const state::AppState& s, const Runner& run) {
  if (run) return run;
  const auto& slot = s.shared->callbacks.reads.run_off_thread;
  if (slot && *slot) return [slot](state::OffThreadWork work) { (*slot)(std::move(work)); };
  return [](state::OffThreadWork work) {
    if (std::function<void()> apply = work()) apply();
  };
}
}  // namespace

std::shared_ptr<DerivationRuns> scoped_derivation_runs() {
  auto runs = std::make_shared<DerivationRuns>();
  reactive::on_cleanup([runs] {
    runs->disposed = true;
    runs->waiting = nullptr;
    runs->run = nullptr;
  });
  return runs;
}

size_t derivations_in_flight() { return in_flight.load(); }

void submit_derivation(const state::AppState& s, const Runner& run,
                       const std::shared_ptr<DerivationRuns>& runs, state::OffThreadWork work) {
  const uint64_t ticket = ++runs->newest;
  runs->run = runner_of(s, run);
  if (runs->running) {
    runs->waiting = std::move(work);
    return;
  }
  reactive::untrack([&] { start(runs, ticket, std::move(work)); });
}

DerivationInputs derivation_inputs(const state::PortfolioSnapshot& snapshot,
                                   std::span<const state::TransactionRow> rows) {
  DerivationInputs in;
  in.series.base_currency = snapshot.base_currency;
  in.series.benchmark_symbol = snapshot.benchmark_symbol;
  in.series.series = snapshot.series;
  in.series.series_accounts = snapshot.series_accounts;
  in.series.benchmark_series = snapshot.benchmark_series;
  in.series.series_fingerprint = snapshot.series_fingerprint;
  in.first = first_activity_dates(rows);
  in.series.outside_money = snapshot.outside_money;
  in.flow_rows = flow_rows(rows, snapshot.outside_money);
  return in;
}

void derivation_inputs_effect(const state::AppState& s, state::Signal<bool> active,
                              state::Signal<std::shared_ptr<const DerivationInputs>> out) {
  auto stale = std::make_shared<bool>(true);
  const reactive::Trigger changed = reactive::create_trigger();
  reactive::create_effect([s, stale, changed] {
    s.portfolio.portfolio_snapshot.track();
    s.portfolio.transaction_rows.track();
    *stale = true;
    changed.notify();
  });
  reactive::create_effect([s, active, out, stale, changed] {
    changed.track();
    if (!active.get() || !*stale || !out.is_alive()) return;
    *stale = false;
    auto next = s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
      return s.portfolio.transaction_rows.with_untracked([&](const std::vector<state::TransactionRow>& rows) {
        return std::make_shared<const DerivationInputs>(derivation_inputs(snapshot, rows));
      });
    });
    out.set(std::move(next));
  });
}

}  // namespace vek::app::performance
