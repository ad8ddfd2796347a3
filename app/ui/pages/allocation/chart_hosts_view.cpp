/*
 * Builds the widgets that hold the allocation charts. Each host makes a styled box, creates the
 * chart's item signals in that box's scope, hands them to a chart widget and passes its clicks to
 * the page's chart logic; chart_of_kind picks a host by number. Slices become items once, when the
 * host is built, so new data needs a new host. What stays live inside a built host is the detail
 * flag, the measured height and the donut's centre mode. The comparison cards use the same chart
 * widgets, but with set heights and no click handlers.
 */
#include "app/ui/pages/allocation/chart_hosts_view.h"

#include <QPointer>
#include <tuple>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/pages/allocation/page_styles.h"
#include "app/logic/support/config/config.h"
#include "app/ui/kit/charts/bar_chart_view.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/charts/treemap_view.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::allocation {

namespace {
using toolkit::Axis;
using toolkit::box;

// Read untracked, so a builder that calls this does not run again when the base changes; the chart
// keeps the currency it was built with.
core::Currency base_of(const ChartSignals& c) {
  return reactive::untrack([&] { return c.base.get(); });
}

// The container's height: the measured height with a floor, or the floor as a minimum.
toolkit::View* chart_box(const HostPlace& place, double floor) {
  // Copied out of `place` because the style callback outlives the reference. The measured height
  // is read inside the callback, so the box restyles as it changes; a fixed box never reads it.
  const bool fixed = place.fixed_height;
  reactive::Signal<double> measured = place.measured;
  return box(Axis::Column, [fixed, measured, floor] {
    if (fixed) return lc::chart_box_style(std::nullopt, floor);
    return lc::chart_box_style(lc::chart_height(measured.get(), floor), 0);
  });
}
}  // namespace

QWidget* donut_host(std::vector<lc::AllocationSlice> slices, std::string centre, std::string subtitle,
                    reactive::Signal<bool> detailed, const ChartSignals& c, const HostPlace& place) {
  auto* container = chart_box(place, lc::kDonutMinHeight);
  container->setObjectName(QStringLiteral("allocation-donut-host"));
  // The path is read once and untracked, so a donut shows the path it was built with. Whoever
  // shows it has to build a new one when the path changes.
  const std::vector<std::string> path = reactive::untrack([&] { return place.path.get(); });
  lc::DonutContent content = lc::donut_content(slices, path, std::move(centre), std::move(subtitle));
  // The index of the opened bucket, or none. The click handlers need it because the ring's slices
  // are then holdings, not buckets.
  const std::optional<size_t> drilled = content.drilled;

  // Created in the container's scope, so the signals live as long as the box that shows them,
  // whatever scope the caller is in.
  auto [items, centre_text, subtitle_text] = container->scope().run([&] {
    return std::tuple{reactive::create_signal(std::move(content.items)),
                      reactive::create_signal(std::move(content.centre)),
                      reactive::create_signal(std::move(content.subtitle))};
  });
  auto* chart = new charts::DonutChartView(items, centre_text, subtitle_text, detailed);
  chart->setObjectName(QStringLiteral("allocation-donut"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  chart->set_currency(base_of(c));
  // The guard turns null once the chart is destroyed, so a late run of the effect does nothing
  // instead of calling into a dead widget.
  QPointer<charts::DonutChartView> guard(chart);
  toolkit::scope_of(chart).run([&] {
    reactive::create_effect([guard, mode = c.center_summary] {
      const auto m = mode.get();
      if (guard) guard->set_center_summary(m);
    });
  });
  // The list is moved only now, after donut_content has read it. Both handlers share one copy of
  // all the buckets, since even a drilled ring needs its bucket's entry.
  auto shared = std::make_shared<const std::vector<lc::AllocationSlice>>(std::move(slices));
  const lc::ChartContext ctx = c.context;
  const HostPlace p = place;
  chart->on_click = [ctx, p, shared, drilled](size_t index, bool command) {
    lc::on_bucket_click(ctx, p.path, *shared, index, command, drilled.has_value(), p.scheme);
  };
  chart->on_context_click = [ctx, p, shared, drilled](size_t slice, bool is_child, size_t child, double x,
                                                      double y) {
    // With bucket 2 opened, a right-click on slice 0 means bucket 2, holding 0. With none opened,
    // child 3 of slice 1 means bucket 1, holding 3, and slice 1 itself means bucket 1 with no
    // holding.
    const size_t bucket = drilled ? *drilled : slice;
    std::optional<size_t> holding;
    if (drilled) {
      holding = slice;
    } else if (is_child) {
      holding = child;
    }
    lc::open_bucket_menu(
        ctx, lc::bucket_menu(ctx, p.path, *shared, bucket, holding, drilled.has_value(), p.scheme), {x, y});
  };
  container->add(chart);
  return container;
}

// Two boxes, one in the other: the outer follows the page's measured height, the inner is sized by
// the bars themselves. The bars get no click handlers, so no slices are kept after the items are
// made.
QWidget* bar_host(std::vector<lc::AllocationSlice> slices, reactive::Signal<bool> detailed,
                  const HostPlace& place) {
  const size_t n = slices.size();
  const bool fixed = place.fixed_height;
  reactive::Signal<double> measured = place.measured;
  auto* outer = box(Axis::Column, [fixed, detailed, measured] {
    // A detailed list sets its own height, so the outer box must not hold it to the measured one.
    // When `fixed` is true the detail flag is not read, and its changes leave this box alone.
    if (fixed || detailed.get()) return lc::bar_outer_style(std::nullopt);
    return lc::bar_outer_style(lc::chart_height(measured.get(), lc::kDonutMinHeight));
  });
  outer->setObjectName(QStringLiteral("allocation-bar-host"));
  auto* inner = box(Axis::Column, [detailed, n] {
    const bool d = detailed.get();
    // Detailed, the height is worked out from the number of slices at build; otherwise there is
    // only a minimum of 60.
    return d ? lc::chart_box_style(lc::bar_list_height(n, true), 0) : lc::chart_box_style(std::nullopt, 60);
  });
  auto items = inner->scope().run([&] { return reactive::create_signal(lc::treemap_items(slices)); });
  auto* chart = new charts::BarChartView(items, detailed);
  chart->setObjectName(QStringLiteral("allocation-bars"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  inner->add(chart);
  outer->add(inner);
  return outer;
}

QWidget* treemap_host(std::vector<lc::AllocationSlice> slices, reactive::Signal<bool> detailed,
                      const ChartSignals& c, const HostPlace& place) {
  auto* container = chart_box(place, lc::kTreemapMinHeight);
  container->setObjectName(QStringLiteral("allocation-treemap-host"));
  auto items = container->scope().run([&] { return reactive::create_signal(lc::treemap_items(slices)); });
  // The treemap gets the path signal itself, where the donut gets content already worked out for
  // one path.
  auto* chart = new charts::TreemapView(items, detailed, place.path);
  chart->setObjectName(QStringLiteral("allocation-treemap"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto shared = std::make_shared<const std::vector<lc::AllocationSlice>>(std::move(slices));
  const lc::ChartContext ctx = c.context;
  const HostPlace p = place;
  chart->on_click = [ctx, p, shared](size_t index, bool command) {
    // The drilled flag is false even with a path set: the index is passed on as a bucket's
    // position in the full list.
    lc::on_bucket_click(ctx, p.path, *shared, index, command, false, p.scheme);
  };
  chart->on_context_click = [ctx, p, shared](size_t first, int kind, size_t child, double x, double y) {
    // `child` counts only when `kind` is 1. For other kinds it is ignored and the menu is the
    // bucket's own.
    const std::optional<size_t> holding = kind == 1 ? std::optional<size_t>(child) : std::nullopt;
    lc::open_bucket_menu(ctx, lc::bucket_menu(ctx, p.path, *shared, first, holding, false, p.scheme), {x, y});
  };
  container->add(chart);
  return container;
}

QWidget* chart_of_kind(size_t kind, std::vector<lc::AllocationSlice> slices, std::string subtitle,
                       const DetailFlags& flags, const ChartSignals& c, const HostPlace& place) {
  if (kind == 0) {
    // The total has to be taken before the next line moves the slices away. It is masked here
    // once, so the text stays as it is until the host is built again.
    std::string centre = visibility::mask_amount(lc::centre_total(slices, base_of(c)));
    return donut_host(std::move(slices), std::move(centre), std::move(subtitle), flags.donut, c, place);
  }
  if (kind == 1) return bar_host(std::move(slices), flags.bar, place);
  return treemap_host(std::move(slices), flags.treemap, c, place);
}

QWidget* drill_trail(reactive::Signal<size_t> kind, lc::DrillPath path) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("allocation-drill-trail"));
  toolkit::dyn_child(host, [kind, path]() -> QWidget* {
    // Path and kind are both read tracked here, so a change of either builds the trail again; the
    // row below is built untracked and adds no dependencies.
    const std::vector<std::string> steps = path.get();
    if (!lc::trail_shown(kind.get(), steps)) return new toolkit::View;
    return reactive::untrack([&] {
      auto* row = toolkit::box(toolkit::Axis::Row, lc::trail_row_style);
      auto* all = toolkit::label("All", app::theme::small_link_style);
      all->setObjectName(QStringLiteral("allocation-trail-all"));
      all->set_on_click([path] {
        path.set({});
        return toolkit::EventFlow::Stop;
      });
      row->add(all);
      // Each step brings its own separator, so two steps give "All" and four more labels. Only
      // "All" takes clicks.
      for (const std::string& step : steps) {
        row->add(toolkit::label(lc::kTrailSeparator, lc::trail_separator_style));
        row->add(toolkit::label(step, lc::trail_step_style));
      }
      // The steps keep their widths at the start of the row.
      row->add(toolkit::grow_spacer());
      return row;
    });
  });
  return host;
}

QWidget* chart_card(const lc::AllocationComparisonEntry& entry, size_t kind, const DetailFlags& flags,
                    const ChartSignals& c) {
  auto* card = box(Axis::Column, lc::chart_card_style);
  card->setObjectName(QStringLiteral("allocation-chart-card"));
  auto* header = box(Axis::Column, lc::card_header_style);
  header->add(toolkit::label(entry.account_name, app::theme::caption_strong_primary_style));
  auto* amount = toolkit::label(visibility::mask_amount(entry.total_text), lc::card_amount_style);
  amount->setObjectName(QStringLiteral("allocation-card-amount"));
  header->add(amount);
  card->add(header);

  // The kinds are numbered as in chart_of_kind; a change to the numbering has to be made in both
  // places.
  if (kind == 0) {
    auto* holder = box(Axis::Column, [] { return lc::chart_box_style(260, 0); });
    auto [items, centre, subtitle] = holder->scope().run([&] {
      return std::tuple{
          reactive::create_signal(lc::chart_items_from_slices(entry.slices)),
          reactive::create_signal(visibility::mask_amount(entry.total_text)),
          reactive::create_signal(lc::count_text(lc::securities_count(entry.slices), "securities"))};
    });
    auto* donut = new charts::DonutChartView(items, centre, subtitle, flags.donut);
    donut->set_currency(base_of(c));
    donut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    holder->add(donut);
    card->add(holder);
    return card;
  }
  if (kind == 1) {
    const size_t n = entry.slices.size();
    reactive::Signal<bool> detailed = flags.bar;
    auto* holder = box(Axis::Column, [detailed, n] {
      return detailed.get() ? lc::chart_box_style(lc::bar_list_height(n, true), 0)
                            : lc::chart_box_style(std::nullopt, 60);
    });
    auto items =
        holder->scope().run([&] { return reactive::create_signal(lc::treemap_items(entry.slices)); });
    auto* bars = new charts::BarChartView(items, detailed);
    bars->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    holder->add(bars);
    card->add(holder);
    return card;
  }
  auto* holder = box(Axis::Column, [] { return lc::chart_box_style(240, 0); });
  // The treemap needs a path signal, so each card gets an empty one of its own. Passing the page's
  // path would tie every card to the bucket opened on the main chart.
  auto [items, path] = holder->scope().run([&] {
    return std::tuple{reactive::create_signal(lc::treemap_items(entry.slices)),
                      reactive::create_signal(std::vector<std::string>{})};
  });
  auto* treemap = new charts::TreemapView(items, flags.treemap, path);
  treemap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  holder->add(treemap);
  card->add(holder);
  return card;
}

QWidget* comparison_grid(const std::vector<lc::AllocationComparisonEntry>& entries, size_t kind,
                         const DetailFlags& flags, const ChartSignals& c) {
  auto* grid = toolkit::box(toolkit::Axis::Column, lc::grid_style);
  grid->setObjectName(QStringLiteral("allocation-comparison-grid"));
  // Each row is a list of positions in `entries`. Four accounts give two rows of two, while three
  // fit in one row.
  for (const std::vector<size_t>& cards : lc::comparison_rows(entries.size())) {
    auto* row = toolkit::box(toolkit::Axis::Row, lc::grid_row_style);
    for (size_t i : cards) row->add(chart_card(entries[i], kind, flags, c));
    grid->add(row);
  }
  return grid;
}

}  // namespace vek::app::ui::allocation
