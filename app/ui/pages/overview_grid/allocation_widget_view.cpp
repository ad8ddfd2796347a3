/*
 * Builds the allocation card as a body that redraws itself when its data or its size changes. The
 * measured size flows from the area signal into a coarser bucket, while a derived computation
 * stores the slices and the empty text in shared memory and publishes their fingerprint as a key.
 * The dynamic child listens to key and bucket only, and hands the stored slices to
 * allocation_widget_body, which picks treemap, bars or donut. Bars and legend both get their rows
 * through capped_rows, and both use the same value cell. The slices must be stored before the key
 * changes, because the child reads them without tracking.
 */
#include "app/ui/pages/overview_grid/allocation_widget_view.h"

#include <functional>
#include <memory>
#include <utility>

#include "app/logic/kit/charts/value_chart_inputs.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/handlers.h"
#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/charts/treemap_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/overview_grid/widgets_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;

// The state is captured by copy, so the handler does not depend on the caller's reference. Rows
// and the "more" chip use this; the charts set their own on_click, which takes other arguments.
void opens_allocation(toolkit::View* v, const state::AppState& s) {
  v->set_on_click([s] { return logic::open_allocation_page(s); });
}

QWidget* empty_allocation_body(const std::string& text) {
  auto* b = box(toolkit::Axis::Column, logic::full_width_box_style);
  b->setObjectName(QStringLiteral("overview-allocation-empty"));
  b->add(widget_empty_label(text));
  return b;
}

// The mask is applied inside the text binding and not to the stored string, so hiding or showing
// amounts changes this label in place without rebuilding its row.
toolkit::TextLabel* amount_label(const std::string& value_text) {
  auto* amount = label("", logic::mono_value_10_5_end_secondary_style);
  amount->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  toolkit::bind_text(amount, [value_text] { return visibility::mask_amount(value_text); });
  return amount;
}

// Works from the slices themselves, not from the items made for the bars and the donut. The
// signals are created with their final content and nothing here writes to them again: new data
// arrives as a newly built treemap. The number for the chart is converted to double, while the
// shown texts are passed on ready-made.
QWidget* treemap(const state::AppState& s, const std::vector<logic::AllocationSlice>& slices) {
  std::vector<app::charts::TreemapItem> items;
  items.reserve(slices.size());
  for (const logic::AllocationSlice& slice : slices)
    items.push_back(
        {slice.label, slice.weight_text, slice.value_text, {}, {}, slice.color, slice.value.to_double()});
  auto* view =
      new charts::TreemapView(reactive::create_signal(std::move(items)), reactive::create_signal(false),
                              reactive::create_signal(std::vector<std::string>{}));
  view->setObjectName(QStringLiteral("overview-allocation-treemap"));
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  view->on_click = [s](size_t, bool) { logic::open_allocation_page(s); };
  auto* b = box(toolkit::Axis::Column, logic::full_size_style);
  b->add(view);
  return b;
}

QWidget* bars(const state::AppState& s, const logic::AllocationOptions& options,
              const std::vector<logic::AllocationItem>& items, double height) {
  auto* list = box(toolkit::Axis::Column, logic::bar_list_box_style);
  list->setObjectName(QStringLiteral("overview-allocation-bars"));
  const std::string mode = options.legend;
  // The row builder can capture by reference because capped_rows calls it before returning and
  // does not keep it. bar_lines turns the height into the number of lines that may be filled.
  for (QWidget* row : capped_rows(
           s, items, logic::bar_lines(height),
           [&](const logic::AllocationItem& item) { return allocation_bar_row(s, item, mode); },
           logic::kBarRowHeight))
    list->add(row);
  return list;
}

QWidget* donut(const state::AppState& s, const logic::AllocationOptions& options,
               data::config::WidgetSize size, const std::vector<logic::AllocationItem>& items, double width,
               double height) {
  // The layout is settled first, from card size, area and item count: it gives the diameter, the
  // side the legend goes to and the number of legend lines used below.
  const logic::DonutLayout layout = logic::donut_layout(size, width, height, items.size());
  std::vector<app::charts::DonutSlice> segments;
  segments.reserve(items.size());
  for (const logic::AllocationItem& item : items)
    // The hover names the legend's weight, not one of its own.
    segments.push_back({item.label, {}, item.value, item.colour, item.weight_text});

  // These three signals feed the chart and start out empty. They pair by position with the three
  // functions passed to watch_value_chart_inputs: segments, centre value, centre label. Both lists
  // must keep that order.
  auto segments_in = reactive::create_signal(std::vector<app::charts::DonutSlice>{});
  auto centre_value = reactive::create_signal(std::string());
  auto centre_label = reactive::create_signal(std::string());
  const bool excash = options.exclude_cash;
  app::charts::watch_value_chart_inputs(
      {segments_in, centre_value, centre_label},
      {[segments] { return segments; },
       [s, items, options] {
         // The centre is worked out inside the watched function, so the total, the currency and
         // the mask are read again on each run. A total that can't be read becomes an empty text
         // and a currency that can't be read becomes USD.
         const logic::DonutCentre centre =
             logic::donut_centre(options, items, s.portfolio.total_value_text.try_get().value_or(""),
                                 s.portfolio.base_currency.try_get().value_or(core::Currency::USD));
         return visibility::mask_amount(centre.value);
       },
       [excash] { return std::string(excash ? logic::kInvestedLabel : logic::kTotalLabel); }});
  auto* chart =
      new charts::DonutChartView(segments_in, centre_value, centre_label, reactive::create_signal(false));
  chart->setObjectName(QStringLiteral("overview-allocation-donut"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  chart->set_currency(s.portfolio.base_currency.try_get().value_or(core::Currency::USD));
  chart->on_click = [s](size_t, bool) { logic::open_allocation_page(s); };

  const std::string mode = options.legend;
  // One width per mode is handed to every legend row, so the values line up in a column whatever
  // their length.
  const double value_width = logic::legend_value_width(mode);
  auto* legend = box(toolkit::Axis::Column,
                     layout.legend_below ? logic::legend_below_style : logic::side_legend_column_style);
  legend->setObjectName(QStringLiteral("overview-allocation-legend"));
  for (QWidget* row : capped_rows(
           s, items, layout.legend_lines,
           [&](const logic::AllocationItem& item) {
             return allocation_legend_row(s, item, mode, value_width);
           },
           logic::kLegendRowHeight))
    legend->add(row);

  const double d = layout.diameter;
  // The band and the box both take the diameter; which one is used follows the place of the
  // legend, as does the column or row that holds the two below.
  auto* chart_box = box(toolkit::Axis::Column, [d, below = layout.legend_below] {
    return below ? logic::donut_band_style(d) : logic::donut_box_style(d);
  });
  chart_box->add(chart);
  if (layout.legend_below) {
    auto* column = box(toolkit::Axis::Column, logic::full_size_style);
    column->add(chart_box);
    column->add(legend);
    return column;
  }
  auto* row = box(toolkit::Axis::Row, logic::donut_side_legend_row_style);
  row->add(chart_box);
  row->add(legend);
  return row;
}
}  // namespace

// The mode gives one of three cells: amount and weight side by side, the amount alone, or, for
// anything else, the weight alone.
toolkit::View* allocation_value_cell(const logic::AllocationItem& item, const std::string& mode) {
  const logic::LegendCell cell = logic::legend_cell(mode);
  // The case is captured so that the weight gets its additional style only when it stands next to
  // an amount.
  auto* weight = label(item.weight_text, [cell] {
    const StyleRecord base = logic::mono_value_11_end_style();
    return cell == logic::LegendCell::Both ? app::theme::layered(base, logic::both_weight_style()) : base;
  });
  weight->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  if (cell == logic::LegendCell::Both) {
    auto* both = box(toolkit::Axis::Row, logic::both_cell_style);
    both->add(amount_label(item.value_text));
    both->add(weight);
    return both;
  }
  // The cell asks for no width of its own with the 0. The width comes from the box the caller puts
  // it in: 46 in a bar row, value_width in a legend row.
  auto* single = box(toolkit::Axis::Row, [] { return logic::value_column_style(0); });
  if (cell == logic::LegendCell::Value) {
    // The weight label was made before the case was known and is added to no box here, so nothing
    // else would free it.
    weight->deleteLater();
    single->add(amount_label(item.value_text));
  } else {
    single->add(weight);
  }
  return single;
}

toolkit::View* allocation_bar_row(const state::AppState& s, const logic::AllocationItem& item,
                                  const std::string& mode) {
  // The height is the same constant that bars passes to capped_rows for the "more" chip, so the
  // chip and the rows stay equally tall.
  auto* row = box(toolkit::Axis::Row, [] { return logic::allocation_row_style(8, logic::kBarRowHeight); });
  row->setObjectName(QStringLiteral("overview-allocation-bar-row"));
  auto* name = label(item.label, logic::bar_label_style);
  // A long label must not wrap, since the number of rows that fit is counted with a fixed row
  // height.
  name->set_max_lines(1);
  row->add(name);
  auto* track = box(toolkit::Axis::Column, logic::bar_track_box_style);
  track->add(bar_track(
      logic::bar_fill_span(item.percent), [c = item.colour] { return c; }, 4));
  row->add(track);
  // The same 46 in every bar row keeps the tracks equally long, so their fills can be compared by
  // eye.
  auto* value = box(toolkit::Axis::Row, [] { return logic::value_column_style(46); });
  value->add(allocation_value_cell(item, mode));
  row->add(value);
  opens_allocation(row, s);
  return row;
}

toolkit::View* allocation_legend_row(const state::AppState& s, const logic::AllocationItem& item,
                                     const std::string& mode, double value_width) {
  // Matches the row height that donut passes to capped_rows; changing one without the other makes
  // the chip and the rows differ.
  auto* row = box(toolkit::Axis::Row, [] { return logic::allocation_row_style(7, logic::kLegendRowHeight); });
  row->setObjectName(QStringLiteral("overview-allocation-legend-row"));
  row->add(swatch(8, [c = item.colour] { return c; }));
  auto* name = label(item.label, logic::secondary_fill_label_style);
  name->set_max_lines(1);
  row->add(name);
  auto* value = box(toolkit::Axis::Row, [value_width] { return logic::value_column_style(value_width); });
  value->add(allocation_value_cell(item, mode));
  row->add(value);
  opens_allocation(row, s);
  return row;
}

// Returns the widgets in display order, and the caller has to add each one to a box. A plan of 4
// shown and 3 more gives five widgets: the first four items' rows, then a chip for the other 3.
// The items are indexed without a check, so the plan must not show more than there are.
std::vector<QWidget*> capped_rows(const state::AppState& s, const std::vector<logic::AllocationItem>& items,
                                  size_t lines, const AllocationRowBuilder& row, double row_height) {
  const logic::CappedRows plan = logic::capped_rows(items.size(), lines);
  std::vector<QWidget*> out;
  for (size_t i = 0; i < plan.shown; ++i) out.push_back(row(items[i]));
  if (plan.more > 0) {
    auto* more =
        label(logic::more_text(plan.more), [row_height] { return logic::more_chip_style(row_height); });
    more->setObjectName(QStringLiteral("overview-allocation-more"));
    opens_allocation(more, s);
    out.push_back(more);
  }
  return out;
}

// Empty input is dealt with before the chart is chosen, so the treemap, bars and donut builders
// can count on at least one item.
QWidget* allocation_widget_body(const state::AppState& s, const logic::AllocationOptions& options,
                                data::config::WidgetSize size,
                                const std::vector<logic::AllocationSlice>& slices, logic::SizeBucket bucket,
                                const std::string& empty_text) {
  const std::vector<logic::AllocationItem> items = logic::allocation_items(slices);
  if (items.empty()) return empty_allocation_body(empty_text);
  // The bucket counts in steps of 4 px: a bucket of 60 by 45 stands for an area of 240 by 180 px.
  const double width = double(bucket.width) * 4;
  const double height = double(bucket.height) * 4;
  switch (logic::allocation_presentation(options.chart, size)) {
    case logic::AllocationPresentation::Treemap: return treemap(s, slices);
    case logic::AllocationPresentation::Bars: return bars(s, options, items, height);
    // Donut leaves the switch to reach the return below it, which needs the width as well as the
    // height.
    case logic::AllocationPresentation::Donut: break;
  }
  return donut(s, options, size, items, width, height);
}

WidgetBody allocation_widget(const app::overview_grid::OverviewCtx& ctx,
                             const data::config::WidgetPref& pref) {
  const state::AppState s = ctx.state;
  const logic::AllocationOptions options = logic::allocation_options(pref.options, pref.size);
  const data::config::WidgetSize size = pref.size;
  // A starting area taken from the card size lets the first build choose a layout before anything
  // has been measured.
  const auto [first_width, first_height] = logic::initial_chart_area(size);
  auto area = reactive::create_signal(logic::widgets::BodySize{first_width, first_height});
  auto bucket = reactive::create_signal(logic::size_bucket(first_width, first_height));

  auto* body = box(toolkit::Axis::Column, logic::keyed_body_style);
  body->setObjectName(QStringLiteral("overview-allocation-body"));
  // The watcher may still report a size after the signal has been disposed of, hence the check
  // before writing.
  toolkit::watch_size(body, [area](double width, double height) {
    if (area.is_alive()) logic::widgets::track_body_size(area, width, height);
  });
  // Run in the body's scope so that the effect belongs to the body and ends with it.
  body->scope().run(
      [&] { reactive::create_effect([area, bucket] { logic::widgets::size_bucket_effect(area, bucket); }); });

  // The slices are made once per change of what they read; the fingerprint decides a rebuild.
  auto slices = std::make_shared<std::vector<logic::AllocationSlice>>();
  auto empty_text = std::make_shared<std::string>();
  auto key = reactive::create_signal<uint64_t>(0);
  // Reading the base currency and the snapshot here makes the computation run again when either
  // changes. Slices and text are replaced first and the fingerprint is returned last, so whoever
  // reacts to the key finds the matching data.
  toolkit::derive<uint64_t>(body, key, [s, options, slices, empty_text] {
    const core::Currency base = s.portfolio.base_currency.get();
    s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& p) {
      *slices = logic::widget_slices({p.allocation, p.accounts, &p.sector_profiles, base}, options);
      *empty_text = slices->empty() ? logic::allocation_empty_text(p, options.accounts) : std::string();
    });
    // A new reason without a slice is a change too.
    return logic::allocation_fingerprint(*slices) ^ std::hash<std::string>{}(*empty_text);
  });
  toolkit::dyn_child(body, [s, options, size, slices, empty_text, key, bucket]() -> QWidget* {
    // Subscribes to the key without using its value; the bucket on the next line is the other
    // trigger for a rebuild.
    key.track();
    const logic::SizeBucket now = bucket.get();
    // The builders read signals directly, such as the base currency for the donut. Without untrack
    // each of those would become one more reason to rebuild the whole body.
    return reactive::untrack(
        [&] { return allocation_widget_body(s, options, size, *slices, now, *empty_text); });
  });

  const std::string subtitle = logic::allocation_subtitle(options.dim, options.accounts.size());
  return {std::nullopt, [subtitle] { return subtitle; }, nullptr, body};
}

}  // namespace vek::app::ui::overview_grid
