/*
 * Turns a widget preference into a finished card. render_widget picks a builder by body kind,
 * receives a title, a subtitle source, an extra header part and a body, and then fits the header
 * and frame around them. The metric, risk and activity builders share a pattern: options are read
 * once as plain values, an effect or derivation fills a signal, and a dynamic child rebuilds the
 * inner part when that signal changes. Customizing affects only the frame, as the builders are not
 * told about it.
 */
#include "app/ui/pages/overview_grid/renderer_view.h"

#include <QPointer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/icons.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/metric_catalog.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/window/performance/metric_cards.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/allocation_widget_view.h"
#include "app/ui/pages/overview_grid/holdings_widget_view.h"
#include "app/ui/pages/overview_grid/options_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;
using data::config::WidgetPref;

using toolkit::box;
using toolkit::label;

toolkit::SvgIcon* icon(std::string_view svg, std::function<StyleRecord()> style) {
  // The size is passed along because a string_view need not end in a zero byte; QByteArray copies
  // the bytes, so the view only has to last for this call.
  auto* i = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(i, std::move(style));
  return i;
}

// A part the header leaves out: it takes no room and no gap.
QWidget* nothing() {
  // A hidden box instead of a null pointer lets callers add it like a real part, with the order of
  // children unchanged.
  return box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.display = app::theme::Display::None;
    return s;
  });
}

// Takes the height a body leaves, so its texts stay at the top.
QWidget* grower() {
  return box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.height = app::theme::Length::percent(100);
    return s;
  });
}

// An empty body's message in a full-width box.
QWidget* empty_box(std::string_view message) {
  auto* b = box(toolkit::Axis::Column, logic::keyed_body_style);
  b->add(widget_empty_label(std::string(message)));
  b->add(grower());
  return b;
}

// The spark area's line: the last points of the value history, toned by its direction.
QWidget* spark_line(const state::AppState& s) {
  // Read without subscribing: metric_widget decides through its revision signal when the line is
  // rebuilt. A tracked read here would rebuild it on every snapshot change.
  const std::vector<state::DatedPoint> points = reactive::untrack([&] {
    return s.portfolio.portfolio_snapshot.with_untracked(
        [](const state::PortfolioSnapshot& p) { return logic::spark_points(p); });
  });
  // A line needs two points, so a history of none or one gives an empty view.
  if (points.size() < 2) return new toolkit::View;
  auto series = std::make_shared<app::components::SparkSeries>();
  for (const state::DatedPoint& p : points) series->push_back({double(p.time), p.value});
  const core::theme::ThemeToken tone = logic::spark_tone(points);
  auto data = reactive::create_signal(app::components::SparklineData{series, app::theme::color(tone)});
  // Runs again when something theme::color tracks changes, and swaps the colour while keeping the
  // same shared points. The signal is read untracked so that the effect does not depend on what it
  // writes, and the comparison skips the first run, when the colour is the one just set.
  reactive::create_effect([data, series, tone] {
    app::components::SparklineData next{series, app::theme::color(tone)};
    if (!(data.get_untracked().color == next.color)) data.set(std::move(next));
  });
  auto* sized = new toolkit::View(toolkit::Axis::Row);
  StyleRecord st;
  // The box and the line inside it carry the same 150 by 26 size, so change both together. Zero
  // shrink keeps the box from being squeezed in a narrow card, and the filler after it takes the
  // remaining width.
  st.width = app::theme::Length::px(150);
  st.height = app::theme::Length::px(26);
  st.flex_shrink = 0;
  sized->set_layer(0, st);
  auto* line = new components::SparklineView(data);
  line->setFixedSize(150, 26);
  sized->add(line);
  auto* row = box(toolkit::Axis::Row, logic::full_width_box_style);
  row->add(sized);
  row->add(box(toolkit::Axis::Row, logic::filler_style));
  return row;
}

// Drops a press so the grid never starts a drag from it.
void no_drag(QWidget* w) { w->setProperty(kNoDragProperty, true); }

toolkit::View* size_chips(const state::AppState& s, const WidgetPref& pref) {
  auto* group = box(toolkit::Axis::Row, logic::size_chip_group_style);
  group->setObjectName(QStringLiteral("overview-size-chips"));
  no_drag(group);
  for (const data::config::WidgetSize size : logic::offered_sizes(pref.kind)) {
    // Fixed when the chip is built, so the highlight moves only when the chips are built again
    // with the new size.
    const bool selected = size == pref.size;
    auto* chip =
        label(std::string(logic::size_label(size)), [selected] { return logic::size_chip_style(selected); });
    chip->setObjectName(QStringLiteral("overview-size-chip"));
    no_drag(chip);
    // The id and size are copied because the click can outlive the pref reference.
    chip->set_on_click([s, id = pref.id, size] {
      logic::ops::set_widget_size(s, id, size);
      return toolkit::EventFlow::Stop;
    });
    group->add(chip);
  }
  return group;
}

toolkit::View* gear(const state::AppState& s, const std::string& id) {
  auto* g = icon(logic::gear_icon_svg(), logic::options_button_style);
  g->setObjectName(QStringLiteral("overview-options-button"));
  g->setProperty(kOptionsFor, QString::fromStdString(id));
  no_drag(g);
  // The handler is stored on the gear itself, and the guarded pointer reads as null once the gear
  // is destroyed, so a late call returns without touching it.
  QPointer<toolkit::SvgIcon> guard(g);
  g->set_on_click([s, id, guard] {
    if (!guard) return toolkit::EventFlow::Stop;
    // The gear's bottom right corner in window coordinates: a 20 by 20 gear at (300, 40) in the
    // window passes (320, 60).
    const QPoint corner = guard->mapTo(guard->window(), QPoint(guard->width(), guard->height()));
    logic::open_widget_options(s, id, corner.x(), corner.y());
    return toolkit::EventFlow::Stop;
  });
  return g;
}
}  // namespace

// The body is built first because the header depends on it: header_parts has to know whether the
// builder supplied a subtitle and an extra part.
toolkit::View* render_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref,
                             bool customizing) {
  WidgetBody built;
  switch (logic::body_kind(pref.kind)) {
    case logic::BodyKind::Metric: built = metric_widget(ctx, pref); break;
    case logic::BodyKind::Risk: built = risk_widget(ctx, pref); break;
    case logic::BodyKind::Activity: built = activity_widget(ctx, pref); break;
    case logic::BodyKind::Performance: built = performance_widget(ctx, pref); break;
    case logic::BodyKind::Allocation: built = allocation_widget(ctx, pref); break;
    case logic::BodyKind::Holdings: built = holdings_widget(ctx, pref); break;
    case logic::BodyKind::Tags: built = tags_widget(ctx, pref); break;
    case logic::BodyKind::Market: built = market_widget(ctx, pref); break;
    case logic::BodyKind::Income: built = income_widget(ctx, pref); break;
    // A kind with no builder still gets a full card with a message, so the entry stays visible in
    // the layout.
    case logic::BodyKind::Unknown: built = {std::nullopt, {}, nullptr, empty_box(logic::kUnknownWidget)};
  }
  // The subtitle test asks whether a function was supplied, not whether its text is empty. A
  // builder whose subtitle is blank for now still counts as having one, and the text can appear
  // later.
  const logic::HeaderParts parts =
      logic::header_parts(pref.kind, customizing, bool(built.subtitle), built.header_extra != nullptr);

  auto* card = box(toolkit::Axis::Column, logic::card_style);
  card->setObjectName(QStringLiteral("overview-widget-card"));

  auto* title_group = box(toolkit::Axis::Row, logic::card_title_group_style);
  title_group->setObjectName(QStringLiteral("overview-card-title-group"));
  // Outside customizing the title group is the drag handle; while customizing this property is
  // left unset.
  if (!customizing) title_group->setProperty(kDragHandleProperty, true);
  if (parts.swap_icon) {
    auto* swap = icon(app::components::swap_icon_svg(), logic::swap_icon_style);
    swap->setObjectName(QStringLiteral("overview-swap-icon"));
    title_group->add(swap);
  } else {
    title_group->add(nothing());
  }
  auto* title = label(logic::card_title(built.title, pref.kind), logic::card_title_style);
  title->setObjectName(QStringLiteral("overview-card-title"));
  title_group->add(title);
  if (parts.subtitle) {
    auto* subtitle = label("", logic::card_subtitle_style);
    subtitle->setObjectName(QStringLiteral("overview-card-subtitle"));
    // The label starts blank and the binding supplies its text, which then follows the signals the
    // subtitle function reads.
    toolkit::bind_text(subtitle, built.subtitle);
    title_group->add(subtitle);
  } else {
    title_group->add(nothing());
  }
  title_group->add(box(toolkit::Axis::Row, logic::filler_style));

  auto* header = box(toolkit::Axis::Row, [customizing] { return logic::card_header_row_style(customizing); });
  header->setObjectName(QStringLiteral("overview-card-header"));
  header->add(title_group);
  if (parts.header_extra) {
    header->add(built.header_extra);
  } else {
    // The builder made this part without knowing it would be left out. It was not added to the
    // header, so it is deleted here instead of being left without an owner.
    if (built.header_extra) built.header_extra->deleteLater();
    header->add(nothing());
  }
  header->add(parts.size_chips ? size_chips(ctx.state, pref) : nothing());
  header->add(parts.gear ? gear(ctx.state, pref.id) : nothing());

  auto* body = box(toolkit::Axis::Column, logic::card_body_style);
  body->setObjectName(QStringLiteral("overview-card-body"));
  body->add(built.body);
  card->add(header);
  card->add(body);
  return card;
}

WidgetBody metric_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  const logic::MetricOptions options = logic::metric_options(pref.options);
  auto catalog =
      std::make_shared<std::vector<logic::MetricEntry>>(logic::metric_catalog(ctx.state, ctx.widget_data));
  // The result points into the catalog, which is local to this call. The entry is therefore copied
  // before the lambdas capture it, as they run long after the catalog is gone.
  const logic::MetricEntry* entry = logic::find_metric(*catalog, options.metric);
  if (!entry) return {std::nullopt, {}, nullptr, empty_box(logic::kUnknownMetric)};
  const logic::MetricEntry chosen = *entry;

  auto* column = box(toolkit::Axis::Column, logic::metric_column_style);
  column->setObjectName(QStringLiteral("overview-metric-body"));
  // The figure in its gain or loss colour, and what it leaves out beside it as plain text.
  const auto parts = [chosen] { return app::performance::figure_and_note((*chosen.value)()); };
  const auto figure_style = [chosen, parts] {
    return logic::mono_value_21_style(
        logic::metric_value_tone(parts().figure, app::performance::metric_gain(chosen)));
  };
  column->add(figure_with_note(parts, figure_style));
  if (options.spark) {
    auto* spark = box(toolkit::Axis::Row, logic::full_width_box_style);
    spark->setObjectName(QStringLiteral("overview-metric-spark"));
    const state::AppState s = ctx.state;
    auto revision = reactive::create_signal<uint64_t>(0);
    // Reduces the snapshot to a revision number, so the spark depends on that number and not on
    // the snapshot as a whole. The derivation is attached to the spark box.
    toolkit::derive<uint64_t>(spark, revision, [snapshot = s.portfolio.portfolio_snapshot] {
      return snapshot.with([](const state::PortfolioSnapshot& p) { return logic::spark_revision(p); });
    });
    toolkit::dyn_child(spark, [revision, s]() -> QWidget* {
      // Subscribes without using the value. spark_line reads the snapshot untracked, so without
      // this call the line would stay as first built.
      revision.track();
      return spark_line(s);
    });
    column->add(spark);
  } else {
    // Stands in for the spark, so the column has two children either way.
    column->add(new toolkit::View);
  }
  // Titled as the strip's tile is, with the range it reads.
  return {reactive::untrack([&] { return app::performance::metric_label(chosen); }), {}, nullptr, column};
}

WidgetBody risk_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  // The period falls back to "1Y", and the same text feeds both the range of the calculation and
  // the subtitle, which keeps the two in agreement.
  const std::string period = logic::widget_option_text(pref.options, "period", "1Y");
  const std::vector<std::string> stats = logic::risk_stats(pref.options);
  const uint32_t columns = logic::risk_columns(pref.size);
  const float value_size = logic::risk_value_size(pref.size);
  // Starts as default metrics, so the first rows are made from those until the effect writes real
  // ones.
  auto record = reactive::create_signal(performance::PerformanceMetrics{});
  logic::risk_stats_effect(ctx, logic::risk_range(period), record);
  auto* body = box(toolkit::Axis::Column, logic::keyed_body_style);
  body->setObjectName(QStringLiteral("overview-risk-body"));
  // Only the record is tracked. The chosen stats, column count and text size are plain copies, so
  // changing one of them takes a new body.
  toolkit::dyn_child(body, [record, stats, columns, value_size]() -> QWidget* {
    const std::vector<logic::RiskMetricRow> rows = record.with(
        [&](const performance::PerformanceMetrics& m) { return logic::risk_metric_rows(stats, m); });
    if (rows.empty()) return empty_box(logic::kNoStatsSelected);
    return risk_stat_grid(rows, columns, value_size);
  });
  const state::AppState s = ctx.state;
  return {std::nullopt, [s, period] { return logic::widgets::risk_subtitle(s, period); }, nullptr, body};
}

WidgetBody activity_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  const std::vector<std::string> types = logic::widget_option_list(pref.options, "types");
  const state::AppState s = ctx.state;
  auto* body = box(toolkit::Axis::Column, logic::keyed_body_style);
  body->setObjectName(QStringLiteral("overview-activity-body"));
  // Filtered and ordered on a worker: 100,000 rows take longer than a frame.
  auto order = reactive::create_signal(logic::ActivityOrderHandle{});
  logic::activity_order_effect(ctx, types, order);
  const double height = logic::body_height(pref.size);
  toolkit::dyn_child(body, [order, s, height]() -> QWidget* {
    logic::ActivityOrderHandle o = order.get();
    if (!o) return pending_body();
    if (o->rows.empty()) return empty_box(logic::kNoTransactions);
    // The handle is moved only after both checks have read it.
    return activity_list(s, std::move(o), height);
  });
  return {std::nullopt, {}, nullptr, body};
}

toolkit::View* risk_stat_grid(const std::vector<app::overview_grid::RiskMetricRow>& rows, uint32_t columns,
                              float value_size) {
  auto* grid = box(toolkit::Axis::Column, logic::risk_grid_style);
  grid->setObjectName(QStringLiteral("overview-risk-grid"));
  // The shape gives the number of tiles in each row and the fillers for the last one. With rows of
  // 3, 3 and 1 tiles and 2 fillers, next runs over 0 to 2, 3 to 5 and then 6. The tile counts must
  // not add up to more than rows.size(), since rows[next] is not range-checked.
  const logic::TileRows shape = logic::tile_rows(rows.size(), columns);
  size_t next = 0;
  for (size_t r = 0; r < shape.tiles.size(); ++r) {
    auto* row = box(toolkit::Axis::Row, logic::risk_tile_row_style);
    for (uint32_t i = 0; i < shape.tiles[r]; ++i, ++next) {
      const logic::RiskMetricRow& m = rows[next];
      auto* tile = box(toolkit::Axis::Column, logic::risk_tile_style);
      tile->setObjectName(QStringLiteral("overview-risk-tile"));
      // The tone is copied into the style function, which can run after the rows vector is gone;
      // the reference m is used only while building.
      tile->add(label(
          m.value, [tone = m.tone, value_size] { return logic::mono_value_sized_style(tone, value_size); }));
      auto* caption = label(m.label, logic::risk_tile_label_style);
      caption->set_max_lines(1);
      tile->add(caption);
      row->add(tile);
    }
    // Only the last row can fall short, so only it receives fillers, which occupy the columns its
    // tiles leave open.
    if (r + 1 == shape.tiles.size())
      for (uint32_t f = 0; f < shape.fillers; ++f) {
        auto* filler = box(toolkit::Axis::Column, logic::risk_filler_style);
        filler->setObjectName(QStringLiteral("overview-risk-filler"));
        row->add(filler);
      }
    grid->add(row);
  }
  return grid;
}

// Blank on purpose: while the order is pending it would be wrong to say there are no transactions.
// Its own object name tells it apart from the empty message.
QWidget* pending_body() {
  auto* b = toolkit::box(toolkit::Axis::Column, logic::keyed_body_style);
  b->setObjectName(QStringLiteral("overview-pending-body"));
  return b;
}

}  // namespace vek::app::ui::overview_grid
