/*
 * Builds the band of portfolio metrics in two forms, a strip of draggable cards and a thin bar of
 * compact items, and swaps one for the other. metrics_area reads the minimized flag and asks
 * metrics_header for the matching form, while the buttons write that flag through logic calls, so
 * a click comes back as a rebuild. Both forms take their order and visibility from ctx.grid.list
 * and make their own metric entries in the scope of their root view. Callbacks copy the handles
 * they need out of the context, because they run long after the builder has returned.
 */
#include "app/ui/pages/performance/metrics_header_view.h"

#include <QMouseEvent>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/press_box.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/performance/metric_cards_view.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::performance {

namespace {
using toolkit::PressBox;
using Entries = std::shared_ptr<const std::vector<logic::MetricEntry>>;

// A right press on the strip or the bar themselves: the surface's menu without a metric.
std::function<bool(QWidget&, QMouseEvent*)> surface_menu_press(const logic::MetricsContext& ctx) {
  // Only ctx.grid is captured, by value, as the reference to ctx need not outlive this call. The
  // result is true only if a right press reaches the menu call and that call answers Stop; other
  // buttons give false at once.
  return [grid = ctx.grid](QWidget& self, QMouseEvent* e) {
    if (e->button() != Qt::RightButton) return false;
    // The corner of the widget in window coordinates goes along with the press position, which is
    // local to the widget. For a widget at (200, 80) pressed 15 right and 10 down, the menu call
    // gets (15, 10) and (200, 80) as separate values.
    const QPoint origin = self.mapTo(self.window(), QPoint(0, 0));
    const app::components::CardPointerEvent event{app::components::PointerPhase::Down,
                                                  app::components::PointerButton::Secondary,
                                                  e->position().x(), e->position().y()};
    // Signals read while the menu opens must not become dependencies of whatever reactive
    // computation may be running.
    return reactive::untrack([&] {
      return logic::metric_context_menu(grid, std::nullopt, event,
                                        {double(origin.x()), double(origin.y())}) ==
             app::components::EventFlow::Stop;
    });
  };
}

// Linear search by id that gives the first match, or null for an unknown id. The pointer points
// into `entries`, so it is valid only while that vector lives unchanged; callers here hold it
// through a shared pointer to a const vector.
const logic::MetricEntry* find_entry(const std::vector<logic::MetricEntry>& entries, const std::string& id) {
  for (const logic::MetricEntry& e : entries)
    if (e.id == id) return &e;
  return nullptr;
}

toolkit::View* minimize_button(const logic::MetricsContext& ctx) {
  components::IconButtonSpec spec;
  spec.icon = components::SvgSource{std::string(logic::minimize_icon_svg())};
  spec.icon_size = 15;
  spec.button_size = 28;
  spec.tooltip = std::string(logic::kMinimizeMetricsTooltip);
  // The handler owns copies of the two handles it needs, so it does not depend on the lifetime of
  // `ctx`.
  spec.on_click = std::make_shared<const std::function<void()>>(
      [minimized = ctx.minimized, writer = ctx.writer] { logic::minimize_metrics(minimized, writer); });
  auto* button = components::icon_button(std::move(spec));
  button->setObjectName(QStringLiteral("performance-minimize-metrics"));
  return button;
}
}  // namespace

// The order of steps matters: the entries and the drag state must exist before the grid, because
// the grid's card factory captures both, and the drag state can be filled in only after the grid
// has been made. The header flag also picks the axis: a column puts the header above the cards, a
// row puts the button after them.
toolkit::View* metrics_strip(const logic::MetricsContext& ctx, bool show_minimize, bool show_header,
                             sortable::CardStrip** strip_out) {
  auto* strip_view = new toolkit::View(show_header ? toolkit::Axis::Column : toolkit::Axis::Row);
  strip_view->setObjectName(QStringLiteral("performance-metrics-strip"));
  toolkit::bind(strip_view, show_header ? logic::strip_card_style : logic::bare_strip_style);

  // One set of definitions for the strip; its sign effect ends with the strip.
  const Entries entries = strip_view->scope().run([&] {
    // The vector is shared because the card factory and the id test below both keep it for as long
    // as the grid may call them.
    return std::make_shared<const std::vector<logic::MetricEntry>>(logic::return_metrics_panel(ctx.metrics));
  });
  // Copies of `look` share one state slot and one signal. The signal therefore has to be created
  // before the factory copies `look`; a copy taken earlier would not see it turn true.
  CardStripState look;
  strip_view->scope().run([&] { look.ready = reactive::create_signal(false); });

  auto* area = new PressBox(toolkit::Axis::Row, surface_menu_press(ctx));
  area->setObjectName(QStringLiteral("performance-cards-area"));
  toolkit::bind(area, [show_header] { return app::components::metric_strip_style(show_header); });
  sortable::CardStrip* cards = customize::sortable_card_grid(
      ctx.grid.list, ctx.grid.on_change,
      [ctx, entries, look](const std::string& id) -> toolkit::View* {
        // A stored id with no matching entry yields null instead of a card. The last argument of
        // the grid call answers the same question without building anything, so the two must use
        // the same lookup.
        const logic::MetricEntry* entry = find_entry(*entries, id);
        return entry ? metric_card(ctx, look, *entry) : nullptr;
      },
      app::sortable::CardGridLayout::Wrap,
      [entries](const std::string& id) { return find_entry(*entries, id) != nullptr; });
  *look.state = cards->state();
  // The slot is filled on the line above before the flag is raised, so code that reacts to `ready`
  // finds the grid's state already there.
  look.ready.set(true);
  // The grid wraps: as narrow as one card, not as wide as its widest row.
  toolkit::bind(cards, [] {
    app::theme::StyleRecord st;
    st.flex_grow = 1;
    st.min_width = app::theme::Length::px(120);
    return st;
  });
  area->add(cards);
  // The caller may pass null, the default, when it has no use for the grid.
  if (strip_out) *strip_out = cards;

  // An empty view stands in when there is no minimize button, so both layouts below can add
  // `button` without a test.
  QWidget* button = show_minimize ? static_cast<QWidget*>(minimize_button(ctx)) : new toolkit::View;
  if (show_header) {
    auto* header = toolkit::box(toolkit::Axis::Row, logic::strip_header_style);
    header->add(toolkit::label(logic::kMetricsTitle, app::theme::label_12_secondary_style));
    header->add(toolkit::label(logic::customize_hint_text(), app::theme::label_10_5_secondary_style));
    header->add(toolkit::grow_spacer());
    header->add(button);
    strip_view->add(header);
    strip_view->add(area);
  } else {
    strip_view->add(area);
    strip_view->add(button);
  }
  return strip_view;
}

// Expanding is wired twice, to a click on the bar and to the button at its end, and both do the
// same write. The right press is handled by the shared surface handler, which ignores the left
// button.
toolkit::View* minimized_bar(const logic::MetricsContext& ctx) {
  auto* bar = new PressBox(toolkit::Axis::Row, surface_menu_press(ctx));
  bar->setObjectName(QStringLiteral("performance-metrics-bar"));
  toolkit::bind(bar, logic::minimized_bar_style);
  bar->set_on_click([minimized = ctx.minimized, writer = ctx.writer] {
    logic::expand_metrics(minimized, writer);
    return toolkit::EventFlow::Stop;
  });

  const Entries entries = bar->scope().run([&] {
    return std::make_shared<const std::vector<logic::MetricEntry>>(logic::return_metrics_panel(ctx.metrics));
  });
  auto* row = toolkit::box(toolkit::Axis::Row, logic::compact_row_style);
  row->setObjectName(QStringLiteral("performance-compact-row"));
  // The list function reads the preferences and picks the visible entries in order; items are
  // keyed by metric id, so ids must be unique within the panel. The key is copied into a string
  // and does not point into an entry.
  toolkit::keyed_list<logic::MetricEntry, std::string>(
      row, [prefs = ctx.grid.list, entries] { return logic::visible_metrics(prefs, *entries); },
      [](const logic::MetricEntry& e) { return std::string(e.id); },
      [ctx](const logic::MetricEntry& e) -> QWidget* { return compact_metric_item(ctx, e); });
  bar->add(row);
  // The spacer takes up the free width and pushes the expand button to the far end.
  bar->add(toolkit::grow_spacer());

  components::IconButtonSpec spec;
  spec.icon = components::SvgSource{std::string(logic::expand_icon_svg())};
  spec.icon_size = 14;
  spec.button_size = 26;
  spec.tooltip = std::string(logic::kExpandMetricsTooltip);
  spec.on_click = std::make_shared<const std::function<void()>>(
      [minimized = ctx.minimized, writer = ctx.writer] { logic::expand_metrics(minimized, writer); });
  auto* expand = components::icon_button(std::move(spec));
  expand->setObjectName(QStringLiteral("performance-expand-metrics"));
  bar->add(expand);
  return bar;
}

// In the strip form both flags are true: the header is shown and holds the minimize button. The
// bare form is reached only by calling metrics_strip directly.
toolkit::View* metrics_header(const logic::MetricsContext& ctx, bool minimized) {
  return minimized ? minimized_bar(ctx) : metrics_strip(ctx, true, true);
}

toolkit::View* metrics_area(const logic::MetricsContext& ctx) {
  auto* area = new toolkit::View(toolkit::Axis::Column);
  area->setObjectName(QStringLiteral("performance-metrics"));
  toolkit::bind(area, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::percent(100);
    st.flex_shrink = 0;
    return st;
  });
  // The flag is read outside untrack and is thus the one dependency of this child. The builders
  // run inside it, as otherwise any signal they happened to read would tear down and rebuild the
  // whole band.
  toolkit::dyn_child(area, [ctx]() -> QWidget* {
    const bool minimized = ctx.minimized.get();
    return reactive::untrack([&] { return metrics_header(ctx, minimized); });
  });
  return area;
}

// `hidden` is a plain bool fixed at build time, so changing it takes a new button, whereas the
// active look comes from the widgets_visible signal and follows it.
toolkit::View* widgets_button(const logic::MetricsContext& ctx, bool hidden) {
  auto* wrapper = toolkit::box(toolkit::Axis::Row, [hidden] { return logic::widgets_wrapper_style(hidden); });
  components::IconButtonSpec spec;
  spec.active = ctx.widgets_visible;
  spec.icon = components::SvgSource{std::string(logic::widgets_icon_svg())};
  spec.icon_size = 15;
  spec.button_size = 28;
  spec.tooltip = std::string(logic::kWidgetsTooltip);
  spec.on_click = std::make_shared<const std::function<void()>>(
      [visible = ctx.widgets_visible, writer = ctx.writer] { logic::toggle_widgets(visible, writer); });
  auto* button = components::icon_button(std::move(spec));
  button->setObjectName(QStringLiteral("performance-widgets-button"));
  wrapper->add(button);
  return wrapper;
}

}  // namespace vek::app::ui::performance
