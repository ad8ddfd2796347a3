// The overview's performance card: the portfolio charted over a chosen range, the
// value/return switch and range buttons in the header, and four summary tiles below the
// chart (except at size M). Clicks change the card's own signals at once and store the
// option on the next turn.
#include <memory>
#include <utility>

#include "app/logic/kit/charts/data_end.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/handlers.h"
#include "app/logic/pages/overview_grid/performance_widget.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;

using toolkit::box;

StyleRecord group_style(double gap) {
  StyleRecord s;
  s.align_items = app::theme::AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  s.flex_shrink = 0;
  return s;
}

// The zero minimum height lets the column shrink below the natural height of its content when the
// card is short.
StyleRecord column_style() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.height = app::theme::Length::percent(100);
  s.flex_grow = 1;
  s.min_height = app::theme::Length::px(0);
  return s;
}

// Hidden tiles are still built and bound; they just take no part in the layout.
StyleRecord tiles_style(bool shown) {
  StyleRecord s = group_style(18);
  s.align_items = app::theme::AlignItems::Start;
  s.padding.top = 8;
  if (!shown) s.display = app::theme::Display::None;
  return s;
}

// The card's deferred writes run while the card lives.
logic::Deferral card_deferral() {
  auto token = std::make_shared<int>(0);
  // The callback does nothing when it runs. It is there for its capture, which holds a reference
  // to the token for as long as the reactive scope keeps the callback, and so ties the token to
  // the card's scope.
  reactive::on_cleanup([token] {});
  const ui_context::UiContext* ui = ui_context::current();
  // Without a current UI context the deferral carries a null scheduler.
  return logic::Deferral{ui ? ui->scheduler : nullptr, token};
}
}  // namespace

// Range and value/return mode start from the stored options and then live in signals, so a click
// updates the chart without building the card again. Benchmark, area and size are read once as
// plain values and stay fixed for the life of this body.
WidgetBody performance_widget(const app::overview_grid::OverviewCtx& ctx,
                              const data::config::WidgetPref& pref) {
  const state::AppState s = ctx.state;
  const logic::PerformanceOptions options = logic::performance_options(pref.options);
  const logic::Deferral later = card_deferral();
  auto range = reactive::create_signal(options.range);
  auto returns = reactive::create_signal(options.returns);
  auto width = reactive::create_signal(0.0);
  // The spec starts as a chart with no series, not as a null pointer, so the chart has a valid
  // spec before the effect writes one.
  auto spec = reactive::create_signal(std::shared_ptr<const app::charts::ChartSpec>(
      std::make_shared<const app::charts::ChartSpec>(app::charts::ChartSpec::with_series({}, false))));
  auto stats = reactive::create_signal(performance::PerformanceMetrics{});
  auto excluded = reactive::create_signal<uint64_t>(0);
  // The first braces are inputs and the second are outputs. Width closes a loop: the chart created
  // below writes its size into that signal, the effect reads it and writes the spec, and the chart
  // draws the spec. Until the chart reports a size, width is 0.
  logic::chart_data_effect(
      ctx, {range, width, returns, uint8_t(options.benchmark ? 1 : 0), uint8_t(options.area ? 1 : 0)},
      {spec, stats, excluded});

  auto* controls = box(toolkit::Axis::Row, [] { return group_style(10); });
  controls->setObjectName(QStringLiteral("overview-performance-controls"));
  controls->setProperty(kNoDragProperty, true);
  if (options.benchmark) {
    // With a benchmark there is no value/return switch. An empty view takes its place, so the
    // range buttons remain the second child, and the mode stays as the options gave it.
    controls->add(new toolkit::View);
  } else {
    auto* modes = box(toolkit::Axis::Row, [] { return group_style(2); });
    modes->setObjectName(QStringLiteral("overview-performance-modes"));
    // False is the value chip and true the return chip, matching the meaning of the returns
    // signal.
    for (const bool value : {false, true}) {
      modes->add(toggle_chip(std::string(value ? logic::kReturnMode : logic::kValueMode), returns, value,
                             [s, later, id = pref.id, returns, value] {
                               logic::toggle_return_mode(s, later, id, returns, value);
                             }));
    }
    controls->add(modes);
  }
  auto* ranges = box(toolkit::Axis::Row, [] { return group_style(2); });
  ranges->setObjectName(QStringLiteral("overview-performance-ranges"));
  for (const logic::RangeButton& b : logic::performance_range_buttons()) {
    // The widget id and the button are captured by copy, because a click can come long after pref
    // and the loop variable are gone. The button supplies both forms of the choice: its range for
    // the signal and its option text for storage.
    ranges->add(range_chip(std::string(b.label), range, b.range, [s, later, id = pref.id, range, b] {
      logic::choose_range(s, later, id, range, b.range, std::string(b.option));
    }));
  }
  controls->add(ranges);

  auto* column = box(toolkit::Axis::Column, column_style);
  column->setObjectName(QStringLiteral("overview-performance-body"));
  auto* area = box(toolkit::Axis::Column, logic::chart_body_style);
  charts::ChartAreaSignals signals;
  // Must be set before the chart is constructed, since the signals are handed over in its
  // constructor.
  signals.size_out = width;
  auto* chart = new charts::ChartArea(spec, signals);
  chart->setObjectName(QStringLiteral("overview-performance-chart"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  area->add(chart);
  column->add(area);

  auto* tiles = box(toolkit::Axis::Row,
                    [shown = logic::performance_tiles_shown(pref.size)] { return tiles_style(shown); });
  tiles->setObjectName(QStringLiteral("overview-performance-tiles"));
  using logic::widgets::StatTile;
  for (const StatTile tile :
       {StatTile::Period, StatTile::Annualized, StatTile::MoneyWeighted, StatTile::MaxDrawdown}) {
    // The caption follows the range and the figure follows the stats, so the two update
    // separately: a range click changes the caption's input directly, the figure only once the
    // effect has written new stats.
    tiles->add(stat_tile([range, tile] { return logic::widgets::stat_tile_caption(tile, range.get()); },
                         [stats, tile] {
                           return stats.with([&](const performance::PerformanceMetrics& m) {
                             return logic::widgets::stat_tile_value(tile, logic::stat_tile_figure(tile, m));
                           });
                         }));
  }
  tiles->add(box(toolkit::Axis::Row, logic::filler_style));
  column->add(tiles);

  // The empty title leaves the card's heading to be picked from the widget's kind in
  // render_widget.
  return {std::nullopt,
          [returns, excluded, spec] {
            std::string note =
                logic::widgets::snapshot_exclusion_note(returns.get(), static_cast<size_t>(excluded.get()));
            const std::shared_ptr<const app::charts::ChartSpec> shown = spec.get();
            const std::string data_end =
                shown ? app::charts::data_end_caption(*shown, core::now_utc()) : std::string();
            // The separator appears only between two texts. An exclusion note "A" with a caption
            // "B" gives "A · B"; either one alone stands without the dot, and with neither the
            // subtitle is empty.
            if (!data_end.empty()) note = note.empty() ? data_end : note + " \u00b7 " + data_end;
            return note;
          },
          controls, column};
}

}  // namespace vek::app::ui::overview_grid
