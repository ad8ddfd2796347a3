// The review's rows table over a staged statement of 20,000 transactions after one
// exclusion: the plan derived again (on a worker for a statement this size) and the table's
// rows derived from it (on the window's thread); the display list sorted by status; and the
// split of a 100,000-line raw file into its numbered lines.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/pages/import_review/decisions_panel.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/logic/pages/import_review/rows_table.h"

namespace {

namespace ir = vek::app::import_review;
namespace table = vek::app::components::table;
using vek::core::import::ImportPlan;

// Times the steps that follow one changed decision in an import review, each by itself. The staged
// plan feeds a second build with one row excluded, that plan feeds the review rows, and the rows
// feed the sorted display list. Each benchmark runs the earlier steps before its loop, so just its
// own step is timed. The raw text split stands apart and needs no plan.
ImportPlan staged_plan(size_t rows) {
  auto st = std::make_shared<vek::core::ParsedStatement>();
  st->format = "csv";
  const char* symbols[] = {"AAPL", "MSFT", "VTI", "BND", "NEWCO"};
  for (size_t i = 0; i < rows; ++i) {
    vek::core::StatementRow r;
    r.reference = std::to_string(i);
    // Rows 0, 7, 14 and so on, 2,858 of 20,000, name an account for which the plan below holds no
    // choice; the rest name "X1", which is matched to a known account.
    r.account = i % 7 == 0 ? "IRA-2" : "X1";
    r.symbol = symbols[i % 5];
    r.kind = i % 3 == 0 ? vek::core::TransactionKind::Sell : vek::core::TransactionKind::Buy;
    r.quantity = vek::core::dec("12.500");
    r.price = vek::core::dec("41.20");
    // Agrees with the other two figures: 12.5 times 41.20 is 515.00.
    r.amount = vek::core::dec("515.00");
    // Days stop at 28, so the date is valid in every month. Row 30 gets 2020-07-03.
    r.trade_date = std::chrono::year(2020 + static_cast<int>(i % 5)) / static_cast<unsigned>(1 + i % 12) /
                   static_cast<unsigned>(1 + i % 28);
    st->rows.push_back(r);
  }
  ImportPlan plan;
  plan.statement = st;
  plan.known_accounts = {{vek::core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", "teal", 0, false}};
  plan.accounts = {
      {"X1", vek::core::import::AccountChoice::existing(vek::core::AccountId("acc-1")), std::nullopt, 0, 0}};
  // "NEWCO" is left out, so a fifth of the rows, 4,000 of 20,000, have a symbol without a security
  // choice.
  for (const char* s : {"AAPL", "MSFT", "VTI", "BND"}) {
    plan.securities.push_back({s, std::string(s) + " Inc.", std::nullopt,
                               vek::core::import::SecurityChoice::existing(vek::core::SecurityId(s)), 0});
  }
  // Set before the build, which receives these decisions as its second argument.
  plan.decisions.lookup_online = false;
  return ImportPlan::build(plan, plan.decisions);
}

// Works on a copy, so the staged plan keeps its own decisions and can serve as the base of the
// next build. Row 17 is a plain case, a buy of VTI in "X1", with both its account and its security
// already chosen.
vek::core::import::ImportDecisions one_exclusion(const ImportPlan& plan) {
  vek::core::import::ImportDecisions d = plan.decisions;
  d.excluded_rows.insert({vek::core::import::RowKind::Transaction, 17});
  return d;
}

void BM_ReviewPlanAfterOneDecision20k(benchmark::State& state) {
  const ImportPlan staged = staged_plan(20'000);
  const auto decisions = one_exclusion(staged);
  // Every iteration starts again from the same staged plan and not from the last result, so the
  // exclusions do not pile up.
  for (auto _ : state) benchmark::DoNotOptimize(ImportPlan::build(staged, decisions));
}
BENCHMARK(BM_ReviewPlanAfterOneDecision20k)->Unit(benchmark::kMillisecond);

void BM_ReviewRowsAfterOneDecision20k(benchmark::State& state) {
  const ImportPlan staged = staged_plan(20'000);
  // Built outside the loop, which leaves just the derivation of the rows in the measured time.
  const ImportPlan derived = ImportPlan::build(staged, one_exclusion(staged));
  for (auto _ : state) benchmark::DoNotOptimize(ir::review_rows(&derived, false));
}
BENCHMARK(BM_ReviewRowsAfterOneDecision20k)->Unit(benchmark::kMillisecond);

void BM_ReviewDisplayListByStatus20k(benchmark::State& state) {
  const ImportPlan staged = staged_plan(20'000);
  const ImportPlan derived = ImportPlan::build(staged, one_exclusion(staged));
  // Rows and columns are made once; the loop passes the same unsorted rows each time, so no run
  // gains from an earlier sort.
  const std::vector<ir::ReviewRow> rows = ir::review_rows(&derived, false);
  const auto columns = ir::review_columns(ir::PanelWidthMode::Wide);
  for (auto _ : state) {
    benchmark::DoNotOptimize(table::build_display_rows(rows, columns, table::DisplayInputs<ir::ReviewRow>{},
                                                       false, table::TableSort{0, false}));
  }
}
BENCHMARK(BM_ReviewDisplayListByStatus20k)->Unit(benchmark::kMillisecond);

void BM_RawTextSplit100k(benchmark::State& state) {
  std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount\r\n";
  // With the heading this makes 100,001 lines, each ended by CR LF, the last one too. A data line
  // is 49 bytes, so the text is about 4.9 MB.
  for (int i = 0; i < 100'000; ++i) text += "2025-02-03,Buy,AAPL,Apple Inc.,10,41.20,-412.00\r\n";
  // The text is moved into one shared string, so a call hands over a pointer and not a copy of the
  // megabytes.
  const auto shared = std::make_shared<const std::string>(std::move(text));
  for (auto _ : state) benchmark::DoNotOptimize(ir::split_raw_text(shared));
}
BENCHMARK(BM_RawTextSplit100k)->Unit(benchmark::kMillisecond);

}  // namespace
