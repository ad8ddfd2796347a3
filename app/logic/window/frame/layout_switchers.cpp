/*
 * Turns the window width into the import page's layout metrics and builds style records for the
 * page hosts. An effect reads the width signal, recomputes the metrics and writes them to a second
 * signal only when they differ in a way the layout uses, so a resize within one band wakes no
 * follower. The style functions stand apart from that path and build a fresh record on each call.
 */
#include "app/logic/window/frame/layout_switchers.h"

#include <memory>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::window {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

void full_size(StyleRecord& s) {
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
}
}  // namespace

LayoutMetrics layout_metrics(double width) {
  // Both bounds belong to the wider side: 859 gives compact, 860 gives not compact with 280, 1240
  // gives 320.
  return {width < kCompactBelow, width < kWideRailFrom ? 280.0 : 320.0};
}

bool metrics_changed(const LayoutMetrics& stored, const LayoutMetrics& next) {
  if (stored.compact != next.compact) return true;
  return !next.compact && stored.rail_width != next.rail_width;
}

void install_layout_metrics_memo(state::Signal<double> width, state::Signal<LayoutMetrics> metrics) {
  reactive::create_effect([width, metrics] {
    const LayoutMetrics next = layout_metrics(width.get());
    // The stored value is read untracked, so the effect does not depend on the signal it writes.
    if (metrics_changed(metrics.get_untracked(), next)) metrics.set(next);
  });
}

theme::StyleRecord import_body_style() {
  StyleRecord s;
  full_size(s);
  s.background = theme::color(theme::current(), T::BgPrimary);
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord page_title_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_page_title);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::color(t, T::TextPrimary);
  s.padding = theme::Edges{24, 32, 12, 32};
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord fill_style() {
  StyleRecord s;
  full_size(s);
  s.flex_grow = 1;
  s.min_height = theme::Length::px(0);
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord fill_hidden_style(bool hidden) {
  StyleRecord s;
  full_size(s);
  if (hidden) s.display = theme::Display::None;
  return s;
}

}  // namespace vek::app::window
