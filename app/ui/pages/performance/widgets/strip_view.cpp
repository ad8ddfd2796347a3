/*
 * Builds the widget card under the chart: a header with tabs, description and timeframe chips, and
 * a host showing the selected widget. Clicks write the selection or timeframe through logic calls,
 * and the tabs, the description and the host react to the signals they read. A new tab rebuilds
 * the host, while new data rebuild only the body inside its data box.
 */
#include "app/ui/pages/performance/widgets/strip_view.h"

#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/performance/widgets/bodies_view.h"
#include "app/ui/pages/performance/widgets/trades_view.h"

namespace vek::app::performance::widgets {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// A box whose one child `build` makes from a memo's data, rebuilt for every new value.
template <class Data>
QWidget* data_box(std::function<Data()> data, std::function<QWidget*(const Data&)> build) {
  // `data` runs tracked, so what it reads decides when the child is rebuilt; `build` runs
  // untracked. The value lives only during the build, so widgets must copy what their callbacks
  // use later.
  View* box = ui::toolkit::box(Axis::Column, fill_box_style);
  ui::toolkit::dyn_child(box, [data = std::move(data), build = std::move(build)] {
    const Data d = data();
    return reactive::untrack([&] { return build(d); });
  });
  return box;
}

QWidget* tabs(const WidgetInputs& in) {
  std::vector<QWidget*> children;
  // The index doubles as the widget kind, so the enumerators must run from 0 to kWidgetCount - 1
  // without gaps.
  for (uint32_t i = 0; i < kWidgetCount; ++i) {
    // Each tab compares the selection with its own index inside its style, so a selection change
    // restyles tabs without rebuilding them.
    auto* tab = ui::toolkit::label(widget_title(static_cast<WidgetKind>(i)),
                                   [sel = in.selected, i] { return tab_style(sel.get() == i); });
    tab->setObjectName(QStringLiteral("widget-tab-%1").arg(i));
    tab->set_on_click([in, i] {
      select_widget(in, i);
      return ui::toolkit::EventFlow::Stop;
    });
    children.push_back(tab);
  }
  return ui::components::tight_row(std::move(children));
}

QWidget* timeframe_chips(const WidgetInputs& in) {
  std::vector<QWidget*> children;
  for (size_t i = 0; i < kTimeframeCount; ++i) {
    const auto tf = static_cast<WidgetTimeframe>(i);
    auto* chip = ui::toolkit::label(timeframe_label(tf),
                                    [in, tf] { return timeframe_chip_style(selected_timeframe(in) == tf); });
    // The object name is made from the visible label, so rewording a label also changes the name
    // by which the chip can be found.
    chip->setObjectName(QStringLiteral("timeframe-chip-%1").arg(ui::toolkit::text_of(timeframe_label(tf))));
    chip->set_on_click([in, tf] {
      set_widget_timeframe(in, tf);
      return ui::toolkit::EventFlow::Stop;
    });
    children.push_back(chip);
  }
  return ui::components::tight_row(std::move(children));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

// Called afresh for each selected kind, so a memo is created per visit and the lambdas keep a copy
// of its handle.
QWidget* widget_host(WidgetKind kind, const WidgetInputs& in) {
  switch (kind) {
    case WidgetKind::Trades: return trades_widget(in);
    case WidgetKind::Flows: {
      const auto memo = flows_memo(in);
      return data_box<FlowsData>([memo, in] { return flows_data(memo, in); }, flows_body);
    }
    case WidgetKind::Dividends: {
      const auto memo = dividends_memo(in);
      return data_box<DividendsData>([memo, in] { return dividends_data(memo, in); }, dividends_body);
    }
    case WidgetKind::Movers: {
      // Runs once per build of the movers host, not on each data change, because it stands outside
      // the data box.
      request_missing_history(in);
      const auto memo = movers_memo(in);
      return data_box<MoversData>([memo] { return memo.get(); },
                                  [in](const MoversData& m) { return movers_body(m, in.amounts_hidden); });
    }
  }
  // Reached only for a value outside the listed kinds; the caller still gets a valid empty view.
  return new View(Axis::Column);
}

QWidget* widget_strip(const WidgetInputs& in, bool visible) {
  // A hidden strip returns before anything is bound, so it runs no effects and computes no widget
  // data.
  if (!visible) return new View(Axis::Column);
  View* card = ui::toolkit::box(Axis::Column, [h = in.card_height] { return strip_card_style(h.get()); });
  card->setObjectName(QStringLiteral("widget-strip"));
  // Tied to the card's scope, so saving the selection stops when the strip is hidden.
  card->scope().run([&] { persist_selected_widget(in); });

  View* header = ui::toolkit::box(Axis::Row, strip_header_style);
  header->add(tabs(in));
  auto* description = ui::toolkit::label("", theme::label_10_5_secondary_style);
  description->setObjectName(QStringLiteral("widget-description"));
  ui::toolkit::bind_text(description, [in] { return std::string(selected_description(in)); });
  header->add(description);
  header->add(ui::toolkit::grow_spacer());
  header->add(ui::toolkit::box(Axis::Row, divider_style));
  header->add(timeframe_chips(in));
  card->add(header);

  View* host = ui::toolkit::box(Axis::Column, host_body_style);
  host->setObjectName(QStringLiteral("widget-host"));
  // Only the selected index is tracked. Going from Flows to Movers replaces the host's child and
  // leaves the header in place.
  ui::toolkit::dyn_child(host, [in] {
    const WidgetKind kind = widget_kind(in.selected.get());
    return reactive::untrack([&] { return widget_host(kind, in); });
  });
  card->add(host);
  return card;
}

}  // namespace vek::app::performance::widgets
