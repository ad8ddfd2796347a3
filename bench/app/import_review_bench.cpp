// The import review page in the real window on the seeded M portfolio, with a generic CSV
// export of 20,000 rows staged by the import flow: the page's build when it becomes current;
// for one decision (a row excluded) the window's work when it is made and when its plan,
// rebuilt on a worker, comes back; and the time from the decision to that plan on the page.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/flows/import/import_launchers.h"
#include "app/logic/flows/import/start.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/tests/vek_harness.h"
#include "bench/support/portfolio.h"

namespace {

namespace testing = vek::app::testing;
using vek::app::state::View;

constexpr size_t kRows = 20'000;

testing::Harness& harness() {
  static std::unique_ptr<testing::Harness> h = [] {
    testing::HarnessOptions options;
    options.seed = testing::Seed::M;
    options.env = {{"VEK_LOG", "off"}};
    options.platform = [](vek::app::startup::Platform& p) { p.run_background = false; };
    auto made = std::make_unique<testing::Harness>(std::move(options));
    const testing::Ended first = made->run([](testing::Running& app) { (void)app.wait_for_startup(); });
    if (!first.clean())
      std::fprintf(stderr, "import review bench: the first start failed: %s\n", first.error.c_str());
    return made;
  }();
  return *h;
}

// The import command's work on this thread, until the review shows the staged import.
bool stage_statement(testing::Running& app) {
  // The seeded portfolio's own tickers and accounts.
  const std::string text = vek::bench::statement_export_csv(vek::bench::generate(vek::bench::Size::M), kRows);
  if (text.empty()) return false;
  const auto file = *app.context().data_dir / "export-20k.csv";
  std::ofstream(file, std::ios::binary) << text;
  vek::app::import_flow::ImportHooks hooks;
  hooks.runtime = app.context().runtime_handle;
  hooks.repo = app.context().repository;
  hooks.mailbox = app.context().window->mailbox;
  hooks.write_gate = app.context().window->write_gate;
  auto ctx = vek::app::import_flow::import_context(hooks, View::Holdings);
  if (!ctx) return false;
  vek::app::import_flow::start_import(*ctx, file);
  return app.wait_until([&] {
    const auto staged = app.state().flows.staged_import.get_untracked();
    return staged && staged->plan && staged->plan->rows.size() == kRows && app.find_text("Cancel");
  });
}

void handle_events() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Step>
void in_review(benchmark::State& state, Step&& step) {
  bool ran = false;
  const testing::Ended end = harness().run([&](testing::Running& app) {
    if (!app.wait_for_startup() || !stage_statement(app)) return;
    ran = true;
    step(app);
  });
  if (!end.clean() || !ran) state.SkipWithError("the review of the staged statement did not come up");
}

void BM_PageBuild(benchmark::State& state) {
  in_review(state, [&](testing::Running& app) {
    for (auto _ : state) {
      app.open(View::Holdings);
      handle_events();
      const auto start = std::chrono::steady_clock::now();
      app.state().nav.current_view.set(View::ImportReview);
      handle_events();
      state.SetIterationTime(ms_since(start));
    }
  });
}

// Excludes the next row.
void decide(testing::Running& app, uint64_t& row) {
  app.state().flows.decisions.update([&](vek::core::import::ImportDecisions& d) {
    d.excluded_rows.insert({vek::core::import::RowKind::Transaction, row++});
  });
}

bool plan_posted(testing::Running& app) {
  const auto& mailbox = app.context().window->mailbox;
  std::lock_guard lock(mailbox.ui->mu);
  return mailbox.ui->value.review_plan.pending();
}

// The window's work when the decision is made: the plan is asked of a worker.
void BM_DecisionFrame(benchmark::State& state) {
  in_review(state, [&](testing::Running& app) {
    uint64_t row = 0;
    for (auto _ : state) {
      // Read before the decision: a quick worker's plan may already be in after the events.
      const auto shown = app.state().flows.review_plan.get_untracked();
      const auto start = std::chrono::steady_clock::now();
      decide(app, row);
      handle_events();
      state.SetIterationTime(ms_since(start));
      if (!app.wait_until([&] { return app.state().flows.review_plan.get_untracked() != shown; })) {
        state.SkipWithError("the decision's plan never came back");
        break;
      }
    }
  });
}

// The window's work when the derived plan comes: the drain stores it and the page relabels.
void BM_DerivedPlanFrame(benchmark::State& state) {
  in_review(state, [&](testing::Running& app) {
    uint64_t row = 0;
    for (auto _ : state) {
      decide(app, row);
      // Events wait meanwhile, so the drain that takes the plan is the one timed.
      while (!plan_posted(app)) std::this_thread::yield();
      const auto start = std::chrono::steady_clock::now();
      handle_events();
      state.SetIterationTime(ms_since(start));
    }
  });
}

// From the decision to its plan on the page, the worker's rebuild included.
void BM_DecisionToShownPlan(benchmark::State& state) {
  in_review(state, [&](testing::Running& app) {
    uint64_t row = 0;
    for (auto _ : state) {
      const auto shown = app.state().flows.review_plan.get_untracked();
      const auto start = std::chrono::steady_clock::now();
      decide(app, row);
      if (!app.wait_until([&] { return app.state().flows.review_plan.get_untracked() != shown; })) {
        state.SkipWithError("the decision's plan never came back");
        break;
      }
      handle_events();
      state.SetIterationTime(ms_since(start));
    }
  });
}

// Each page build is timed after an untimed switch away that takes seconds: ten tell it.
BENCHMARK(BM_PageBuild)
    ->Name("import_review/page_build_20k_vs_M")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_DecisionFrame)
    ->Name("import_review/decision_frame_20k_vs_M")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_DerivedPlanFrame)
    ->Name("import_review/derived_plan_frame_20k_vs_M")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_DecisionToShownPlan)
    ->Name("import_review/decision_to_shown_plan_20k_vs_M")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
