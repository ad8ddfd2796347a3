/*
 * Assembles the financials module in nested reactive layers so that each change rebuilds as little
 * as possible. module_body keeps a memo of the snapshot and rebuilds the whole body when the
 * figures differ; inside it, a second dyn_child follows only the table flag and swaps the
 * statements table for the chart; under the chart, the year-over-year strip follows its own width.
 * Input runs the other way: the chips write ctx.metrics and the header's switch writes the table
 * flag, and neither touches the body's views directly. The body takes the selected metrics from
 * the snapshot, not from the signal.
 */
#include "app/ui/pages/security/research/financials_view.h"

#include <QSizePolicy>
#include <utility>

#include "app/logic/kit/security/styles.h"
#include "app/logic/pages/security/research/financials_growth.h"
#include "app/logic/pages/security/research/financials_styles.h"
#include "app/ui/kit/charts/column_chart_view.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/research_bar_view.h"
#include "app/ui/pages/security/shared_widgets_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security::financials {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// The chart is moved into a widget made with new, which the toolkit box takes in as its child.
// Expanding in both directions lets the chart fill the box, whose measure is left to the given
// style.
View* chart_box(app::charts::ColumnChart chart, app::theme::StyleRecord (*style)()) {
  View* area = ui::toolkit::box(Axis::Column, style);
  auto* view = new ui::charts::ColumnChartView(std::move(chart));
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  area->add(view);
  return area;
}

View* metric_chip(const app::security::financials::MetricChip& chip,
                  const reactive::Signal<std::vector<std::string>>& metrics) {
  // The selected state is copied at build time, so a click does not restyle this chip by itself;
  // the new look comes with the body built from the next snapshot.
  View* box = ui::toolkit::box(Axis::Row, [selected = chip.selected] {
    return app::security::financials::metric_chip_style(selected);
  });
  box->setObjectName(QStringLiteral("financials-chip"));
  // All chips have the same object name; this property tells which metric one stands for.
  box->setProperty("metric_key", QString::fromStdString(chip.key));
  box->add(ui::toolkit::box(Axis::Row, [chip] {
    return app::security::legend_dot_style(app::security::financials::dot_colour(chip));
  }));
  box->add(ui::toolkit::label(chip.label, [] { return app::theme::StyleRecord{}; }));
  // The key is copied because chip refers to an element of a list that chip_row drops after its
  // loop.
  box->set_on_click([metrics, key = chip.key] {
    app::security::financials::toggle_metric(metrics, key);
    return app::components::EventFlow::Stop;
  });
  return box;
}

View* chip_row(const app::security::financials::FinancialsSnapshot& snap, const FinancialsContext& ctx) {
  View* row = ui::toolkit::box(Axis::Flow, app::security::financials::chip_row_style);
  row->setObjectName(QStringLiteral("financials-chips"));
  for (const app::security::financials::MetricChip& chip :
       app::security::financials::metric_chips(snap.metrics))
    row->add(metric_chip(chip, ctx.metrics));
  return row;
}

View* strip_cells(const app::security::financials::YoyStrip& strip) {
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::financials::column_style(6); });
  column->add(ui::toolkit::label(strip.header, app::security::financials::caption_10_style));
  View* row = ui::toolkit::box(Axis::Row, app::security::financials::yoy_row_style);
  for (const app::security::financials::YoyCell& c : strip.cells) {
    View* cell = ui::toolkit::box(Axis::Column, app::security::financials::yoy_cell_style);
    cell->add(ui::toolkit::label(c.date, app::security::financials::yoy_date_style));
    // Value and change are copied into the style callback, since the strip is a local of the
    // callback in yoy_strip_view and is gone once the cells are built.
    cell->add(ui::toolkit::label(c.value, [value = c.value, change = c.change] {
      return app::security::financials::yoy_value_style(value, change);
    }));
    row->add(cell);
  }
  column->add(row);
  return column;
}

// Decides whether the module may keep its current body. Two snapshots whose fundamentals are held
// separately but have equal contents count as the same. The field list must keep up with
// FinancialsSnapshot: a field that the view uses but that is not compared here could change
// without the body being rebuilt.
bool same_figures(const app::security::financials::FinancialsSnapshot& a,
                  const app::security::financials::FinancialsSnapshot& b) {
  if (a == b) return true;
  // The full comparison of the fundamentals stands last, so a cheaper difference, such as another
  // symbol or window, ends the test before it. Both pointers must be non-null here.
  return a.symbol == b.symbol && a.overview == b.overview && a.metrics == b.metrics && a.window == b.window &&
         a.frequency == b.frequency && a.cik == b.cik && *a.fundamentals == *b.fundamentals;
}

// Rebuilt only when its laid-out width crosses a 24 px step.
View* yoy_strip_view(core::growth::MetricRow first, bool quarterly) {
  // It shows as many years as its width holds, so it asks for no least width of
  // its own.
  View* host = ui::toolkit::box(Axis::Column, [] {
    app::theme::StyleRecord s = app::security::financials::column_style(0);
    s.min_width = app::theme::Length::px(1);
    return s;
  });
  host->setObjectName(QStringLiteral("financials-yoy"));
  reactive::Signal<uint32_t> units;
  host->scope().run([&] { units = reactive::create_signal<uint32_t>(0); });
  // The raw width is reduced to a step number before the comparison, so dragging within one step
  // writes nothing and the strip's cells stay as they are.
  ui::toolkit::watch_width(host, [units](double width) {
    const uint32_t next = app::security::financials::yoy_units(width);
    if (units.is_alive() && units.get_untracked() != next) units.set(next);
  });
  // The callback owns the metric row, so it can lay out the strip for a later width even when the
  // snapshot it came from no longer exists.
  ui::toolkit::dyn_child(host, [units, first = std::move(first), quarterly]() -> QWidget* {
    const uint32_t now = units.get();
    return reactive::untrack([&]() -> QWidget* {
      const std::optional<app::security::financials::YoyStrip> strip =
          app::security::financials::yoy_strip(first, quarterly, now);
      return strip ? strip_cells(*strip) : empty_row();
    });
  });
  return host;
}

// Two empty cases get different texts: no series to draw asks the user to select a metric, while
// series that yield no chart say that the range has no data.
QWidget* chart_view(const app::security::financials::FinancialsSnapshot& snap) {
  const std::vector<core::growth::MetricRow> series = app::security::financials::chart_series(snap);
  if (series.empty()) return placeholder_label(std::string(app::security::financials::kSelectMetric));
  std::optional<app::charts::ColumnChart> chart = app::security::financials::metric_column_chart(
      series, app::security::financials::reporting_currency(snap));
  if (!chart) return placeholder_label(std::string(app::security::financials::kNoDataInRange));
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::financials::column_style(8); });
  column->add(chart_box(std::move(*chart), app::security::chart_box_210_style));
  // Every cadence other than Annual is treated as quarterly, both in this test and in the strip.
  const bool quarterly = snap.frequency != core::Cadence::Annual;
  // Only the first series gets a strip, however many are charted, and none is added when it has no
  // year-over-year values. Index 0 exists because an empty list returned above.
  if (!core::growth::yoy_series(series[0].series, quarterly).empty())
    column->add(yoy_strip_view(series[0], quarterly));
  return column;
}

// When there is nothing to compare an empty row is returned, not null, so financials_view can add
// the result without a test. eps_view does the same.
QWidget* growth_view(const app::security::financials::FinancialsSnapshot& snap,
                     const FinancialsContext& ctx) {
  std::optional<app::security::financials::GrowthBlock> block =
      app::security::financials::growth_block(*snap.fundamentals, snap.metrics, snap.window, ctx.menu);
  if (!block) return empty_row();
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::financials::column_style(4); });
  column->setObjectName(QStringLiteral("financials-growth"));
  // Only the table is moved out of the block; the history note read next is a separate member and
  // still intact.
  column->add(ui::components::mini_table(std::move(block->table), ctx.clipboard));
  if (block->history_note)
    column->add(ui::toolkit::label(*block->history_note, app::security::financials::caption_10_style));
  return column;
}

QWidget* eps_view(const app::security::financials::FinancialsSnapshot& snap) {
  std::optional<app::charts::ColumnChart> chart = app::security::financials::eps_estimate_chart(snap);
  if (!chart) return empty_row();
  View* tile = stat_tile_row(std::string(app::security::financials::kEpsTitle),
                             chart_box(std::move(*chart), app::security::chart_box_180_style));
  tile->setObjectName(QStringLiteral("financials-eps"));
  return tile;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

// The statements table is computed only in table mode. Whichever widget results, a placeholder
// included, is given the same object name at the end, replacing a name its builder may have set.
QWidget* metric_view(const app::security::financials::FinancialsSnapshot& snap, bool table,
                     const FinancialsContext& ctx) {
  QWidget* out = nullptr;
  if (!table) {
    out = chart_view(snap);
  } else if (std::optional<app::components::MiniTable> mini =
                 app::security::financials::statements_mini_table(snap, ctx.opener, ctx.menu)) {
    out = ui::components::mini_table(std::move(*mini), ctx.clipboard);
  } else {
    out = placeholder_label(std::string(app::security::financials::kNoDataInRange));
  }
  out->setObjectName(QStringLiteral("financials-metric-view"));
  return out;
}

View* financials_view(const app::security::financials::FinancialsSnapshot& snap,
                      const FinancialsContext& ctx) {
  View* body = ui::toolkit::box(Axis::Column, [] { return app::security::financials::column_style(14); });
  body->setObjectName(QStringLiteral("financials-body"));
  // With no fundamentals the chips, growth table and EPS chart are left out too, and the
  // placeholder is the body's only child. The pointer itself must be non-null.
  if (snap.fundamentals->empty()) {
    body->add(placeholder_label(std::string(app::security::financials::kNoFundamentals)));
    return body;
  }
  body->add(chip_row(snap, ctx));
  View* metric = ui::toolkit::box(Axis::Column, [] { return app::security::financials::column_style(0); });
  // The snapshot and context are copied because this callback outlives the references passed in.
  // The table flag is its only tracked read, so switching views leaves the chips, the growth table
  // and the EPS chart in place.
  ui::toolkit::dyn_child(metric, [snap, ctx]() -> QWidget* {
    // If the flag's owner is gone the test ends at is_alive and the chart is shown.
    const bool table = ctx.table.is_alive() && ctx.table.get();
    return reactive::untrack([&] { return metric_view(snap, table, ctx); });
  });
  body->add(metric);
  body->add(growth_view(snap, ctx));
  body->add(eps_view(snap));
  return body;
}

View* module_body(FinancialsContext ctx) {
  View* host = ui::toolkit::box(Axis::Column, [] { return app::security::financials::column_style(0); });
  host->setObjectName(QStringLiteral("financials-module"));
  // Built again only when its figures change: the fundamentals cache is
  // replaced whole when another symbol's periods arrive (a peer's), handing
  // this one the same periods anew.
  const auto snapshot = host->scope().run([&] {
    // The memo takes its function from ctx here, which has to happen before ctx is moved into the
    // callback below. Signals read inside ctx.snapshot rerun it, and same_figures then decides
    // whether the body hears of it.
    return reactive::create_memo<app::security::financials::FinancialsSnapshot>(ctx.snapshot, same_figures);
  });
  ui::toolkit::dyn_child(host, [snapshot, ctx = std::move(ctx)]() -> QWidget* {
    const app::security::financials::FinancialsSnapshot snap = snapshot.get();
    return reactive::untrack([&] { return financials_view(snap, ctx); });
  });
  return host;
}

View* module_header(HeaderContext ctx) {
  View* row = ui::toolkit::box(Axis::Row, app::security::financials::header_row_style);
  row->setObjectName(QStringLiteral("financials-header"));
  View* pair = ui::toolkit::box(Axis::Row, app::security::financials::switch_row_style);
  // Both chips work on one flag, so at most one is active: Table when it is true, Chart when it is
  // false. If the signal is no longer alive, neither is.
  for (const auto& [label, value] : {std::pair{"Table", true}, std::pair{"Chart", false}}) {
    // The flag and value are captured by copy, because the pairs exist only for the length of the
    // loop.
    View* chip = bar_chip(
        label, [flag = ctx.table, value] { return flag.is_alive() && flag.get() == value; },
        [flag = ctx.table, value] {
          // Clicking the chip that is already active writes nothing, so the current view is not
          // built again.
          if (flag.is_alive() && flag.get_untracked() != value) flag.set(value);
        });
    chip->setObjectName(QStringLiteral("financials-mode"));
    pair->add(chip);
  }
  row->add(pair);
  // ctx was taken by value, so provider and chooser can be moved out of it; neither is used
  // afterwards. The provider is handed over as a function and is not called here.
  View* menu =
      ui::components::table_menu(ctx.config, "fundamentals", std::move(ctx.provider), std::move(ctx.chooser));
  menu->setObjectName(QStringLiteral("financials-export"));
  row->add(menu);
  return row;
}

}  // namespace vek::app::ui::security::financials
