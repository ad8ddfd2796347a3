// The review's decisions panel offscreen: one scroll frame of the rows table over a staged
// statement of 20,000 transactions (the rows that enter are built, those that leave
// dropped), the Raw file tab of a 100,000-line file built (split and first rows) and
// scrolled to its last line, and the page's work when a re-read of 20,000 rows replaces the
// staged import.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/pages/import_review/decisions_panel_view.h"
#include "app/ui/pages/import_review/import_review_page_view.h"
#include "app/ui/pages/import_review/rows_table_view.h"
#include "bench/app/ui/review_mount.h"

namespace {

namespace ir = vek::app::import_review;
namespace ui = vek::app::ui;
using Mounted = ui::bench_support::ReviewMount;
using ui::bench_support::review_statement_plan;

void BM_ReviewTableScrollFrame20k(benchmark::State& state) {
  Mounted m;
  const auto plan = review_statement_plan(20'000);
  m.app.flows.review_plan.set(plan);
  m.mount(m.scope.run([&] {
    return ui::import_review::rows_table(m.review, false, ir::PanelWidthMode::Wide, false);
  }),
          QSize(1100, 700));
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
  staged.plan = review_statement_plan(1);
  staged.raw_text = raw_text(100'000);
  m.app.flows.staged_import.set(staged);
  for (auto _ : state) {
    auto scope = m.scope.child();
    QWidget* view = scope.run([&] { return ui::import_review::raw_file_view(m.review, false); });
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
  staged.plan = review_statement_plan(1);
  staged.raw_text = raw_text(100'000);
  m.app.flows.staged_import.set(staged);
  m.mount(m.scope.run([&] { return ui::import_review::raw_file_view(m.review, false); }), QSize(1100, 700));
  bool end = false;
  for (auto _ : state) {
    end = !end;
    m.review.focused_line.set(end ? uint64_t{100'001} : uint64_t{2});
    benchmark::DoNotOptimize(m.page);
  }
}
BENCHMARK(BM_RawFileScrollToEnd100k)->Unit(benchmark::kMillisecond);

// What the window does when the re-read of a mapped 20,000-row file arrives: the replacement
// staged (the rail leaves, its plan asked of the worker), the derived plan delivered as the
// mailbox does (the rail, the FILE, SECURITIES and SKIPPED sections built again, the rows
// table's rows asked of a worker), then the rows delivered and swapped into the table. The
// plan's derivation and the rows' build run on workers and are not timed here; the counter
// `largest_frame_ms` is the longest of the three frames, `largest_frame_cpu_ms` the most
// processor time the window's thread spent in one.
void BM_ReviewReplacementArrives20k(benchmark::State& state) {
  Mounted m;
  m.app.shared->callbacks.import.derive_review_plan = std::make_shared<const std::function<void(
      uint64_t, const vek::app::state::StagedImport&, const vek::core::import::ImportDecisions&)>>(
      [](uint64_t, const vek::app::state::StagedImport&, const vek::core::import::ImportDecisions&) {});
  auto queued = std::make_shared<std::vector<vek::app::state::OffThreadWork>>();
  m.app.shared->callbacks.reads.run_off_thread =
      std::make_shared<const std::function<void(vek::app::state::OffThreadWork)>>(
          [queued](vek::app::state::OffThreadWork work) { queued->push_back(std::move(work)); });
  // The workers' part, untimed: their answers, as the mailbox hands them back.
  auto answers = [&] {
    std::vector<std::function<void()>> out;
    for (auto& work : std::exchange(*queued, {}))
      if (std::function<void()> apply = work()) out.push_back(std::move(apply));
    return out;
  };
  std::shared_ptr<const vek::core::import::ImportPlan> staged[2] = {review_statement_plan(20'000, "a"),
                                                                    review_statement_plan(20'000, "b")};
  std::shared_ptr<const vek::core::import::ImportPlan> derived[2];
  for (int i = 0; i < 2; ++i)
    derived[i] = std::make_shared<const vek::core::import::ImportPlan>(
        vek::core::import::ImportPlan::build(*staged[i], {}));
  const auto raw = std::make_shared<const std::string>("Date,Action,Simbolo,Cantidad,Precio,Amount\n");
  auto replacement = [&](int i) {
    vek::app::state::StagedImport s;
    s.plan = staged[i];
    s.raw_text = raw;
    s.file_size = 1'200'000;
    return s;
  };
  m.app.flows.staged_import.set(replacement(0));
  m.app.nav.current_view.set(vek::app::state::View::ImportReview);
  m.mount(m.scope.run([&] { return ui::import_review::import_review_page(m.app); }), QSize(1060, 760));
  m.app.flows.review_plan.set(derived[0]);
  QApplication::processEvents();
  for (auto& apply : answers()) apply();
  QApplication::processEvents();
  int next = 0;
  double largest = 0;
  double largest_cpu = 0;
  const auto frame = [&largest, &largest_cpu](const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ui::bench_support::thread_cpu_ms();
    work();
    QApplication::processEvents();
    largest_cpu = std::max(largest_cpu, ui::bench_support::thread_cpu_ms() - cpu_start);
    largest = std::max(
        largest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  for (auto _ : state) {
    next = 1 - next;
    frame([&] { m.app.flows.staged_import.set(replacement(next)); });
    frame([&] { m.app.flows.review_plan.set(derived[next]); });
    state.PauseTiming();
    std::vector<std::function<void()>> rows = answers();
    state.ResumeTiming();
    frame([&] {
      for (auto& apply : rows) apply();
    });
    benchmark::DoNotOptimize(m.page);
  }
  state.counters["largest_frame_ms"] = largest;
  state.counters["largest_frame_cpu_ms"] = largest_cpu;
}
BENCHMARK(BM_ReviewReplacementArrives20k)->Unit(benchmark::kMillisecond);

}  // namespace
