// The range calendar as frame work: opening it for the end (the month effect, the panel
// shown and both month grids rebuilt and laid out) and one step back a month (both grids
// rebuilt again), each against the 16 ms frame. The layer lives over a 1,280 × 820 window
// as it does in the application, with the M portfolio's transaction rows behind "Since
// first buy".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/chart/calendar_overlay_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace ui = vek::app::ui;
namespace cal = vek::app::chart_calendar_overlay;
using vek::app::state::CalendarTarget;
using vek::core::TimeRange;

std::vector<vek::app::state::TransactionRow> m_rows() {
  const vek::bench::Portfolio gen = vek::bench::generate(vek::bench::Size::M);
  std::vector<vek::app::state::TransactionRow> rows;
  rows.reserve(gen.transactions.size());
  for (const auto& t : gen.transactions) {
    vek::app::state::TransactionRow r;
    r.kind = t.kind;
    r.trade_date = t.trade_date;
    rows.push_back(std::move(r));
  }
  return rows;
}

struct Calendar {
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  cal::CalendarSignals signals;
  cal::VisibleMonth month;
  std::unique_ptr<QWidget> window;

  Calendar() {
    ui::test_support::ensure_offscreen_application("vek-bench-calendar");
    ui::test_support::install_default_theme();
    static const std::vector<vek::app::state::TransactionRow> rows = m_rows();
    scope.run([&] {
      signals.target = vek::reactive::create_signal(CalendarTarget::None);
      signals.range = vek::reactive::create_signal(TimeRange{TimeRange::Kind::Year1, {}, {}});
      signals.on_pick = vek::reactive::create_signal(cal::OnPick{});
      signals.transaction_rows = vek::reactive::create_signal(vek::app::state::TransactionRows(rows));
      month = vek::reactive::create_signal(std::optional<vek::core::Date>());
      window = std::make_unique<QWidget>();
      window->resize(1280, 820);
      ui::chart::install_calendar_layer(window.get(), signals, month);
    });
    window->show();
    QApplication::processEvents();
  }
  ~Calendar() {
    window.reset();
    scope.dispose();
  }
};

void calendar_open(benchmark::State& state) {
  Calendar c;
  for (auto _ : state) {
    c.signals.target.set(CalendarTarget::End);
    QApplication::processEvents();
    state.PauseTiming();
    c.signals.target.set(CalendarTarget::None);
    // Unset again, so each opening places the month as the first one does.
    c.month.set(std::nullopt);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(calendar_open)->Unit(benchmark::kMillisecond);

void calendar_month_step(benchmark::State& state) {
  Calendar c;
  c.signals.target.set(CalendarTarget::End);
  QApplication::processEvents();
  int step = -1;
  for (auto _ : state) {
    cal::step_visible_month(c.signals, c.month, step);
    QApplication::processEvents();
    step = -step;
  }
}
BENCHMARK(calendar_month_step)->Unit(benchmark::kMillisecond);

}  // namespace
