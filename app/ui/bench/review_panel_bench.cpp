// The review's decisions panel offscreen: one scroll frame of the rows table over a staged
// statement of 20,000 transactions (the rows that enter are built, those that leave
// dropped), and the Raw file tab of a 100,000-line file built (split and first rows) and
// scrolled to its last line.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <memory>
#include <string>

#include "app/logic/state/app_state.h"
#include "app/logic/views/import_review/review_state.h"
#include "app/ui/components/table/virtual_rows.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/views/import_review/decisions_panel_view.h"
#include "app/ui/views/import_review/rows_table_view.h"
#include "reactive/reactive.h"

namespace {

namespace ir = vek::app::import_review;
namespace ui = vek::app::ui;
using vek::core::import::ImportPlan;

// A generated statement or raw text is staged in a window state, and the review's views are built
// over it and timed. Mounted carries that state for one benchmark: its constructor prepares the
// application, the state and the review, mount shows a view, and the destructor releases it all.
// The plan or the staged import is set before the view is made, so the view is built over the data
// from the start.
std::shared_ptr<const ImportPlan> staged_plan(size_t rows) {
  auto st = std::make_shared<vek::core::ParsedStatement>();
  st->format = "csv";
  const char* symbols[] = {"AAPL", "MSFT", "VTI", "BND", "NEWCO"};
  for (size_t i = 0; i < rows; ++i) {
    vek::core::StatementRow r;
    r.reference = std::to_string(i);
    r.account = "X1";
    // Symbols repeat every five rows, but only the first four get a security below. So every fifth
    // row names "NEWCO", which the plan has no entry for: 4,000 of 20,000 rows.
    r.symbol = symbols[i % 5];
    r.kind = i % 3 == 0 ? vek::core::TransactionKind::Sell : vek::core::TransactionKind::Buy;
    r.quantity = vek::core::dec("12.5");
    r.price = vek::core::dec("41.20");
    // Agrees with the two values above: 12.5 × 41.20 = 515.00.
    r.amount = vek::core::dec("515.00");
    // Days stop at 28 so that each month gives a valid date. Row 0 is 1 January 2024 and row 30 is
    // 3 July.
    r.trade_date =
        std::chrono::year(2024) / static_cast<unsigned>(1 + i % 12) / static_cast<unsigned>(1 + i % 28);
    st->rows.push_back(r);
  }
  ImportPlan plan;
  plan.statement = st;
  plan.known_accounts = {{vek::core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", "teal", 0, false}};
  plan.accounts = {
      {"X1", vek::core::import::AccountChoice::existing(vek::core::AccountId("acc-1")), std::nullopt, 0, 0}};
  for (const char* s : {"AAPL", "MSFT", "VTI", "BND"}) {
    plan.securities.push_back({s, std::string(s) + " Inc.", std::nullopt,
                               vek::core::import::SecurityChoice::existing(vek::core::SecurityId(s)), 0});
  }
  plan.decisions.lookup_online = false;
  // The plan filled in by hand is only the input; what the views get is the plan built from it and
  // its decisions, shared and read-only.
  return std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions));
}

// Owns the view from mount to the destructor. A benchmark that mounts nothing leaves page null,
// and deleting null does nothing, so the state can be used alone.
struct Mounted {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  vek::app::state::AppState app;
  ir::ImportReviewState review;
  QWidget* page = nullptr;

  Mounted() {
    ui::test_support::ensure_offscreen_application("vek-bench-review-panel");
    ui::test_support::install_default_theme();
    app = scope.run([] { return vek::app::state::AppState::create_empty(); });
    // Comes after app, which the review's signals are made from.
    review = scope.run([&] { return ir::review_state(app, ir::make_page_host_signals(app, 1440)); });
  }
  void mount(QWidget* view) {
    page = view;
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(1100, 700);
    page->show();
    QApplication::processEvents();
  }
  ~Mounted() {
    delete page;
    scope.dispose();
    // The view goes first, then its scope. Objects queued with deleteLater wait for an event loop
    // that is not running here, so their deletes are delivered by hand, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

void BM_ReviewTableScrollFrame20k(benchmark::State& state) {
  Mounted m;
  const auto plan = staged_plan(20'000);
  m.app.flows.review_plan.set(plan);
  m.mount(m.scope.run(
      [&] { return ui::import_review::rows_table(m.review, false, ir::PanelWidthMode::Wide, false); }));
  // Found by type and object name; if either differs, the benchmark reports an error rather than
  // scroll a null table.
  auto* body = m.page->findChild<ui::components::table::VirtualRows*>(QStringLiteral("table-body"));
  if (!body) {
    state.SkipWithError("no table body");
    return;
  }
  QScrollBar* bar = body->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    // A page down each frame, wrapping at the end: every frame builds a window of new rows.
    step = (step + 1) % 500;
    // Step 1 scrolls to 680, step 499 to 339,320, and step 500 is back at 0. A scroll bar holds
    // its value to its maximum, so a step moves the table only while it is taller than that. No
    // events are run, so the time is what the change does at once, without the paint.
    bar->setValue(step * 680);
    benchmark::DoNotOptimize(body->line_views());
  }
}
BENCHMARK(BM_ReviewTableScrollFrame20k)->Unit(benchmark::kMillisecond);

std::shared_ptr<const std::string> raw_text(int lines) {
  std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount\n";
  for (int i = 0; i < lines; ++i) text += "2025-02-03,Buy,AAPL,Apple Inc.,10,41.20,-412.00\n";
  return std::make_shared<const std::string>(std::move(text));
}

void BM_RawFileBuild100k(benchmark::State& state) {
  Mounted m;
  vek::app::state::StagedImport staged;
  // One row is enough for the plan, as the view timed here shows the raw text.
  staged.plan = staged_plan(1);
  staged.raw_text = raw_text(100'000);
  m.app.flows.staged_import.set(staged);
  for (auto _ : state) {
    auto scope = m.scope.child();
    QWidget* view = scope.run([&] { return ui::import_review::raw_file_view(m.review, false); });
    // Given a size but never shown, so no paint is in the time.
    view->resize(1000, 600);
    benchmark::DoNotOptimize(view);
    state.PauseTiming();
    delete view;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RawFileBuild100k)->Unit(benchmark::kMillisecond);

void BM_RawFileScrollToEnd100k(benchmark::State& state) {
  Mounted m;
  vek::app::state::StagedImport staged;
  staged.plan = staged_plan(1);
  staged.raw_text = raw_text(100'000);
  m.app.flows.staged_import.set(staged);
  m.mount(m.scope.run([&] { return ui::import_review::raw_file_view(m.review, false); }));
  bool end = false;
  for (auto _ : state) {
    end = !end;
    // The focus goes to the last line on the first pass and back to the first row on the next, so
    // each pass crosses the whole file and the result averages both directions.
    m.review.focused_line.set(end ? uint64_t{100'001} : uint64_t{2});
    benchmark::DoNotOptimize(m.page);
  }
}
BENCHMARK(BM_RawFileScrollToEnd100k)->Unit(benchmark::kMillisecond);

}  // namespace
