/*
 * Builds two gallery sheets of the performance widgets: the bodies by themselves, each fed a
 * finished data struct, and the whole strip, fed signals that hold the raw rows. Both draw on one
 * set of generated rows, made on first use and then kept, while outside money and total values
 * come from the bed of the same size. Time is the rows' own `now`, not the clock. Each state is
 * built at a set width, captioned and added to a grid, which joins the page last.
 */
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/performance/widgets/bodies_view.h"
#include "app/ui/pages/performance/widgets/strip_view.h"
#include "bench/app/logic/performance_bed.h"
#include "bench/app/logic/widget_rows.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace performance_widgets_parts {

namespace widgets = app::performance::widgets;
using toolkit::Axis;
using toolkit::View;
using widgets::WidgetTimeframe;

// Generated on the first call and kept for the rest of the run, so the reference stays valid and
// both sheets show the same trades.
const app::bench::WidgetRows& seeded() {
  static const app::bench::WidgetRows rows =
      app::bench::widget_rows(vek::bench::generate(vek::bench::Size::M));
  return rows;
}

// A fixed-size card holding the view, as the strip's host area shows a body.
View* framed(QWidget* content, int width, int height) {
  View* frame = toolkit::box(Axis::Column, [width, height] {
    app::theme::StyleRecord s;
    s.set_padding(12, 10);
    s.width = app::theme::Length::px(width);
    s.height = app::theme::Length::px(height);
    return app::components::card_style(std::move(s));
  });
  frame->add(content);
  return frame;
}

// The hide-amounts flag on while `build` runs, so the masks it computes stay on.
template <class F>
QWidget* with_amounts_hidden(reactive::Signal<bool> hidden, F build) {
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // A copy rather than the pointer, because the old values must still be there after another
  // context is installed. If none was installed, a default one is put in at the end.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  masked.hide_amounts = hidden;
  app::ui_context::install(masked);
  // Lookups of the context made while `build` runs see the flag; later ones find the restored
  // context. Callers therefore also hand the signal to widgets that take one.
  QWidget* out = build();
  app::ui_context::install(saved);
  return out;
}

// What the window's widgets read beside the rows: the snapshot's money from and to elsewhere
// and its total value series, from the same seeded portfolio's return series.
core::ledger_cash::OutsideMoney outside_money() { return app::bench::bed(vek::bench::Size::M).outside_money; }
state::DatedSeries total_values() {
  const auto& series = app::bench::bed(vek::bench::Size::M).snapshot.series;
  // A snapshot without a total gives an empty series instead of failing.
  const auto total = series.find("total");
  return total == series.end() ? state::DatedSeries{} : total->second;
}

// The flows of the window's Flows widget over `timeframe`, as its memo computes them.
widgets::FlowsData flows_over(WidgetTimeframe timeframe) {
  const app::bench::WidgetRows& rows = seeded();
  const std::vector<std::string> all;
  const state::DatedSeries values = total_values();
  return {widgets::compute_flows(rows.transactions, all, timeframe, rows.now, outside_money(),
                                 core::Currency::USD, values),
          false, core::Currency::USD};
}

// Gives each strip signals of its own, so changing one state leaves its neighbours alone. A caller
// may still set or replace a signal before it builds the strip, as the empty-window and
// chart-hidden states do.
widgets::WidgetInputs inputs(uint32_t selected, widgets::WidgetTimeframes timeframes, bool hidden, bool chart,
                             double height) {
  const app::bench::WidgetRows& rows = seeded();
  widgets::WidgetInputs in;
  using reactive::create_signal;
  in.selected = create_signal(selected);
  in.timeframes = create_signal(std::move(timeframes));
  in.transactions = create_signal(state::TransactionRows(rows.transactions));
  in.holdings = create_signal(rows.holdings);
  in.selected_accounts = create_signal(std::vector<std::string>{});
  in.cache = create_signal(rows.cache);
  in.amounts_hidden = create_signal(hidden);
  in.trades_chart = create_signal(chart);
  in.base_currency = create_signal(core::Currency::USD);
  in.card_height = create_signal(height);
  in.now = [now = rows.now] { return now; };
  in.outside_money = [] { return std::make_shared<const core::ledger_cash::OutsideMoney>(outside_money()); };
  in.values = [] { return total_values(); };
  return in;
}

// Works out each gain on the same `value`: 0.4213 on 8200 gives 3454.66, and -0.3821 on 6100 gives
// -2330.81. The list keeps its order and is not sorted, so callers put the largest move first.
std::vector<widgets::Mover> movers(std::initializer_list<std::pair<const char*, double>> list, double value) {
  std::vector<widgets::Mover> out;
  for (const auto& [symbol, r] : list) out.push_back({symbol, r, r * value});
  return out;
}

}  // namespace performance_widgets_parts
}  // namespace

void performance_widget_bodies_sheet(toolkit::View& page) {
  using namespace performance_widgets_parts;
  const app::bench::WidgetRows& rows = seeded();
  const std::vector<std::string> all;
  auto* grid = flow(16, 16, app::theme::AlignItems::Start);
  const auto hidden_off = reactive::create_signal(false);

  const widgets::FlowsData flows = flows_over(WidgetTimeframe::Year1);
  grid->add(captioned(QStringLiteral("contributions: seeded M, twelve months"),
                      framed(widgets::flows_body(flows), 900, 420)));
  const widgets::FlowsData all_time = flows_over(WidgetTimeframe::Max);
  grid->add(captioned(QStringLiteral("contributions at MAX: ten years of months, the labels kept apart"),
                      framed(widgets::flows_body(all_time), 900, 420)));
  const widgets::MoversData five{
      movers({{"NVDA", 0.4213}, {"AVGO", 0.2871}, {"MSFT", 0.1544}, {"AAPL", 0.0912}, {"BRK.B", 0.004}},
             8200),
      movers({{"INTC", -0.3821}, {"PFE", -0.1933}, {"NKE", -0.1207}, {"DIS", -0.045}, {"T", -0.0021}}, 6100)};
  grid->add(captioned(QStringLiteral("movers: five and five"),
                      framed(widgets::movers_body(five, hidden_off), 900, 420)));
  const widgets::MoversData no_losers{movers({{"NVDA", 0.12}, {"AAPL", 0.05}, {"MSFT", 0.0}}, 5000), {}};
  grid->add(captioned(QStringLiteral("movers-no-losers: Worst reads a dash, the losers list is empty"),
                      framed(widgets::movers_body(no_losers, hidden_off), 900, 420)));
  widgets::DividendsResult r =
      widgets::compute_dividends(rows.transactions, all, WidgetTimeframe::Year1, rows.now);
  // Drawn twice, here at 900 wide and later at 420, so the two pictures differ by width alone.
  const widgets::DividendsData dividends{r.months, r.top_payers,       r.window_total, r.trailing_12m_total,
                                         false,    core::Currency::USD};
  grid->add(captioned(QStringLiteral("dividends: seeded M over a year, top payers"),
                      framed(widgets::dividends_body(dividends), 900, 420)));

  auto* empties = toolkit::box(Axis::Column, [] {
    app::theme::StyleRecord s;
    s.row_gap = 8;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  // Default-built data holds no months, movers or payers, which brings out each body's own
  // message. The trades message is added directly, as this sheet builds no trades body.
  empties->add(widgets::flows_body({}));
  empties->add(widgets::movers_body({}, hidden_off));
  empties->add(widgets::dividends_body({}));
  empties->add(widgets::empty_message(widgets::kNoTrades));
  grid->add(captioned(QStringLiteral("empty: each body's message"), framed(empties, 900, 420)));

  const auto hidden_on = reactive::create_signal(true);
  QWidget* masked = with_amounts_hidden(hidden_on, [&] {
    auto* both = toolkit::box(Axis::Column, [] {
      app::theme::StyleRecord s;
      s.row_gap = 12;
      s.width = app::theme::Length::percent(100);
      s.height = app::theme::Length::percent(100);
      return s;
    });
    // A copy, because `flows` is drawn again unmasked at 420 wide. The flag travels three ways
    // here: the context during the build, this field for the flows and the signal for the movers.
    widgets::FlowsData f = flows;
    f.amounts_hidden = true;
    both->add(widgets::flows_body(f));
    both->add(widgets::movers_body(five, hidden_on));
    return both;
  });
  grid->add(captioned(QStringLiteral("amounts-hidden: tiles and gains masked, the chart replaced"),
                      framed(masked, 900, 420)));
  grid->add(captioned(QStringLiteral("narrow-420: dividends, the chart narrowed beside the payers"),
                      framed(widgets::dividends_body(dividends), 420, 420)));
  grid->add(captioned(QStringLiteral("narrow-420: contributions, the tiles wrapped"),
                      framed(widgets::flows_body(flows), 420, 420)));
  page.add(grid);
}

void performance_widget_strip_sheet(toolkit::View& page) {
  using namespace performance_widgets_parts;
  auto* grid = flow(16, 16, app::theme::AlignItems::Start);
  // One timeframe per widget by position, in the numbering `inputs` takes as `selected`: 0 movers,
  // 1 contributions, 2 trades, 3 dividends.
  const widgets::WidgetTimeframes year = {"1Y", "1Y", "1Y", "1Y"};
  auto strip = [](const widgets::WidgetInputs& in, int width) {
    View* frame = toolkit::box(Axis::Column, [width] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::px(width);
      return s;
    });
    frame->add(widgets::widget_strip(in, true));
    return frame;
  };
  grid->add(captioned(QStringLiteral("movers: seeded M over a year"),
                      strip(inputs(0, year, false, false, 600), 1280)));
  grid->add(captioned(QStringLiteral("contributions"), strip(inputs(1, year, false, false, 600), 1280)));
  grid->add(captioned(QStringLiteral("trades-table"), strip(inputs(2, year, false, false, 600), 1280)));
  grid->add(captioned(QStringLiteral("trades-chart"), strip(inputs(2, year, false, true, 600), 1280)));
  grid->add(captioned(QStringLiteral("dividends"), strip(inputs(3, year, false, false, 600), 1280)));
  // Selected 1 reads the second timeframe, so "5D" applies to Contributions and the other three do
  // not matter here.
  widgets::WidgetInputs quiet = inputs(1, {"1Y", "5D", "1Y", "1Y"}, false, false, 600);
  std::vector<app::state::TransactionRow> older;
  // Thirty days before the UTC date of `now`. With `now` on 31 March the cut is 1 March: a trade
  // of 28 February stays and one of 1 March goes, since the test is strict. That leaves the
  // five-day window empty with room to spare.
  const core::Date cut{std::chrono::sys_days(core::utc_date(seeded().now)) - std::chrono::days(30)};
  for (const app::state::TransactionRow& r : seeded().transactions)
    if (r.trade_date < cut) older.push_back(r);
  quiet.transactions.set(std::move(older));
  grid->add(captioned(QStringLiteral("empty-window: Contributions over five days, none in the last month"),
                      strip(quiet, 1280)));
  const auto hidden_on = reactive::create_signal(true);
  grid->add(captioned(QStringLiteral("chart-hidden: amounts hidden on Trades' chart"),
                      with_amounts_hidden(hidden_on, [&] {
                        // The next line swaps the signal made here for the one in the installed
                        // context, so both places that carry the flag share one signal and cannot
                        // disagree.
                        widgets::WidgetInputs in = inputs(2, year, true, true, 600);
                        in.amounts_hidden = hidden_on;
                        return strip(in, 1280);
                      })));
  grid->add(
      captioned(QStringLiteral("narrow-700: Top Movers"), strip(inputs(0, year, false, false, 600), 700)));
  page.add(grid);
}

}  // namespace vek::app::ui::gallery
