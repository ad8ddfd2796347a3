// The cells of a 1,000-row transactions page: the eight cells of every row with their
// style and masking bindings, half the amounts in another currency with their pill. And one
// result published to the shown page, 250 rows and a summary in two currencies: the rows
// and summary signals, the table's shown rows, the strip rebuilt and the layout done.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/transactions/cells_view.h"
#include "app/ui/pages/transactions/transactions_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace {

namespace tx = vek::app::transactions;

// Times two sides of the transactions page: making loose cell widgets for many rows, and showing a
// newly set page result. Both draw on the same row generator, whose rows differ only in what
// depends on the index. The first builds the cells in a child scope and discards them with the
// clock paused. The second alternates two prepared results through one signal of the state a shown
// page was built from, and drains the event loop after each set.
std::vector<vek::app::state::TransactionRow> rows(size_t n) {
  std::vector<vek::app::state::TransactionRow> out;
  for (size_t i = 0; i < n; ++i) {
    vek::app::state::TransactionRow r;
    r.id = "t" + std::to_string(i);
    // The moduli repeat at different lengths, so neighbouring rows differ: row 301 gets account 1,
    // kind 5, symbol SYM1 and, being odd, EUR.
    r.account_id = "acct-" + std::to_string(i % 12);
    r.account_label = "Alpha Securities Roth IRA - ****56" + std::to_string(i % 12);
    r.date_text = "Mar 07, 2024";
    r.kind = static_cast<vek::core::TransactionKind>(i % 8);
    r.kind_label = "Buy";
    r.symbol = "SYM" + std::to_string(i % 300);
    r.security_name = "Security number " + std::to_string(i % 300);
    r.quantity_text = "12.5";
    r.price_text = "$118.40";
    r.amount_text = "-$1,480.00";
    r.direction = -1;
    r.currency = i % 2 ? vek::core::Currency::EUR : vek::core::Currency::USD;
    out.push_back(std::move(r));
  }
  return out;
}

void BM_TransactionsCellsOfAPage(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-transactions-cells");
  vek::app::ui::test_support::install_default_theme();
  auto outer = vek::reactive::Scope::root().child();
  const auto s = outer.run([] { return vek::app::state::AppState::create_empty(); });
  const auto columns = tx::transaction_columns();
  const auto cells =
      vek::app::ui::transactions::transaction_cells(columns, s.portfolio, s.portfolio.accounts);
  const auto list = rows(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto scope = outer.child();
    std::vector<QWidget*> made;
    // Room for all the cells up front, 8,000 pointers for 1,000 rows of eight, so the vector never
    // reallocates between cells.
    made.reserve(list.size() * cells.size());
    scope.run([&] {
      for (const auto& r : list)
        for (const auto& cell : cells) made.push_back(cell(r));
    });
    benchmark::DoNotOptimize(made.back());
    state.PauseTiming();
    // The cells were put in no window that would delete them, so each goes by itself, before the
    // scope it was built in is disposed.
    for (QWidget* w : made) delete w;
    scope.dispose();
    // Flushed while the clock is paused, so that one iteration's deferred deletions do not fall
    // into the next one's time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  outer.dispose();
}
BENCHMARK(BM_TransactionsCellsOfAPage)->Arg(1000)->Unit(benchmark::kMillisecond);

// A page of 250 rows starting at offset first. Its summary depends on first too, so offsets 0 and
// 250 differ in buy count (5,000 and 5,250) and in the sign of the other amount.
vek::app::state::TransactionsPageResult published(uint64_t sequence, size_t first) {
  vek::app::state::TransactionsPageResult r;
  r.sequence = sequence;
  r.rows = rows(first + 250);
  // Generating from zero and cutting the front keeps the ids absolute: with first at 250, 500 rows
  // are made and t250 to t499 remain.
  r.rows.erase(r.rows.begin(), r.rows.begin() + static_cast<std::ptrdiff_t>(first));
  r.total = 12'345;
  r.offset = first;
  r.totals.count = 12'345;
  r.totals.buy_count = 5'000 + first;
  r.totals.first_date = vek::core::Date{std::chrono::year(2021), std::chrono::January, std::chrono::day(4)};
  r.totals.last_date = vek::core::Date{std::chrono::year(2024), std::chrono::March, std::chrono::day(7)};
  for (auto c : {vek::core::Currency::USD, vek::core::Currency::EUR}) {
    vek::app::state::CurrencyTotals t;
    t.currency = c;
    t.bought = vek::core::dec("120345.50");
    t.income = vek::core::dec("1834.12");
    t.fees = vek::core::dec("12");
    t.other = vek::core::dec(first ? "-500" : "2500");
    r.totals.by_currency.push_back(t);
  }
  return r;
}

void BM_TransactionsResultPublication(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-transactions-cells");
  vek::app::ui::test_support::install_default_theme();
  auto outer = vek::reactive::Scope::root().child();
  const auto s = outer.run([] { return vek::app::state::AppState::create_empty(); });
  s.nav.current_view.set(vek::app::state::View::Transactions);
  // Both results are built before the loop, so generating their rows is not timed.
  const vek::app::state::TransactionsPageResult results[] = {published(1, 0), published(2, 250)};
  s.loaded.transactions_page.set(results[0]);
  auto* window = new QWidget;
  window->resize(1280, 820);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(outer.run([&] { return vek::app::ui::transactions::transactions_page(s); }));
  window->show();
  QApplication::processEvents();
  // Result 0 is already on the page, so counting starts at 1 and each set brings the other result,
  // not the one shown.
  size_t i = 1;
  for (auto _ : state) {
    s.loaded.transactions_page.set(results[i++ % 2]);
    QApplication::processEvents();
  }
  delete window;
  outer.dispose();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_TransactionsResultPublication)->Unit(benchmark::kMillisecond);

}  // namespace
