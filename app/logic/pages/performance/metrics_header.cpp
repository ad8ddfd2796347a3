/*
 * Gathers what the metrics band works on, flips its two flags and builds the style records of its
 * parts. The minimise, expand and toggle handlers all go through one helper, which changes the
 * signal first and saves the choice second, so the switch takes effect even with nothing to save
 * to. The context pairs the page's signals with the writer those handlers take. The style
 * functions hold no state and return a new record on each call.
 */
#include "app/logic/pages/performance/metrics_header.h"

#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/performance/page_state.h"

namespace vek::app::performance {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;

namespace {
// Both the pointer-like `writer` and the callable it holds are tested, since either may be empty;
// the flag changes in both cases. The key tells the two flags apart, as they share one writer.
void set_flag(const reactive::Signal<bool>& flag, bool on, std::string_view key,
              const state::SettingSaver& writer) {
  flag.set(on);
  if (writer && *writer) (*writer)(std::string(key), on ? "true" : "false");
}
}  // namespace

std::string_view customize_hint_text() { return "Right-click a card to customize"; }

std::string_view minimize_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M6 9l6 6 6-6"/></svg>)";
}

std::string_view expand_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M18 15l-6-6-6 6"/></svg>)";
}

std::string_view widgets_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
         R"(<rect x="3" y="3" width="8" height="8" rx="1.5"/><rect x="13" y="3" width="8" height="8" rx="1.5"/>)"
         R"(<rect x="3" y="13" width="8" height="8" rx="1.5"/><rect x="13" y="13" width="8" height="8" rx="1.5"/>)"
         R"(</svg>)";
}

MetricsContext metrics_context(const state::AppState& s, const PerformancePageState& page) {
  // The cleanup closure does nothing when it runs; it is there to hold the token. The local copy
  // goes away on return, so the closure keeps the token alive for the current scope, which ties
  // the deferral made from it to that scope. Calling this outside the band's scope would tie the
  // menu's deferred actions to the wrong lifetime.
  auto token = std::make_shared<int>(0);
  reactive::on_cleanup([token] {});
  const ui_context::UiContext* ui = ui_context::current();
  // Without a current UI context the deferral is made with a null scheduler.
  animation::Deferral later{ui ? ui->scheduler : nullptr, token};
  MetricsContext ctx;
  ctx.metrics = page.metrics;
  ctx.grid = *customize::surface_grid_context(s, kMetricsSurface, false, std::move(later));
  ctx.minimized = page.metrics_minimized;
  ctx.widgets_visible = page.widgets_visible;
  ctx.writer = s.shared->callbacks.jobs.preferences.save_performance_ui_pref;
  return ctx;
}

void minimize_metrics(const reactive::Signal<bool>& minimized, const state::SettingSaver& writer) {
  set_flag(minimized, true, kMetricsMinimizedKey, writer);
}

void expand_metrics(const reactive::Signal<bool>& minimized, const state::SettingSaver& writer) {
  set_flag(minimized, false, kMetricsMinimizedKey, writer);
}

void toggle_widgets(const reactive::Signal<bool>& visible, const state::SettingSaver& writer) {
  // The untracked read keeps a caller that runs inside an effect from subscribing to the flag it
  // is about to change.
  set_flag(visible, !visible.get_untracked(), kWidgetsVisibleKey, writer);
}

StyleRecord strip_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return components::card_style(std::move(s));
}

StyleRecord strip_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = s.column_gap = 8;
  s.padding = {10, 12, 6, 12};
  s.flex_shrink = 0;
  return s;
}

StyleRecord bare_strip_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Start;
  s.row_gap = s.column_gap = 8;
  s.padding.top = 8;
  return s;
}

StyleRecord minimized_bar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(44);
  s.align_items = AlignItems::Center;
  s.padding.left = s.padding.right = 12;
  s.row_gap = s.column_gap = 8;
  s.cursor = theme::Cursor::Pointer;
  s = components::card_style(std::move(s));
  // The hover look is edited after `card_style` has returned, so it is added to the finished card
  // record and cannot be replaced by it.
  StyleRecord& hover = s.hover.edit();
  hover.set_border(1, theme::color(ThemeToken::BorderDefault));
  return s;
}

StyleRecord compact_row_style() {
  StyleRecord s;
  s.row_gap = s.column_gap = 18;
  s.align_items = AlignItems::Center;
  // Packed at the start (the bar's spacer takes the room after it) and free to shrink to
  // nearly nothing, cutting the items past its end: one pixel, as no minimum is the items'.
  s.min_width = Length::px(1);
  return s;
}

StyleRecord widgets_wrapper_style(bool hidden) {
  StyleRecord s;
  // When shown, `display` is left at the record's default instead of being forced to a value.
  if (hidden) s.display = theme::Display::None;
  return s;
}

}  // namespace vek::app::performance
