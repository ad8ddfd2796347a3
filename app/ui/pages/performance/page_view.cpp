/*
 * Assembles the performance page from the outside in: page creates the state and effects,
 * page_root picks the empty state or the body, and page_body stacks toolbar, chart card, widget
 * strip and metrics in a scroll area. The sections share one page state and one layout object.
 * Height trackers on the toolbar, the metrics and the viewport write into the layout's signals,
 * and the chart card is given that same layout. State is created in the scope of the view that
 * uses it, so it ends with that view.
 */
#include "app/ui/pages/performance/page_view.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/performance/metrics_header.h"
#include "app/logic/pages/performance/widgets/strip.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/state/network_state.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/performance/controls_view.h"
#include "app/ui/pages/performance/metrics_header_view.h"
#include "app/ui/pages/performance/widgets/strip_view.h"

namespace vek::app::ui::performance {

namespace {
// Becomes a child of the view it watches, so Qt deletes it together with that view and nobody has
// to keep a pointer to it. Resizes from before its construction are not seen.
class HeightTracker final : public QObject {
 public:
  HeightTracker(QWidget* view, reactive::Signal<double> height) : QObject(view), height_(height) {
    view->installEventFilter(this);
  }

 protected:
  // Qt delivers Resize after the widget has its new geometry, so height() is already the new
  // value. The cast holds because the constructor installs the filter on a QWidget and nowhere
  // else. The base call returns false, which lets the view go on to handle the event itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize)
      logic::track_height(height_, static_cast<double>(static_cast<QWidget*>(watched)->height()));
    return QObject::eventFilter(watched, event);
  }

 private:
  reactive::Signal<double> height_;
};

// The spacer splits the bar: title and switches stay at the start, the chips and the widgets
// button at the end. The widgets button is always built with hidden false here.
toolkit::View* toolbar(const logic::PerformancePageState& page, const logic::PageLayout& layout,
                       const logic::MetricsContext& metrics) {
  auto* bar = toolkit::box(toolkit::Axis::Flow, logic::toolbar_style);
  bar->setObjectName(QStringLiteral("performance-toolbar"));
  auto* title = toolkit::label(logic::kPageTitle, logic::page_title_style);
  title->setObjectName(QStringLiteral("performance-page-title"));
  bar->add(title);
  bar->add(chart_mode_switch(page.chart_mode, page.benchmark_shown));
  bar->add(line_style_switch(page.line_style));
  bar->add(toolkit::grow_spacer());
  // The flagged items keep together at the bar's end.
  auto* trailing = toolkit::box(toolkit::Axis::Row, logic::toolbar_trailing_style);
  trailing->add(events_chip_host(page));
  trailing->add(compare_chip_host(page, layout));
  trailing->add(benchmark_chip_host(page, layout));
  trailing->add(widgets_button(metrics, false));
  bar->add(trailing);
  return bar;
}
}  // namespace

void section_height_tracker(QWidget* view, reactive::Signal<double> height) {
  new HeightTracker(view, height);
}

// The layout and the metrics context come first because several sections below take them, and they
// live in the column's scope, so a rebuild of the body starts with fresh ones.
QWidget* page_body(const logic::PerformancePageState& page, const state::AppState& s) {
  auto* column = toolkit::box(toolkit::Axis::Column, logic::page_column_style);
  column->setObjectName(QStringLiteral("performance-page-body"));
  const logic::PageLayout layout = column->scope().run([&] { return logic::make_page_layout(page); });
  const logic::MetricsContext metrics = column->scope().run([&] { return logic::metrics_context(s, page); });

  auto* toolbar_section = toolkit::box(toolkit::Axis::Column, logic::toolbar_section_style);
  toolbar_section->add(toolbar(page, layout, metrics));
  toolbar_section->add(account_picker_host(page, s.portfolio.accounts));
  // The tracker sits on the section, not on the toolbar alone, so the account picker's height is
  // counted too.
  section_height_tracker(toolbar_section, layout.toolbar);
  column->add(toolbar_section);

  auto* card_frame = toolkit::box(toolkit::Axis::Column, logic::chart_card_frame_style);
  card_frame->add(chart_card(page, layout, s));
  column->add(card_frame);

  auto* strip_slot = new toolkit::View(toolkit::Axis::Column);
  strip_slot->setObjectName(QStringLiteral("performance-widget-slot"));
  app::performance::widgets::WidgetInputs inputs = column->scope().run(
      [&] { return app::performance::widgets::widget_inputs(page, s, layout.strip_height); });
  // Replaces the selection from widget_inputs with the layout's own index, so the strip's tabs and
  // the layout work on the same signal. This must happen before the lambda below copies `inputs`.
  inputs.selected = layout.widget_index;
  // Only the visibility flag is tracked. When it flips, the slot's child is rebuilt, and a hidden
  // strip becomes an empty view while the slot keeps its place in the column.
  toolkit::dyn_child(strip_slot, [inputs, visible = page.widgets_visible]() -> QWidget* {
    const bool shown = visible.get();
    return reactive::untrack([&] { return app::performance::widgets::widget_strip(inputs, shown); });
  });
  column->add(strip_slot);

  auto* metrics_section = toolkit::box(toolkit::Axis::Column, logic::metrics_section_style);
  auto* metrics_holder = toolkit::box(toolkit::Axis::Column, logic::metrics_holder_style);
  metrics_holder->add(metrics_area(metrics));
  metrics_section->add(metrics_holder);
  section_height_tracker(metrics_section, layout.metrics);
  column->add(metrics_section);

  QScrollArea* scroll = toolkit::transparent_scroll_area(column);
  scroll->setObjectName(QStringLiteral("performance-page-scroll"));
  auto* outer = toolkit::box(toolkit::Axis::Column, logic::page_scroll_style);
  outer->add(scroll);
  // The viewport is measured, not the column inside it. With 1100 px of content in a 700 px window
  // area the signal gets 700; the column's height would include the chart itself and feed its size
  // back into the layout.
  section_height_tracker(scroll->viewport(), layout.viewport);
  return outer;
}

QWidget* page_root(const logic::PerformancePageState& page, const state::AppState& s, bool has_history) {
  if (has_history) return page_body(page, s);
  auto* column = toolkit::box(toolkit::Axis::Column, logic::no_history_column_style);
  column->setObjectName(QStringLiteral("performance-no-history"));
  column->add(toolkit::label(logic::kPageTitle, app::theme::page_title_text_style));
  auto* holder = toolkit::box(toolkit::Axis::Column, logic::no_history_holder_style);
  // Both conditions are evaluated outside untrack, so a change of the network state or of the
  // portfolio signals that are read rebuilds the message, while building the message adds no
  // dependency. The network signal holds a number, hence the cast of the enum value.
  toolkit::dyn_child(holder, [network = s.status.network_state, portfolio = s.portfolio]() -> QWidget* {
    const bool offline = network.get() == uint8_t(state::NetworkState::Offline);
    const bool nothing_held = app::window::portfolio_is_empty(portfolio);
    return reactive::untrack(
        [&] { return components::empty_state(logic::no_history_spec(offline, nothing_held)); });
  });
  column->add(holder);
  return column;
}

QWidget* page(const state::AppState& s) {
  auto* outer = toolkit::box(toolkit::Axis::Column, logic::page_outer_style);
  outer->setObjectName(QStringLiteral("performance-page"));
  // The effects are installed on the finished state within the same scope, so they stop when the
  // outer view goes.
  const logic::PerformancePageState state = outer->scope().run([&] {
    logic::PerformancePageState p = logic::make_page_state(s);
    logic::install_page_effects(p, s);
    return p;
  });
  // The root is rebuilt only when the flag flips, not on every new snapshot.
  const reactive::Signal<bool> history = outer->scope().run([&] {
    // The flag starts with the present answer, read untracked, so the first build already shows
    // the right root.
    auto flag =
        reactive::create_signal(reactive::untrack([&] { return state.snapshot.with(state::has_history); }));
    // Depends on the snapshot alone, since the flag is read untracked. If successive snapshots
    // answer false, true, true, the flag is set once, at the second, and the third leaves the page
    // and its scroll position alone.
    reactive::create_effect([flag, snapshot = state.snapshot] {
      const bool now = snapshot.with(state::has_history);
      if (flag.get_untracked() != now) flag.set(now);
    });
    return flag;
  });
  auto* frame = toolkit::box(toolkit::Axis::Column, logic::page_frame_style);
  // The state is captured from outside the root, so page state outlives a switch between the empty
  // state and the body.
  toolkit::dyn_child(frame, [state, s, history]() -> QWidget* {
    const bool shown = history.get();
    return reactive::untrack([&] { return page_root(state, s, shown); });
  });
  outer->add(frame);
  return outer;
}

}  // namespace vek::app::ui::performance
