// The review rail offscreen: the ACCOUNTS section of 50 statement accounts against 100
// stored accounts built and laid out in the rail's scroll pane, its first frame and the
// longest later one; one keystroke in a new account's name field (the draft written into
// the decisions, the plan derived again, the card's texts updated); and one keystroke's
// rebuild of the stored-security search over 5,000 held positions.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/import_review/review_dialogs_view.h"
#include "app/ui/pages/import_review/review_rail_view.h"
#include "bench/app/ui/review_mount.h"

namespace {

namespace ir = vek::app::import_review;
namespace ui = vek::app::ui;
using vek::core::import::AccountChoice;
using vek::core::import::ImportPlan;

// Four rows per statement account; the even accounts match a stored one, the odd are new.
vek::app::state::StagedImport accounts_statement(size_t statement_accounts, size_t stored) {
  auto st = std::make_shared<vek::core::ParsedStatement>();
  st->format = "csv";
  ImportPlan plan;
  for (size_t i = 0; i < stored; ++i) {
    plan.known_accounts.push_back({vek::core::AccountId("acc-" + std::to_string(i)),
                                   "Account " + std::to_string(i), "Vek", "brokerage", std::nullopt,
                                   static_cast<uint8_t>(i % 7 == 0 ? 1 : 0), false});
  }
  for (size_t a = 0; a < statement_accounts; ++a) {
    const std::string key = "REF-" + std::to_string(1000 + a);
    for (int r = 0; r < 4; ++r) {
      vek::core::StatementRow row;
      row.reference = std::to_string(st->rows.size());
      row.account = key;
      row.symbol = "AAPL";
      row.kind = vek::core::TransactionKind::Buy;
      row.quantity = vek::core::dec("1");
      row.price = vek::core::dec("10");
      row.amount = vek::core::dec("10");
      row.trade_date = std::chrono::year(2025) / 1 / 2;
      st->rows.push_back(row);
    }
    const AccountChoice choice =
        a % 2 == 0 ? AccountChoice::existing(vek::core::AccountId("acc-" + std::to_string(a)))
                   : AccountChoice::create(vek::core::Account::new_imported(key, vek::core::Currency::USD));
    plan.accounts.push_back(
        {key, choice, a % 2 == 0 ? std::optional<std::string>("number") : std::nullopt, 4, 0});
  }
  plan.statement = st;
  plan.securities = {{"AAPL", std::nullopt, std::nullopt,
                      vek::core::import::SecurityChoice::existing(vek::core::SecurityId("AAPL")), 0}};
  plan.decisions.lookup_online = false;
  vek::app::state::StagedImport staged;
  staged.plan = std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions));
  return staged;
}

using Mounted = ui::bench_support::ReviewMount;

// The first frame (the section built with its first cards, laid out) is the time; the
// later frames, each building the next cards and laying the section out again, are timed
// one by one: the longest is "later_frame_ms", their mean "later_frame_mean_ms", their
// number "later_frames"; "later_frame_cpu_ms" is the most processor time the window's
// thread spent in one. The section sits in a scroll pane as in the window's rail: shown
// as a window of its own, every later card would grow the window and lay out every card
// again.
void BM_AccountsSection50Of100(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Mounted m;
  const vek::app::state::StagedImport staged = accounts_statement(50, 100);
  double longest = 0;
  double frames = 0;
  double later_total = 0;
  double longest_cpu = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto scope = m.scope.child();
    QWidget* section =
        scope.run([&] { return ui::import_review::accounts_section(m.review, staged.plan, false); });
    QScrollArea* view = ui::toolkit::transparent_scroll_area(section);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(320, 900);
    view->show();
    QApplication::processEvents();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    while (ui::import_review::account_cards_pending(section)) {
      const auto f0 = Clock::now();
      const double cpu0 = ui::bench_support::thread_cpu_ms();
      QApplication::processEvents();
      longest_cpu = std::max(longest_cpu, ui::bench_support::thread_cpu_ms() - cpu0);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
      longest = std::max(longest, ms);
      later_total += ms;
      ++frames;
    }
    benchmark::DoNotOptimize(view);
    delete view;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.counters["later_frame_ms"] = longest;
  state.counters["later_frame_cpu_ms"] = longest_cpu;
  state.counters["later_frame_mean_ms"] = frames > 0 ? later_total / frames : 0;
  state.counters["later_frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
// Ten: each iteration builds the section and its later frames, 20 times the time it reports.
BENCHMARK(BM_AccountsSection50Of100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NewAccountNameKeystroke(benchmark::State& state) {
  Mounted m;
  m.app.flows.staged_import.set(accounts_statement(50, 100));
  m.scope.run([&] { ir::install_plan_effect(m.review); });
  m.mount(m.scope.run([&] { return ui::import_review::review_rail(m.review, false); }), QSize(320, 900));
  // The cards past the first screenful come over the next frames: all of them first.
  while (ui::import_review::account_cards_pending(m.page)) QApplication::processEvents();
  auto* name = m.page->findChild<ui::components::TextInput*>(QStringLiteral("new-account-name"));
  if (!name) {
    state.SkipWithError("no new-account form");
    return;
  }
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    name->editor()->setText(longer ? QStringLiteral("Joint brokerage") : QStringLiteral("Joint brokerag"));
    QApplication::processEvents();
    benchmark::DoNotOptimize(m.app.flows.review_plan.get_untracked());
  }
}
BENCHMARK(BM_NewAccountNameKeystroke)->Unit(benchmark::kMillisecond);

void BM_StoredSecuritySearchKeystroke5k(benchmark::State& state) {
  Mounted m;
  std::vector<vek::app::state::HoldingRow> positions;
  for (int i = 0; i < 5000; ++i) {
    vek::app::state::HoldingRow r;
    r.security_id = "sec-" + std::to_string(i);
    r.ticker = "T" + std::to_string(10000 + i);
    r.name = "Generated Holdings Company " + std::to_string(i);
    r.account_id = "acc-" + std::to_string(i % 9);
    positions.push_back(std::move(r));
  }
  m.app.portfolio.holding_rows.set(positions);
  m.mount(m.scope.run(
              [&] { return ui::import_review::stored_security_dialog(m.app.portfolio, m.app.flows, "XYZ"); }),
          QSize(520, 700));
  auto* search = m.page->findChild<ui::components::TextInput*>(QStringLiteral("stored-security-search"));
  if (!search) {
    state.SkipWithError("no search field");
    return;
  }
  // A query that matches few: the whole list is walked each time.
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    search->editor()->setText(longer ? QStringLiteral("company 49") : QStringLiteral("company 4"));
    QApplication::processEvents();
    benchmark::DoNotOptimize(search);
  }
}
BENCHMARK(BM_StoredSecuritySearchKeystroke5k)->Unit(benchmark::kMillisecond);

}  // namespace
