#include "app/logic/window/performance/derivation_runs.h"

#include <algorithm>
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

namespace {
std::atomic<size_t> builds{0};

// The series part of a snapshot: what the computations read besides the rows.
state::PortfolioSnapshot series_part(const state::PortfolioSnapshot& snapshot) {
  state::PortfolioSnapshot out;
  out.base_currency = snapshot.base_currency;
  out.benchmark_symbol = snapshot.benchmark_symbol;
  out.series = snapshot.series;
  out.series_accounts = snapshot.series_accounts;
  out.benchmark_series = snapshot.benchmark_series;
  out.series_fingerprint = snapshot.series_fingerprint;
  out.outside_money = snapshot.outside_money;
  // What tells whether a scope waits for an exchange rate (window::rates_wait), and no more:
  // the values and their texts change with every quote, the series do not.
  out.totals.known = snapshot.totals.known;
  out.texts.totals_wait = snapshot.texts.totals_wait;
  for (const state::AccountSummary& a : snapshot.accounts) {
    state::AccountSummary& kept = out.accounts.emplace_back();
    kept.account_id = a.account_id;
    kept.unconverted_in = a.unconverted_in;
    kept.valued = a.valued;
  }
  return out;
}

bool same_rates_wait(const state::PortfolioSnapshot& a, const state::PortfolioSnapshot& b) {
  if (a.totals.known != b.totals.known || a.texts.totals_wait != b.texts.totals_wait ||
      a.accounts.size() != b.accounts.size())
    return false;
  return std::equal(a.accounts.begin(), a.accounts.end(), b.accounts.begin(),
                    [](const state::AccountSummary& x, const state::AccountSummary& y) {
                      return x.account_id == y.account_id && x.valued == y.valued &&
                             x.unconverted_in == y.unconverted_in;
                    });
}

void fill_from_rows(DerivationInputs& in, std::span<const state::TransactionRow> rows) {
  const core::ledger_cash::OutsideMoney& outside = state::outside_money_of(in.series);
  in.first = first_activity_dates(rows, outside);
  in.flow_rows = flow_rows(rows, outside, in.series.base_currency);
  in.built = true;
  ++builds;
}

using Deliver = std::function<void(const std::shared_ptr<const DerivationInputs>&)>;

// The newest build of the inputs, touched on the window's thread only. It holds the rows
// and the result weakly: a version no page keeps is built again when asked.
struct InputsBuild {
  std::weak_ptr<const std::vector<state::TransactionRow>> rows;
  // The series it reads, while the rows' part is built; the worker writes only that part.
  std::shared_ptr<DerivationInputs> building;
  std::weak_ptr<const DerivationInputs> made;
  std::vector<Deliver> waiting;
};
InputsBuild& newest_build() {
  static InputsBuild b;
  return b;
}

bool same_series(const state::PortfolioSnapshot& a, const state::PortfolioSnapshot& b) {
  return a.series_fingerprint == b.series_fingerprint && a.base_currency == b.base_currency &&
         a.benchmark_symbol == b.benchmark_symbol && state::same_outside_money(a, b) && same_rates_wait(a, b);
}

// Hands `deliver` the inputs of this version: at once when built, after the running build
// of it, else after a new build.
void ask_inputs(const state::PortfolioSnapshot& snapshot, const state::TransactionRows& rows,
                const Runner& run, Deliver deliver) {
  InputsBuild& b = newest_build();
  const bool same_rows = !b.rows.expired() && b.rows.lock() == rows.list();
  if (same_rows) {
    if (auto made = b.made.lock(); made && same_series(made->series, snapshot)) {
      deliver(made);
      return;
    }
    if (b.building && same_series(b.building->series, snapshot)) {
      b.waiting.push_back(std::move(deliver));
      return;
    }
  }
  auto in = std::make_shared<DerivationInputs>();
  in->series = series_part(snapshot);
  b.rows = rows.list();
  b.building = in;
  b.made.reset();
  b.waiting.clear();
  b.waiting.push_back(std::move(deliver));
  run([in, list = rows.list(), counted = std::make_shared<const InFlight>()]() mutable {
    fill_from_rows(*in, *list);
    return std::function<void()>([in = std::move(in), counted = std::move(counted)]() mutable {
      std::shared_ptr<const DerivationInputs> made = std::move(in);
      InputsBuild& b = newest_build();
      if (b.building != made) return;  // a newer version replaced it
      b.building.reset();
      b.made = made;
      std::vector<Deliver> waiting = std::exchange(b.waiting, {});
      counted.reset();
      for (const Deliver& d : waiting) d(made);
    });
  });
}
}  // namespace

DerivationInputs derivation_inputs(const state::PortfolioSnapshot& snapshot,
                                   std::span<const state::TransactionRow> rows) {
  DerivationInputs in;
  in.series = series_part(snapshot);
  fill_from_rows(in, rows);
  return in;
}

size_t derivation_inputs_builds() { return builds.load(); }

Runner at_once() {
  return [](state::OffThreadWork work) {
    if (std::function<void()> apply = work()) apply();
  };
}

void derivation_inputs_effect(const state::AppState& s, state::Signal<bool> active,
                              state::Signal<std::shared_ptr<const DerivationInputs>> out, Runner run) {
  // The newest request; older answers are dropped.
  auto asked = std::make_shared<uint64_t>(0);
  reactive::create_effect([s, active, out, asked, run = std::move(run)] {
    s.portfolio.portfolio_snapshot.track();
    s.portfolio.transaction_rows.track();
    if (!active.get() || !out.is_alive()) return;
    const uint64_t ticket = ++*asked;
    Deliver deliver = [out, asked, ticket](const std::shared_ptr<const DerivationInputs>& made) {
      if (*asked != ticket || !out.is_alive()) return;
      if (out.get_untracked() != made) out.set(made);
    };
    reactive::untrack([&] {
      s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
        s.portfolio.transaction_rows.with([&](const state::TransactionRows& rows) {
          ask_inputs(snapshot, rows, runner_of(s, run), std::move(deliver));
        });
      });
    });
  });
}

}  // namespace vek::app::performance
