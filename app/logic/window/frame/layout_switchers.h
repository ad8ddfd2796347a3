#pragma once
// Keys and looks of the root layout's content switchers and the page hosts around them:
// the import page's width metrics (compact below 860, a rail of 280 below 1240, else 320)
// published only when they change, the import page's mode, and the page hosts' fill styles.

#include <cstdint>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/signals.h"
#include "reactive/reactive.h"

namespace vek::app::window {

inline constexpr double kCompactBelow = 860;
inline constexpr double kWideRailFrom = 1240;

struct LayoutMetrics {
  bool compact = false;
  double rail_width = 320;
  friend bool operator==(const LayoutMetrics&, const LayoutMetrics&) = default;
};

LayoutMetrics layout_metrics(double width);
// A change of compactness, or of the rail while not compact; the rail of a compact page is
// not compared.
bool metrics_changed(const LayoutMetrics& stored, const LayoutMetrics& next);
// Runs at once and on every width change; writes `metrics` only on a change by that rule.
void install_layout_metrics_memo(state::Signal<double> width, state::Signal<LayoutMetrics> metrics);

// The page hosts' containers.
theme::StyleRecord import_body_style();
theme::StyleRecord page_title_style();
theme::StyleRecord fill_style();
// Full size, not displayed while `hidden`.
theme::StyleRecord fill_hidden_style(bool hidden);

}  // namespace vek::app::window
