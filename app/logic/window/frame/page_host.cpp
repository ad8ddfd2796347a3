/*
 * Decides what a page's container holds and how it looks, and formats the timing lines. A page's
 * built flag is raised by an effect on the current view and the build-ahead flag; that flag, the
 * pending state and the load error then select the content to show. The container's style hides a
 * page that is not current and can log the time since a switch. The rules are plain functions of
 * their arguments, and the effect and the signal overload of the style apply them to signals.
 */
#include "app/logic/window/frame/page_host.h"

#include <cstdio>

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

void write_stderr(const std::string& line) {
  // The newline is joined on first so that text and line end go out in one write.
  const std::string out = line + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
}
}  // namespace

PageHostInputs page_host_inputs(const state::AppState& s) {
  // Filled by position, so the order here must follow the field order of PageHostInputs.
  return {s.nav.current_view,
          s.nav.prebuild,
          s.portfolio.portfolio_not_ready,
          s.portfolio.portfolio_load_error,
          s.portfolio.recomputing_in,
          s.shared->callbacks.startup_tasks.retry_portfolio_load,
          process_perf_log()};
}

state::Signal<bool> prebuild_flag(const PageHostInputs& in, state::View page) {
  if (auto it = in.prebuild.find(page); it != in.prebuild.end()) return it->second;
  // This signal is in no map, so a later call for the same page gets a different one, and setting
  // one does not reach the other.
  return reactive::create_signal(false);
}

bool page_built(bool built, state::View current, state::View page, bool prebuilt) {
  return built || current == page || prebuilt;
}

void install_built_flag_effect(state::Signal<bool> built, state::Signal<state::View> current,
                               state::View page, state::Signal<bool> prebuild) {
  reactive::create_effect([built, current, page, prebuild] {
    // Both signals are read with a tracked get before anything is decided, so a change of either
    // runs the effect again. The built flag is read untracked because the effect writes it.
    const state::View now = current.get();
    const bool ahead = prebuild.get();
    const bool was = built.get_untracked();
    // The rule returns true for a page already built, so the two sides differ only on the step
    // from false to true. That is why the value written is the constant true and leaving the page
    // does not reset it.
    if (page_built(was, now, page, ahead) != was) built.set(true);
  });
}

bool page_pending(state::View page, bool portfolio_not_ready) {
  return state::view_needs_portfolio(page) && portfolio_not_ready;
}

bool page_shows_base_figures(state::View page) {
  // The notes need the portfolio for their links, not for figures.
  return state::view_needs_portfolio(page) && page != state::View::Notes;
}

bool page_recomputing(state::View page, const std::optional<core::Currency>& recomputing_in) {
  // Notes needs the portfolio and so can be pending, yet it never reports a recomputation.
  return recomputing_in.has_value() && page_shows_base_figures(page);
}

std::string recomputing_title(core::Currency base) {
  return "Recomputing in " + std::string(core::code(base)) + "…";
}

PageContent page_content(bool built, bool pending, bool load_failed) {
  // The order matters: an unbuilt page stays empty even after a failed load, and a load error
  // counts only while the page is pending. A built page that does not wait for the portfolio shows
  // its content whatever the error.
  if (!built) return PageContent::Empty;
  if (!pending) return PageContent::Page;
  return load_failed ? PageContent::Failed : PageContent::Loading;
}

PerfLog process_perf_log() { return {perf::tracing_on(), write_stderr}; }

std::string perf_ms_line(std::string_view label, double ms) {
  char figure[32];
  // The size passed bounds the write, so a longer figure would be cut rather than overrun the
  // buffer. 1234.56 is written as "1234.6".
  std::snprintf(figure, sizeof figure, "%.1f", ms);
  return "[vek-perf] " + std::string(label) + ": " + figure + "ms";
}

double precise_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  if (end <= start) return 0.0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  // Whole seconds and the remainder are converted apart, so the large part stays exact in a
  // double. For 1,234,567,890 ns that is 1 and 0.23456789, together 1234.56789 ms.
  const double seconds = static_cast<double>(ns / 1'000'000'000);
  const double fraction = static_cast<double>(ns % 1'000'000'000) / 1e9;
  return (seconds + fraction) * 1000.0;
}

theme::StyleRecord page_style(state::View current, state::View page, const PerfLog& log,
                              std::optional<std::chrono::steady_clock::time_point> switched,
                              std::chrono::steady_clock::time_point now) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  // Returns before the log step, so a hidden page writes no timing line.
  if (current != page) {
    s.display = theme::Display::None;
    return s;
  }
  // A least width of its own, so a page's content never sets the window's: a page laid out
  // for more room than it is given (the notes' two columns for a moment, before they learn
  // their width) takes the room there is instead of widening the window past the person's.
  s.min_width = theme::Length::px(1);
  // The writer is tested as well as the switch, since calling an empty std::function throws.
  if (log.on && switched && log.write) {
    log.write(perf_ms_line("nav -> " + std::string(state::view_label(page)), precise_ms(*switched, now)));
  }
  return s;
}

theme::StyleRecord page_style(state::Signal<state::View> current, state::View page) {
  const auto now = std::chrono::steady_clock::now();
  // The tracked read makes the binding that calls this run again on a view change. The default log
  // is off and no switch time is passed, so nothing is written.
  return page_style(current.get(), page, PerfLog{}, std::nullopt, now);
}

theme::StyleRecord page_panel_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.padding = theme::Edges{48, 48, 48, 48};
  return s;
}

theme::StyleRecord page_panel_title_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = 18.0F;
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, T::TextPrimary);
  return s;
}

theme::StyleRecord page_panel_detail_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, T::TextSecondary);
  return s;
}

theme::StyleRecord page_recomputing_strip_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(16, 8);
  s.row_gap = 2;
  s.align_items = theme::AlignItems::Start;
  s.flex_shrink = 0;
  s.background = theme::color(T::BgSecondary);
  return s;
}

theme::StyleRecord page_recomputing_title_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, T::TextPrimary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord page_recomputing_detail_style() {
  // Wraps in a narrow page rather than running past it.
  theme::StyleRecord s = page_panel_detail_style();
  // Wrapping needs a bound to wrap at, which the maximum width below gives.
  s.text_overflow = theme::TextOverflow::Wrap;
  s.max_width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord page_panel_message_style() {
  theme::StyleRecord s = page_panel_detail_style();
  s.max_width = theme::Length::px(420);
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

void retry_portfolio_load(const state::Slot<void()>& retry) {
  // The slot is tested first and then what it holds, so an action missing at either level makes
  // this do nothing.
  if (retry && *retry) (*retry)();
}

}  // namespace vek::app::window
