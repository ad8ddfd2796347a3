// The holdings cells: building one row's cells of the default columns, and one animation
// frame of 60 rows whose six rolling columns all roll and flash at once.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/tests/holding_row_fixture.h"
#include "app/ui/pages/holdings/holdings_cells_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace {

using Column = vek::app::config::HoldingsColumn;
using vek::app::state::HoldingRow;

// Frames advance only when the benchmark says so.
class HandScheduler final : public vek::app::animation::Scheduler {
 public:
  // The callback is dropped, so no frame runs by itself; the benchmark moves the clock and calls
  // frame_tick instead.
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// The index picks the identity and the base amounts, while the factor scales the money texts
// alone. Row 3 at factor 1.1 has the price (100 + 3) * 1.1 = "$113.30" and the market value 1030 *
// 1.1 = "$1133.00"; quantity, percentage and weight do not depend on the factor. Account numbers
// repeat after six rows, so row 7 falls in "acct-1".
HoldingRow bench_row(size_t i, double factor) {
  HoldingRow r;
  r.security_id = "SYM" + std::to_string(i);
  r.account_id = "acct-" + std::to_string(i % 6);
  r.account_label = "Brokerage " + std::to_string(i % 6);
  r.ticker = r.security_id;
  r.name = "Security number " + std::to_string(i);
  auto money = [&](double v) {
    std::ostringstream out;
    out << '$' << std::fixed << std::setprecision(2) << v * factor;
    return out.str();
  };
  r.quantity = std::to_string(10 + i);
  r.price = money(100 + static_cast<double>(i));
  r.market_value = money(1000 + 10.0 * static_cast<double>(i));
  r.market_value_native = r.market_value;
  r.cost_basis = money(900 + 9.0 * static_cast<double>(i));
  r.day_change = money(5 + 0.1 * static_cast<double>(i));
  r.gain_loss = money(100 + static_cast<double>(i));
  r.gain_loss_pct = "+11.11%";
  r.weight = "1.6%";
  // This comes last because the helper takes over the finished row, with its texts already filled
  // in.
  return vek::app::testing::with_figures_from_texts(std::move(r));
}

const std::vector<Column> kDefaultColumns = {
    Column::Ticker,    Column::Name,      Column::Quantity, Column::Price,       Column::MarketValue,
    Column::CostBasis, Column::DayChange, Column::GainLoss, Column::GainLossPct, Column::Weight};
const std::vector<Column> kRolling = {Column::Quantity,  Column::Price,     Column::MarketValue,
                                      Column::CostBasis, Column::DayChange, Column::GainLoss};

// The signals start with empty caches and an empty search text. Call this inside a scope's run, as
// both benchmarks do, so that the signals belong to that scope.
vek::app::ui::holdings::HoldingsCellInputs inputs() {
  vek::app::ui::holdings::HoldingsCellInputs in;
  in.overviews = vek::reactive::create_signal(vek::app::state::OverviewCache{});
  in.growth = vek::reactive::create_signal(vek::app::holdings::GrowthMap{});
  in.symbol_tags = vek::reactive::create_signal(vek::app::state::SymbolTagMap{});
  in.tag_colors = vek::reactive::create_signal(vek::app::state::TagColorMap{});
  in.search = vek::reactive::create_signal(std::string());
  in.sparklines = vek::reactive::create_signal(vek::app::ui::holdings::SparklineCache{});
  return in;
}

// The cell makers for the default columns are prepared once; a timed pass creates one row signal
// and calls each maker on it. The makers and their inputs live in the outer scope, which stays
// until the loop has ended.
void BM_HoldingsCellsOfOneRow(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-holdings-cells");
  vek::app::ui::test_support::install_default_theme();
  auto outer = vek::reactive::Scope::root().child();
  std::vector<vek::app::ui::holdings::HoldingsCell> cells;
  outer.run([&] {
    const vek::app::ui::holdings::HoldingsCellInputs in = inputs();
    for (const auto& id : kDefaultColumns)
      cells.push_back(
          vek::app::ui::holdings::holdings_cell(vek::app::holdings::holdings_column_spec(id), in));
  });
  size_t i = 0;
  for (auto _ : state) {
    // Each pass has its own child scope, so whatever a row's cells register there is released with
    // the row and does not build up over the passes.
    auto scope = outer.child();
    std::vector<QWidget*> made;
    scope.run([&] {
      // The index moves on with each pass, so every pass builds a row with new texts.
      auto row = vek::reactive::create_signal(bench_row(i++, 1));
      for (const auto& cell : cells) made.push_back(cell(row));
    });
    // The column list is not empty, so there is a last widget to read.
    benchmark::DoNotOptimize(made.back());
    state.PauseTiming();
    // Teardown runs untimed and in a fixed order: the widgets, then the scope with the row signal
    // they were built on, then the objects still waiting for a deferred delete.
    for (QWidget* w : made) delete w;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  outer.dispose();
}
BENCHMARK(BM_HoldingsCellsOfOneRow)->Unit(benchmark::kMicrosecond);

// One frame while 60 rows × 6 columns roll and flash: the frame counter moves and every
// running text and look is computed again.
void BM_HoldingsCellsFrameOfRolls(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-holdings-cells");
  vek::app::ui::test_support::install_default_theme();
  auto clock = std::make_shared<vek::data::ManualClock>();
  auto outer = vek::reactive::Scope::root().child();
  // Both signals are created inside the scope but declared out here, because the context is
  // installed outside the lambda.
  vek::reactive::Signal<vek::app::animation::MotionPrefs> motion;
  vek::reactive::Signal<bool> hidden;
  outer.run([&] {
    motion = vek::reactive::create_signal(vek::app::animation::MotionPrefs{});
    hidden = vek::reactive::create_signal(false);
  });
  // The context is installed before the cells are built, and the loop takes its frame clock from
  // there. It is removed only after the cells and their scope are gone.
  vek::app::ui_context::install({motion, hidden, std::make_shared<HandScheduler>(), clock});
  std::vector<vek::reactive::Signal<HoldingRow>> rows;
  std::vector<QWidget*> made;
  outer.run([&] {
    const vek::app::ui::holdings::HoldingsCellInputs in = inputs();
    for (size_t r = 0; r < 60; ++r) {
      rows.push_back(vek::reactive::create_signal(bench_row(r, 1)));
      for (const auto& id : kRolling)
        made.push_back(vek::app::ui::holdings::holdings_value_cell(
            vek::app::holdings::holdings_column_spec(id), rows.back(), std::nullopt));
    }
  });
  double factor = 1;
  int64_t frames = 0;
  for (auto _ : state) {
    // Every eighth frame the rolls under way end and new ones start, so each timed frame has
    // all 360 running (eight frames of 16 ms stay inside the 200 ms roll).
    if (frames % 8 == 0) {
      state.PauseTiming();
      // The order matters: the clock jumps well past the length of a roll, the tick lets the
      // running ones finish, and only then do the new figures arrive. Setting them first would put
      // the jump inside the new rolls.
      clock->advance(std::chrono::milliseconds(2000));
      vek::app::animation::frame_tick(vek::app::ui_context::frame_clock());
      // The factor holds one of two assigned values, so the exact comparison works: 1 becomes 1.1,
      // then 1 again. Row 0's price goes from "$100.00" to "$110.00" and back.
      factor = factor == 1 ? 1.1 : 1;
      for (size_t r = 0; r < rows.size(); ++r) rows[r].set(bench_row(r, factor));
      state.ResumeTiming();
    }
    // The clock moves before the tick, so the first frame after a change sees 16 ms gone by and
    // the eighth 128 ms.
    clock->advance(std::chrono::milliseconds(16));
    vek::app::animation::frame_tick(vek::app::ui_context::frame_clock());
    ++frames;
  }
  for (QWidget* w : made) delete w;
  outer.dispose();
  vek::app::ui_context::uninstall();
}
BENCHMARK(BM_HoldingsCellsFrameOfRolls)->Unit(benchmark::kMillisecond);

}  // namespace
