#pragma once
// The Performance page's metrics band on real widgets: the strip of metric cards (with its
// "Metrics" header and "Minimize metrics" button, or bare), the minimised bar, the band
// that shows one or the other by the page's flag, and the "Widgets" button.

#include "app/logic/pages/performance/metrics_header.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::sortable {
class CardStrip;
}

namespace vek::app::ui::performance {

namespace logic = app::performance;

// The strip: one card per shown metric in the list's order, reordered by dragging, a right
// press on the empty area opening the metrics' menu. `strip_out` receives the cards' grid.
toolkit::View* metrics_strip(const logic::MetricsContext& ctx, bool show_minimize, bool show_header,
                             sortable::CardStrip** strip_out = nullptr);
// The 44 px bar of compact items with the "Expand metrics" button; a click anywhere
// expands, a right press opens the menu.
toolkit::View* minimized_bar(const logic::MetricsContext& ctx);
// The strip with its header while the flag is off, the bar while it is on.
toolkit::View* metrics_header(const logic::MetricsContext& ctx, bool minimized);
// Follows the flag: rebuilt as the strip or the bar whenever it changes.
toolkit::View* metrics_area(const logic::MetricsContext& ctx);
// The "Widgets" icon button, drawn active while the widgets show; takes no room while
// `hidden`.
toolkit::View* widgets_button(const logic::MetricsContext& ctx, bool hidden);

}  // namespace vek::app::ui::performance
