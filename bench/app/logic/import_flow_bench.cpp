// The import command from the chosen file to the staged import in the mailbox, for a
// generic CSV export of 20,000 rows against the M portfolio (10 accounts, 200 securities,
// 20,000 stored transactions): the whole start, and its read (decode, fingerprint, parse,
// remembered-map lookup) and plan (account and security matching, stored signatures) on
// their own, the staging (the review decision and the mailbox write), and the re-read that
// "Apply mapping" starts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/flows/import/read.h"
#include "app/logic/flows/import/remap.h"
#include "app/logic/flows/import/start.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "data/import_commit/prepare.h"
#include "log/log.h"

namespace {

namespace import_flow = vek::app::import_flow;

constexpr size_t kRows = 20'000;

void must(bool ok, const std::string& what) {
  if (ok) return;
  std::cerr << what << "\n";
  std::abort();
}

struct Bed {
  std::unique_ptr<vek::bench::TempDatabase> db;
  std::filesystem::path file;
};

Bed& bed() {
  static Bed b = [] {
    vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
    Bed out;
    out.db = std::move(vek::bench::TempDatabase::open()).value();
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::M);
    must(vek::bench::write_portfolio(out.db->repo(), p).ok(), "could not write the M portfolio");
    out.file = out.db->folder() / "export.csv";
    std::ofstream(out.file, std::ios::binary) << vek::bench::statement_export_csv(p, kRows);
    return out;
  }();
  return b;
}

import_flow::ImportContext context() {
  import_flow::ImportContext ctx;
  ctx.repo =
      std::shared_ptr<vek::data::SqliteRepository>(&bed().db->repo(), [](vek::data::SqliteRepository*) {});
  ctx.write_gate = std::make_shared<vek::app::services::WriteGate>();
  ctx.load_config = [] { return vek::core::config::LayeredConfig{}; };
  return ctx;
}

void BM_ChosenFileToStagedImport(benchmark::State& state) {
  bed();
  for (auto _ : state) {
    const import_flow::ImportContext ctx = context();
    import_flow::start_import(ctx, bed().file);
    std::lock_guard lock(ctx.mailbox.ui->mu);
    must(ctx.mailbox.ui->value.staged_import.pending(), "nothing was staged");
  }
}

void BM_Read(benchmark::State& state) {
  bed();
  for (auto _ : state) {
    auto read = import_flow::read_statement(bed().db->repo(), vek::core::Currency::USD, bed().file);
    must(read.ok() && read->statement.rows.size() == kRows, "the read lost rows");
    benchmark::DoNotOptimize(read);
  }
}

void BM_Plan(benchmark::State& state) {
  bed();
  auto read = import_flow::read_statement(bed().db->repo(), vek::core::Currency::USD, bed().file);
  must(read.ok(), "the read failed");
  auto statement = std::make_shared<const vek::core::ParsedStatement>(std::move(read->statement));
  for (auto _ : state) {
    auto plan = vek::data::import_commit::prepare_plan(statement, bed().db->repo(), nullptr, false);
    must(plan.ok(), "planning failed");
    benchmark::DoNotOptimize(plan);
  }
}

// The staging alone: the review decision over the plan, the record and the mailbox write
// (the plan is copied outside the timing, as the start moves it).
void BM_Stage(benchmark::State& state) {
  bed();
  auto read = import_flow::read_statement(bed().db->repo(), vek::core::Currency::USD, bed().file);
  must(read.ok(), "the read failed");
  auto statement = std::make_shared<const vek::core::ParsedStatement>(std::move(read->statement));
  auto plan = vek::data::import_commit::prepare_plan(statement, bed().db->repo(), nullptr, false);
  must(plan.ok(), "planning failed");
  for (auto _ : state) {
    state.PauseTiming();
    vek::core::import::ImportPlan copy = *plan;
    const import_flow::ImportContext ctx = context();
    state.ResumeTiming();
    const bool skip = import_flow::skips_review(true, *statement, copy);
    vek::app::state::StagedImport staged{
        std::make_shared<const vek::core::import::ImportPlan>(std::move(copy)),
        import_flow::local_now(ctx.clock_ref()), read->raw_text, read->file_size, std::nullopt};
    ctx.mailbox.write([&](vek::app::window::UiMailbox& m) { m.staged_import.put(std::move(staged)); });
    benchmark::DoNotOptimize(skip);
    state.PauseTiming();
    ctx.mailbox.ui->value.staged_import.take();  // the plan is freed outside the timing
    state.ResumeTiming();
  }
}

// The review's derived plan after one decision: the staged plan rebuilt with a row excluded.
void BM_Rebuild(benchmark::State& state) {
  bed();
  auto read = import_flow::read_statement(bed().db->repo(), vek::core::Currency::USD, bed().file);
  must(read.ok(), "the read failed");
  auto plan = vek::data::import_commit::prepare_plan(
      std::make_shared<const vek::core::ParsedStatement>(std::move(read->statement)), bed().db->repo(),
      nullptr, false);
  must(plan.ok(), "planning failed");
  vek::core::import::ImportDecisions decisions = plan->decisions;
  uint64_t row = 0;
  for (auto _ : state) {
    decisions.excluded_rows.insert({vek::core::import::RowKind::Transaction, row++});
    auto rebuilt = vek::core::import::ImportPlan::build(*plan, decisions);
    benchmark::DoNotOptimize(rebuilt);
  }
}

// "Apply mapping" on the staged 20,000-row export, as the request's own thread runs it: the
// kept text read again under the map the user chose (its headers named as the file writes
// them), planned afresh against the portfolio and answered into the mailbox; the map is not
// remembered, so each run reads alike.
void BM_ApplyColumnMap(benchmark::State& state) {
  bed();
  auto read = import_flow::read_statement(bed().db->repo(), vek::core::Currency::USD, bed().file);
  must(read.ok(), "the read failed");
  auto plan = vek::data::import_commit::prepare_plan(
      std::make_shared<const vek::core::ParsedStatement>(std::move(read->statement)), bed().db->repo(),
      nullptr, false);
  must(plan.ok(), "planning failed");
  vek::core::CsvColumnMap map;
  map.date = "Date";
  map.kind = "Action";
  map.ticker = "Symbol";
  map.quantity = "Quantity";
  map.price = "Price";
  map.amount = "Amount";
  map.account = "Account";
  vek::app::state::ColumnMapRequest request;
  request.column_map = map;
  request.plan = std::make_shared<const vek::core::import::ImportPlan>(std::move(plan).value());
  request.raw_text = read->raw_text;
  request.look_up_online = false;
  for (auto _ : state) {
    const import_flow::ImportContext ctx = context();
    import_flow::apply_column_map(ctx, request);
    std::lock_guard lock(ctx.mailbox.ui->mu);
    auto update = ctx.mailbox.ui->value.review_update.take();
    must(update && std::holds_alternative<vek::app::state::StagedImport>(*update) &&
             std::get<vek::app::state::StagedImport>(*update).plan->statement->rows.size() == kRows,
         "the re-read lost rows");
  }
}

}  // namespace

BENCHMARK(BM_ApplyColumnMap)
    ->Name("import_flow/apply_column_map_20k_vs_M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_Rebuild)
    ->Name("import_flow/rebuild_20k_vs_M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_ChosenFileToStagedImport)
    ->Name("import_flow/chosen_to_staged_20k_vs_M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_Read)->Name("import_flow/read_20k")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Plan)
    ->Name("import_flow/plan_20k_vs_M")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_Stage)
    ->Name("import_flow/stage_20k")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(20);
