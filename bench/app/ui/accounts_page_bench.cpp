// The accounts page offscreen with 10 accounts (the seeded M portfolio's) and 200: building
// the page (title, actions, headings and the rows, laid out once), and rebuilding the list
// body when the accounts change, each timed on the UI thread up to the laid-out page.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/accounts/accounts_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace {

using vek::app::state::AccountListRow;

// The generation changes nothing but the last digit of the sync time; ids, names and order stay
// the same. Generations 1 and 2 give 14:01 and 14:02, while 10 gives 14:00 again, so neighbouring
// generations always differ but those ten apart are equal.
std::vector<AccountListRow> accounts(size_t n, size_t generation) {
  std::vector<AccountListRow> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    AccountListRow r;
    r.id = "acct" + std::to_string(i);
    r.type_label = i % 5 == 1 ? "Roth IRA" : "Brokerage";
    r.institution = "Broker " + std::to_string(i % 4 + 1);
    r.nickname = "Alpha Securities Roth IRA - ****" + std::to_string(1000 + i);
    r.last_synced = "2026-03-05 14:0" + std::to_string(generation % 10);
    // The two cycles are of different length so that the flags mix: among 10 accounts, rows 0, 3,
    // 6 and 9 are tracked, rows 0, 4 and 8 are linked through SnapTrade, and row 0 alone is both.
    r.tracking = i % 3 == 0;
    r.linked_via = i % 4 == 0 ? vek::core::LinkedVia::SnapTrade : vek::core::LinkedVia::Manual;
    // An untracked row keeps the default of this field.
    if (r.tracking) r.latest_snapshot = std::chrono::year{2026} / std::chrono::January / 5;
    out.push_back(std::move(r));
  }
  return out;
}

// The offscreen application (unless another benchmark of the process made it) and the theme
// every run reads.
void ensure_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-accounts-page");
  vek::app::ui::test_support::install_default_theme();
}

// Showing the window and then draining the events brings the layout inside the caller's timing.
void lay_out(QWidget* window) {
  window->show();
  QCoreApplication::processEvents();
}

// The state and its rows are made once, before the loop; each iteration pays for a new window and
// page. The page gets a child scope, so it can be disposed while the state's scope lives on.
void BM_AccountsPageBuild(benchmark::State& state) {
  ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  s.flows.account_list_rows.set(accounts(static_cast<size_t>(state.range(0)), 0));
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    const vek::reactive::Scope page = scope.child();
    QWidget* built =
        page.run([&] { return vek::app::ui::accounts::accounts_page(s.nav, s.flows, *s.shared); });
    built->setParent(window);
    built->resize(1280, 820);
    lay_out(window);
    // Deleting the window takes the page with it, since the page was parented to it. Its scope is
    // disposed after the widgets are gone.
    state.PauseTiming();
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  scope.dispose();
}
BENCHMARK(BM_AccountsPageBuild)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

// Here the page is built once, untimed, and stays mounted; an iteration measures the reaction to a
// new row list.
void BM_AccountsListRebuild(benchmark::State& state) {
  ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  s.flows.account_list_rows.set(accounts(static_cast<size_t>(state.range(0)), 0));
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  QWidget* built =
      scope.run([&] { return vek::app::ui::accounts::accounts_page(s.nav, s.flows, *s.shared); });
  built->setParent(&window);
  built->resize(1280, 820);
  lay_out(&window);
  // Generation 0 is already on the page, so the first replacement must be 1 to be a change.
  size_t generation = 1;
  for (auto _ : state) {
    // Making the strings of the next list is kept out of the timing; the list is then moved into
    // the signal.
    state.PauseTiming();
    std::vector<AccountListRow> next = accounts(static_cast<size_t>(state.range(0)), generation++);
    state.ResumeTiming();
    s.flows.account_list_rows.set(std::move(next));
    QCoreApplication::processEvents();
  }
  scope.dispose();
}
BENCHMARK(BM_AccountsListRebuild)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

// The one main of the offscreen view benchmarks.
BENCHMARK_MAIN();
