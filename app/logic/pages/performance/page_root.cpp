/*
 * Works out the Performance page's heights and availability flags, and supplies its empty state
 * and style records. `make_page_layout` creates one set of signals: the measured section heights,
 * written from outside through `track_height`, and the values derived from them. Its effects run
 * one way, from measured heights to the chart's height and from there to the strip's, and they
 * write only on a real change, so they settle. The widget index is the exception, as it is
 * synchronised with the window's choice in both directions.
 */
#include "app/logic/pages/performance/page_root.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/pages/performance/selection.h"

namespace vek::app::performance {

using theme::Length;
using theme::ThemeToken;

// `nothing_held` is tested first, so it decides the message even when offline.
components::EmptyStateSpec no_history_spec(bool offline, bool nothing_held) {
  components::EmptyStateSpec spec;
  spec.icon_svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
      "fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" "
      "stroke-linejoin=\"round\"><path d=\"M4 4v15a1 1 0 0 0 1 1h15\"/><path d=\"M7 14l3-3 3 3 5-5\"/></svg>";
  spec.title = std::string(kNoHistoryTitle);
  spec.message = std::string(nothing_held ? kNoHistoryNothingHeldMessage
                             : offline    ? kNoHistoryOfflineMessage
                                          : kNoHistoryMessage);
  return spec;
}

// An empty selection stands for the whole portfolio, so the number of accounts decides. Otherwise
// only selected ids the accounts know are counted: with accounts A and B, a selection of A and an
// unknown X gives 1, hence false, while A and B give 2, hence true. A repeated id counts each time
// it occurs.
bool compare_available(std::span<const std::pair<std::string, std::string>> accounts,
                       std::span<const std::string> selected) {
  if (selected.empty()) return accounts.size() > 1;
  size_t count = 0;
  for (const auto& account : accounts)
    count += static_cast<size_t>(std::count(selected.begin(), selected.end(), account.first));
  return count > 1;
}

uint32_t clamped_widget(uint32_t selected) { return std::min(selected, kLastWidget); }

// With the widgets shown the chart stays at its minimum and the strip gets the spare room.
// Otherwise the chart takes what the sections leave: a viewport of 900 with sections of 50, 40, 30
// and 100 gives 900 - 220 - 24 = 656, if that is above the minimum. Before anything is measured
// the sum is -24, so the minimum applies.
double chart_height(bool widgets_visible, const SectionHeights& h) {
  if (widgets_visible) return kMinChartHeight;
  return std::max(kMinChartHeight, h.viewport - h.toolbar - h.chart_header - h.ribbon - h.metrics - 24);
}

// Takes the chart's height as an argument, so it must be computed after it. A viewport of 1000, a
// chart of 400 and other sections totalling 220 leave 1000 - 620 - 36 = 344, raised to the minimum
// if lower.
double widget_strip_height(const SectionHeights& h, double chart) {
  return std::max(kMinStripHeight,
                  h.viewport - h.toolbar - h.chart_header - chart - h.ribbon - h.metrics - 36);
}

bool track_height(reactive::Signal<double> stored, double height) {
  const auto now = stored.try_get();
  // Changes of half a unit or less are dropped, so rounding in the layout does not set off another
  // round of it: 120 to 120.4 is ignored, 120 to 121 is stored. The comparison is with the stored
  // value, so a slow drift still gets through once it adds up. The negated form also rejects a NaN
  // height.
  if (!now || !(std::abs(*now - height) > 0.5)) return false;
  stored.set(height);
  return true;
}

namespace {
// Writes only when the value differs, so dependents are not woken for nothing. The untracked read
// keeps the calling effect from subscribing to its own output, and the alive check covers a target
// disposed of before the effect runs.
template <class T>
void keep(reactive::Signal<T> target, T next) {
  if (target.is_alive() && !(target.get_untracked() == next)) target.set(std::move(next));
}

// Uses tracked reads, so an effect calling this runs again when any of the five heights changes.
SectionHeights heights_of(const PageLayout& l) {
  return {l.viewport.get(), l.toolbar.get(), l.chart_header.get(), l.ribbon.get(), l.metrics.get()};
}

bool benchmark_in(const reactive::Signal<state::PortfolioSnapshot>& snapshot) {
  return snapshot.with([](const state::PortfolioSnapshot& s) { return !s.benchmark_series.empty(); });
}

// The nested reads subscribe a calling effect to both the snapshot and the selection, as either
// can change the answer.
bool compare_in(const PerformancePageState& page) {
  return page.snapshot.with([&](const state::PortfolioSnapshot& snap) {
    return page.selected_accounts.with([&](const std::vector<std::string>& selected) {
      return compare_available(scope_accounts(snap), selected);
    });
  });
}
}  // namespace

PageLayout make_page_layout(const PerformancePageState& page) {
  using reactive::create_signal;
  // The starting values are read untracked, so whoever builds the layout does not come to depend
  // on the page's signals; the effects below do the following.
  PageLayout l{
      .viewport = create_signal(0.0),
      .toolbar = create_signal(0.0),
      .chart_header = create_signal(0.0),
      .ribbon = create_signal(0.0),
      .metrics = create_signal(0.0),
      .chart_height = create_signal(0.0),
      .strip_height = create_signal(0.0),
      .benchmark_available = create_signal(reactive::untrack([&] { return benchmark_in(page.snapshot); })),
      .compare_available = create_signal(reactive::untrack([&] { return compare_in(page); })),
      .widget_index = create_signal(clamped_widget(page.widget_selected.get_untracked())),
  };
  // Gives both heights a usable value before any section is measured; the chart's comes first
  // because the strip's is computed from it.
  const SectionHeights none{};
  const double chart = chart_height(page.widgets_visible.get_untracked(), none);
  l.chart_height.set(chart);
  l.strip_height.set(widget_strip_height(none, chart));
  reactive::create_effect([l, visible = page.widgets_visible] {
    keep(l.chart_height, chart_height(visible.get(), heights_of(l)));
  });
  reactive::create_effect(
      [l] { keep(l.strip_height, widget_strip_height(heights_of(l), l.chart_height.get())); });
  reactive::create_effect(
      [l, snapshot = page.snapshot] { keep(l.benchmark_available, benchmark_in(snapshot)); });
  reactive::create_effect([l, page] { keep(l.compare_available, compare_in(page)); });
  // The window's choice shown clamped; a tab click on the strip goes back to the window.
  reactive::create_effect(
      [l, stored = page.widget_selected] { keep(l.widget_index, clamped_widget(stored.get())); });
  // Only the shown index is tracked here. If the stored choice were tracked too, a change made in
  // the window could run this effect first and be overwritten with the old index. Comparing
  // clamped values leaves an out-of-range choice as it is: with a last widget of 3, a stored 7
  // shows as 3 and stays 7 until another tab is picked.
  reactive::create_effect([l, stored = page.widget_selected] {
    const uint32_t shown = l.widget_index.get();
    if (stored.is_alive() && clamped_widget(stored.get_untracked()) != shown) stored.set(shown);
  });
  return l;
}

StyleRecord page_title_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_page_title);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::color(t, ThemeToken::TextPrimary);
  s.flex_shrink = 0;
  return s;
}

StyleRecord page_frame_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.padding = theme::Edges{32, 32, 32, 32};
  return s;
}

StyleRecord page_outer_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // A zero minimum lets this box become shorter than its content, as a flex item would otherwise
  // not shrink below it; the scrolling area, which reuses this style, depends on that.
  s.min_height = Length::px(0);
  return s;
}

StyleRecord no_history_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  return s;
}

StyleRecord no_history_holder_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  return s;
}

StyleRecord page_scroll_style() { return page_outer_style(); }

// No height is set, so the column grows with its sections and can exceed the viewport, as it does
// when the chart and strip are held at their minimums.
StyleRecord page_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

StyleRecord toolbar_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding.bottom = 12;
  // Keeps the section at its content's height when room is short, instead of squeezing the
  // controls.
  s.flex_shrink = 0;
  return s;
}

StyleRecord toolbar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  // The row gap matters once the controls wrap; it separates the wrapped lines, while the column
  // gap separates neighbours on one line.
  s.row_gap = 8;
  s.column_gap = 12;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

StyleRecord toolbar_trailing_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_shrink = 0;
  s.margin.left = 0;
  return s;
}

StyleRecord picker_holder_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.padding.top = 8;
  return s;
}

StyleRecord chart_card_frame_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding.bottom = 12;
  s.flex_shrink = 0;
  return s;
}

StyleRecord chart_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding.bottom = 10;
  s.flex_shrink = 0;
  // The width, padding and shrink settings go in first and `card_style` adds the card look to that
  // record.
  return components::card_style(std::move(s));
}

StyleRecord metrics_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding.top = 12;
  s.flex_shrink = 0;
  return s;
}

StyleRecord metrics_holder_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding.top = 8;
  return s;
}

}  // namespace vek::app::performance
