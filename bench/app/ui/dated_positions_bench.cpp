// The dated positions editor offscreen: 500 keyed rows (one added and one removed, the
// list reconciled and laid out), the save's check of 500 typed rows, and the positions
// drawer opened for an account with 2,000 stored rows until its history shows, and until its
// last history row is built.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/accounts/dated_positions.h"
#include "app/logic/pages/accounts/dated_positions_state.h"
#include "app/logic/support/panic_hook.h"
#include "app/ui/pages/accounts/dated_positions_view.h"
#include "app/ui/pages/accounts/positions_drawer_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/datetime.h"
#include "reactive/reactive.h"

namespace {

namespace accounts = vek::app::accounts;
using vek::data::repo::HoldingSnapshot;

// Times the dated positions editor at three depths: its keyed row list in a mounted view, its save
// check with no widgets, and the whole drawer over a filled application state. The first two share
// a builder that makes the editor's signals and must run inside a scope. The drawer benchmark
// installs a scheduler that only collects callbacks, opens the drawer by setting the edited
// account, and closes it again with the clock stopped. Views are deleted before the scope that
// holds their signals is disposed.
class HeldScheduler final : public vek::app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    held.push_back(std::move(fn));
  }
  std::vector<std::function<void()>> held;
};

accounts::SecurityMap bench_securities(size_t n) {
  accounts::SecurityMap m;
  for (size_t i = 0; i < n; ++i) {
    const std::string id = "SEC" + std::to_string(i);
    // Prices run from 10 to 99 and then repeat: security 95 costs 15. The map key is the same
    // upper-case id.
    m[id] = {id, "Security " + std::to_string(i), id, vek::core::Decimal(static_cast<int64_t>(10 + i % 90))};
  }
  return m;
}

accounts::DatedPositionsState bench_state(size_t rows, std::shared_ptr<uint64_t> counter) {
  accounts::WindowSignals w;
  w.editing_account = vek::reactive::create_signal(std::optional<std::string>("acct-b"));
  w.accounts = vek::reactive::create_signal(std::vector<vek::core::Account>());
  w.snapshots = vek::reactive::create_signal(std::vector<HoldingSnapshot>());
  w.securities = vek::reactive::create_signal(bench_securities(500));
  w.currency = vek::reactive::create_signal(vek::core::Currency::USD);
  w.notices = vek::reactive::create_signal(std::vector<vek::app::state::WriteNotice>());
  accounts::DatedPositionsState s = accounts::make_dated_positions_state(w, "2026-01-05");
  std::vector<accounts::PositionRow> list;
  for (size_t i = 0; i < rows; ++i) {
    // Rows hold text, as typed into the fields, so checking them includes parsing. Row 41 reads
    // "sec41", quantity "2", cost "$141.25". Ids count up from 1, and the shared counter lets rows
    // added later continue without reusing one.
    list.push_back({++*counter, vek::reactive::create_signal("sec" + std::to_string(i)),
                    vek::reactive::create_signal(std::to_string(1 + i % 40)),
                    vek::reactive::create_signal("$" + std::to_string(100 + i) + ".25")});
  }
  s.rows.set(std::move(list));
  return s;
}

void mount(QWidget* view, int height) {
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->resize(480, height);
  view->show();
  QApplication::processEvents();
}

void BM_DatedPositionsKeyedAddAndRemoveOf500Rows(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-positions");
  vek::app::ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto counter = std::make_shared<uint64_t>(0);
  const accounts::DatedPositionsState s = scope.run([&] { return bench_state(500, counter); });
  QWidget* view = scope.run([&] { return vek::app::ui::accounts::holding_columns_view(s); });
  // The height leaves 40 px for each of the 500 rows.
  mount(view, 20000);
  for (auto _ : state) {
    accounts::add_position_row(s.rows, *counter, scope);
    // Running the events after the addition and again after the removal gives two separate
    // updates; a single run at the end could merge them.
    QApplication::processEvents();
    // Removing one row for each one added brings the list back to 500, so later iterations do the
    // same amount of work.
    accounts::remove_position_row(s.rows, s.rows.get_untracked().front().id);
    QApplication::processEvents();
  }
  delete view;
  scope.dispose();
}
BENCHMARK(BM_DatedPositionsKeyedAddAndRemoveOf500Rows)->Unit(benchmark::kMillisecond);

void BM_DatedPositionsSaveCheckOf500Rows(benchmark::State& state) {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto counter = std::make_shared<uint64_t>(0);
  const accounts::DatedPositionsState s = scope.run([&] { return bench_state(500, counter); });
  size_t written = 0;
  // Stands where storage would be written: it only counts the rows, so the time covers the check
  // and no disk work.
  const accounts::SnapshotWriter writer = [&](const std::string&, vek::core::Date,
                                              const std::vector<HoldingSnapshot>& rows,
                                              uint64_t) { written += rows.size(); };
  for (auto _ : state) {
    // Cleared before each call, so a flag left set by the previous save does not carry over into
    // this one.
    s.saving.set(false);
    accounts::save_positions(s, writer);
  }
  benchmark::DoNotOptimize(written);
  scope.dispose();
}
BENCHMARK(BM_DatedPositionsSaveCheckOf500Rows)->Unit(benchmark::kMillisecond);

// Processor time of the calling thread in milliseconds. Time spent waiting or in other threads is
// not counted, so the difference of two readings is the work of the UI thread alone.
double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The drawer opened until every one of the 2,000 history rows is built: the whole, and
// the UI thread's processor time of its first and its longest turn of the event loop.
void drawer_open(benchmark::State& state, bool every_row) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-positions");
  vek::app::panic_hook::set_main_thread();
  vek::app::ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  auto motion = scope.run([] {
    vek::app::animation::MotionPrefs prefs;
    // Motion is turned off so that the figures do not include animation.
    prefs.enabled = false;
    return vek::reactive::create_signal(prefs);
  });
  auto held = std::make_shared<HeldScheduler>();
  // Installed before the state and the drawer are created, and removed only after the window is
  // deleted.
  vek::app::ui_context::install({motion, std::nullopt, held, nullptr});
  vek::app::state::AppState s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  vek::core::Account account;
  account.id = vek::core::AccountId("acct-b");
  account.tracking = vek::core::Tracking::Snapshot;
  s.portfolio.accounts.set({account});
  s.portfolio.portfolio_snapshot.update([](vek::app::state::PortfolioSnapshot& p) {
    const vek::core::Date start = vek::core::parse_date("2020-01-01").value();
    for (size_t i = 0; i < 2000; ++i) {
      HoldingSnapshot h;
      h.account_id = vek::core::AccountId("acct-b");
      // The remainder picks one of 20 securities and the quotient the day, which gives 100 dates
      // of 20 rows each. Row 45 is SEC5 on 2020-01-03, with quantity 4 and cost 145.
      h.security_id = vek::core::SecurityId("SEC" + std::to_string(i % 20));
      h.as_of = vek::core::Date(std::chrono::sys_days(start) + std::chrono::days(i / 20));
      h.quantity = vek::core::Decimal(static_cast<int64_t>(1 + i % 7));
      h.cost_basis = vek::core::Decimal(static_cast<int64_t>(100 + i));
      h.source = "manual";
      p.holding_snapshots.push_back(std::move(h));
    }
  });
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(1280, 820);
  const vek::app::ui::accounts::PositionsDrawer drawer =
      scope.run([&] { return vek::app::ui::accounts::positions_drawer(window, s); });
  window->show();
  QApplication::processEvents();
  double first = 0, longest = 0;
  int runs = 0, turns = 0;
  for (auto _ : state) {
    double start = thread_ms();
    s.flows.editing_account.set(std::string("acct-b"));
    // The first turn is measured from the signal change through this call, so it includes work
    // done directly by the change as well as what was posted.
    QApplication::processEvents();
    double end = thread_ms();
    first += end - start;
    double run_longest = end - start;
    turns = 1;
    // Without every_row the loop is skipped and the first turn is also the longest. Otherwise the
    // event loop turns until 2,000 rows exist, and the cap of 1,000 turns ends the wait if they
    // never arrive. The row count is taken outside the thread readings, though it still falls
    // within the benchmark's own time.
    while (every_row &&
           window->findChildren<QWidget*>(QStringLiteral("positions-history-row")).size() < 2000 &&
           turns < 1000) {
      start = thread_ms();
      QApplication::processEvents();
      end = thread_ms();
      run_longest = std::max(run_longest, end - start);
      ++turns;
    }
    longest += run_longest;
    ++runs;
    benchmark::DoNotOptimize(drawer.state.history_ready.get_untracked());
    state.PauseTiming();
    // The account is cleared so that the next iteration sets it anew and opens the drawer again.
    s.flows.editing_account.set(std::nullopt);
    QApplication::processEvents();
    for (auto& step : held->held) step();
    held->held.clear();
    // Qt does not carry out deleteLater() in a plain processEvents() call made outside a running
    // event loop, so these deletions are sent by hand. Rows left waiting could otherwise be found
    // by name and counted in the next iteration.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  // The count starts over in each iteration, so this reports the last one, while the two times
  // below are averages over all of them.
  state.counters["turns"] = turns;
  // The lower bound of 1 avoids dividing by zero when no iteration ran.
  state.counters["first_turn_ms"] = first / std::max(runs, 1);
  state.counters["longest_turn_ms"] = longest / std::max(runs, 1);
  // The order matters: the window was built on the context and the signals, and the installed
  // context holds the motion signal made in this scope, so the scope goes last.
  delete window;
  vek::app::ui_context::uninstall();
  scope.dispose();
}

void BM_PositionsDrawerOpenToHistoryWith2000Rows(benchmark::State& state) { drawer_open(state, false); }
BENCHMARK(BM_PositionsDrawerOpenToHistoryWith2000Rows)->Unit(benchmark::kMillisecond);

void BM_PositionsDrawerOpenToEveryHistoryRowOf2000(benchmark::State& state) { drawer_open(state, true); }
BENCHMARK(BM_PositionsDrawerOpenToEveryHistoryRowOf2000)->Unit(benchmark::kMillisecond);

}  // namespace
