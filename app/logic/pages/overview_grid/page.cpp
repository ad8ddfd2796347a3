/*
 * Sets up the Overview page's shared reactive state and computes the text, sizes and styles its
 * views use. make_overview_ctx creates the signals and then registers effects that copy window
 * state into them, each comparing against an untracked read so that it never subscribes to the
 * signal it writes. The store and request helpers below follow the same compare-then-set pattern
 * and report whether anything was written. The date, banner and age functions are plain
 * calculations on their arguments. The style functions build a fresh record per call from the
 * current theme, so a record already handed out keeps its old colours.
 */
#include "app/logic/pages/overview_grid/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/frame/root_bindings.h"
#include "core/data_age.h"
#include "core/datetime.h"

namespace vek::app::overview_grid {

namespace {
using theme::AlignItems;
using theme::Cursor;
using theme::Display;
using theme::JustifyContent;
using theme::Length;
using theme::Position;
using Token = core::theme::ThemeToken;

// The size is used exactly as passed; empty_grid_label_style is the one caller that multiplies in
// the theme's font scale first.
StyleRecord page_plain(float size, Token tone) {
  StyleRecord s;
  s.font_size = size;
  s.color = theme::color(tone);
  return s;
}

StyleRecord strong(float size, Token tone) {
  StyleRecord s = page_plain(size, tone);
  s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

void full_size(StyleRecord& s) {
  s.width = Length::percent(100);
  s.height = Length::percent(100);
}
}  // namespace

// Must run inside a reactive scope, which owns the signals and effects made here. The effects
// outlive this call, so they capture signals and the state by value rather than referring to the
// local `ctx` or the parameter. The first values are read untracked, which keeps the calling scope
// from rerunning when the view or the histories change.
OverviewCtx make_overview_ctx(const state::AppState& s) {
  OverviewCtx ctx{
      .state = s,
      .page_origin = reactive::create_signal(Point{}),
      .page_size = reactive::create_signal(Point{}),
      .scroll_delta = reactive::create_signal(sortable::ScrollRequest{}),
      .overview_active = reactive::create_signal(s.nav.current_view.get_untracked() == state::View::Overview),
      .overview_series = reactive::create_signal(reactive::untrack([&] { return history_stamps(s); })),
      .held_symbols = reactive::create_signal(std::vector<std::string>()),
      .widget_data = reactive::create_signal(performance::PerformanceMetrics{}),
      .derivation_inputs = reactive::create_signal(std::make_shared<const performance::DerivationInputs>()),
  };
  // Moving between two pages that are both not the Overview leaves the flag at false and wakes
  // none of its readers.
  reactive::create_effect([active = ctx.overview_active, view = s.nav.current_view] {
    const bool now = view.get() == state::View::Overview;
    if (active.get_untracked() != now) active.set(now);
  });
  // The memo is held by shared pointer so that it survives from one run of the effect to the next;
  // history_stamps gets it back each time.
  reactive::create_effect([series = ctx.overview_series, s, memo = std::make_shared<StampMemo>()] {
    HistoryStamps next = history_stamps(s, memo.get());
    if (series.get_untracked() != next) series.set(next);
  });
  // Built on the workers: at the largest portfolio a build reads every transaction. The
  // widgets compute nothing from the empty stand-in before it lands.
  performance::derivation_inputs_effect(s, ctx.overview_active, ctx.derivation_inputs);
  // Remembers the last request between runs of the effect below; it isn't part of the context, so
  // nothing else on the page sees it.
  const auto asked = reactive::create_signal(MarketRequest{});
  reactive::create_effect([asked, s] {
    std::vector<std::string> symbols = market_widget_symbols(s.layout.overview_layout);
    // Read before the early return, so the effect follows the quote time even on a run that asks
    // for nothing.
    std::optional<std::string> as_of = s.status.last_sync_at.get();
    // The request is recorded here, before the callbacks run. It therefore counts as asked even if
    // a callback is absent, and isn't repeated until the symbols or the quote time change.
    if (!market_request_due(asked, symbols, std::move(as_of))) return;
    const state::JobSlots& jobs = s.shared->callbacks.jobs;
    // Signals the callbacks happen to read must not become dependencies of this effect, or
    // unrelated changes would rerun it.
    reactive::untrack([&] {
      // Two checks are needed: the slot itself may be unset, and the function it holds may be
      // empty.
      if (jobs.market_data.load_market_snapshot && *jobs.market_data.load_market_snapshot)
        (*jobs.market_data.load_market_snapshot)(symbols);
      if (jobs.market_data.load_market_events && *jobs.market_data.load_market_events)
        (*jobs.market_data.load_market_events)(symbols);
    });
  });
  // A snapshot without held symbols leaves the previous list in place, since store_row_symbols
  // ignores an empty one.
  reactive::create_effect([held = ctx.held_symbols, snapshot = s.portfolio.portfolio_snapshot] {
    store_row_symbols(held, snapshot.with([](const state::PortfolioSnapshot& p) { return held_symbols(p); }));
  });
  return ctx;
}

// Divisions drop the remainder: 59 seconds is "just now", 3599 is "59m ago" and 86399 is "23h
// ago". A quote time ahead of `now` gives a negative count, which falls into the first case.
std::string quote_age_text(core::Instant at, core::Instant now) {
  const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now - at).count();
  if (seconds < 60) return "just now";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m ago";
  if (seconds < 86400) return std::to_string(seconds / 3600) + "h ago";
  // The floor of 1 keeps an age of a full 24 hours or more from ever reading "0d ago".
  return std::to_string(std::max<int64_t>(core::days_old(at, now), 1)) + "d ago";
}

// Both fields are clamped before use, so an out-of-range weekday can't index past the table.
// tm_mon counts from 0 while std::chrono::month counts from 1, hence the added 1: December is 11
// and becomes 12.
std::string local_date_text(const std::tm& local) {
  static constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const auto day = static_cast<size_t>(std::clamp(local.tm_wday, 0, 6));
  const auto month = static_cast<unsigned>(std::clamp(local.tm_mon, 0, 11) + 1);
  return std::string(kDays[day]) + " " + std::string(core::month_abbreviation(std::chrono::month(month))) +
         " " + std::to_string(local.tm_mday);
}

std::string date_line_text(std::chrono::system_clock::time_point now,
                           const std::optional<std::string>& quotes_as_of) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // Fills the local struct, whereas std::localtime would return storage shared by all its callers.
  localtime_r(&t, &local);
  std::string text = local_date_text(local);
  if (!quotes_as_of) return text;
  auto at = core::parse_rfc3339(*quotes_as_of);
  if (!at) return text;
  return text + " · quotes as of " + quote_age_text(*at, core::Instant(now));
}

// A 1000 px page with a 400 px banner gives 300. A 400 px page with a 390 px banner would give 5,
// so the result is 8.
double banner_left(double page_width, double banner_width) {
  return std::max((page_width - banner_width) * 0.5, 8.0);
}

bool banner_hint_shown(double page_width) { return page_width >= kBannerHintMinWidth; }

bool store_banner_width(state::Signal<double> stored, double width) {
  // Written as a negated "greater than" so that a NaN width counts as no change and is never
  // stored. With 300 stored, 300.5 is ignored and 300.6 is kept.
  if (!(std::abs(width - stored.get_untracked()) > 0.5)) return false;
  stored.set(width);
  return true;
}

// Symbols and quote time are compared as a pair, and the list comparison respects order, so the
// same symbols rearranged count as a new request. Because an empty list leaves the stored pair
// alone, removing the market widgets and putting the same ones back at the same quote time asks
// for nothing.
bool market_request_due(state::Signal<MarketRequest> stored, std::vector<std::string> symbols,
                        std::optional<std::string> quotes_as_of) {
  if (symbols.empty()) return false;
  MarketRequest next{std::move(symbols), std::move(quotes_as_of)};
  if (stored.get_untracked() == next) return false;
  stored.set(std::move(next));
  return true;
}

bool store_row_symbols(state::Signal<std::vector<std::string>> stored, std::vector<std::string> next) {
  if (next.empty()) return false;
  return store_if_changed(stored, std::move(next));
}

bool store_emptiness(state::Signal<bool> empty, const state::AppState& s) {
  // This read subscribes the calling effect to the portfolio; the comparison below stays untracked
  // so that the effect doesn't also follow `empty`.
  const bool now = window::portfolio_is_empty(s.portfolio);
  if (empty.get_untracked() == now) return false;
  empty.set(now);
  return true;
}

// --- styles ---------------------------------------------------------------------------

StyleRecord page_scroll_style() {
  StyleRecord s;
  full_size(s);
  // A flex item otherwise refuses to shrink below its content; zero minimums let the page stay at
  // the window's size and its content overflow.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.flex_grow = 1;
  s.background = theme::color(Token::BgPrimary);
  return s;
}

StyleRecord centring_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  // A page shorter than the window keeps its column at the top: stretched to the
  // window's height, the column would share the rest out above its title row and grid.
  s.align_items = theme::AlignItems::Start;
  return s;
}

// A banner 30 high pushes the top padding to 10 + 30 + 10 = 50. Before the banner is measured its
// height is 0, which gives the usual 20.
StyleRecord page_column_style(bool customizing, double banner_height) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  // On a 2000 px wide page the column stops at 1440 and centring_row_style leaves 280 on each
  // side.
  s.max_width = theme::Length::px(1440);
  s.row_gap = 12;
  s.column_gap = 12;
  s.padding = {20, 24, 32, 24};
  // The banner floats over the page's top: the title row moves below it meanwhile.
  if (customizing) s.padding.top = std::max(20.0, kBannerTop + banner_height + 10);
  return s;
}

StyleRecord title_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  // Beside the sidebar in a narrow window the title, the date line and the presets need
  // more than the page has: the presets go under the title instead of past the edge.
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.row_gap = 8;
  s.column_gap = 14;
  return s;
}

StyleRecord date_line_style() {
  StyleRecord s = page_plain(11, Token::TextSecondary);
  s.font_family = theme::resolve_font_family(theme::current().fonts.mono, "monospace");
  return s;
}

StyleRecord switcher_container_style() {
  StyleRecord s;
  s.flex_grow = 1;
  return s;
}

StyleRecord preset_switcher_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.padding = {2, 2, 2, 2};
  s.set_border(1, theme::color(Token::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(Token::BgSurface);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord preset_button_style(bool selected) {
  StyleRecord s = page_plain(11.5F, selected ? Token::TextPrimary : Token::TextSecondary);
  s.padding = {2, 9, 2, 9};
  s.radius = 4;
  s.cursor = Cursor::Pointer;
  if (selected) {
    s.background = theme::color(Token::BgSelected);
  } else {
    // Only an unselected button needs a hover look, as the selected one already has the primary
    // text colour.
    StyleRecord hover;
    hover.color = theme::color(Token::TextPrimary);
    s.hover = std::move(hover);
  }
  return s;
}

// Absolute positioning takes the banner out of the flow, so it reserves no room; page_column_style
// makes up for that with extra top padding.
StyleRecord banner_style(double left, bool shown) {
  StyleRecord s;
  s.position = Position::Absolute;
  s.inset.top = kBannerTop;
  s.inset.left = left;
  s.align_items = AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.padding = {5, 6, 5, 14};
  s.set_border(1, theme::color(Token::BorderFocus));
  s.radius = 16;
  s.background = theme::color(Token::BgElevated);
  theme::BoxShadow shadow;
  shadow.blur = 18;
  shadow.offset_y = 6;
  shadow.color = theme::color(Token::ShadowSoft);
  s.shadow = shadow;
  // Higher than the options panel's 90 and the remove button's 20.
  s.z_index = 100;
  if (!shown) s.display = Display::None;
  return s;
}

StyleRecord banner_label_style() { return strong(11.5F, core::theme::ThemeToken::TextPrimary); }

StyleRecord banner_hint_style(bool shown) {
  StyleRecord s = page_plain(11.5F, core::theme::ThemeToken::TextSecondary);
  if (!shown) s.display = theme::Display::None;
  return s;
}

StyleRecord done_button_style() {
  StyleRecord s = strong(11.5F, Token::TextInverse);
  s.padding = {2, 10, 2, 10};
  s.radius = 10;
  s.background = theme::color(Token::TextAccent);
  s.cursor = Cursor::Pointer;
  return s;
}

StyleRecord page_layer_style(int32_t z_index, bool shown) {
  StyleRecord s;
  s.position = Position::Absolute;
  s.inset = {0, 0, 0, 0};
  s.z_index = z_index;
  full_size(s);
  // A closed layer leaves the layout altogether; merely making it transparent would keep it spread
  // over the page.
  if (!shown) s.display = Display::None;
  return s;
}

StyleRecord remove_corner_button_style() {
  StyleRecord s = page_plain(12, Token::TextSecondary);
  s.position = Position::Absolute;
  s.inset.top = kRemoveInset;
  s.inset.left = kRemoveInset;
  s.width = Length::px(kRemoveSize);
  s.height = Length::px(kRemoveSize);
  // Half the side turns the square into a circle: 18 px wide, radius 9.
  s.radius = kRemoveSize / 2;
  s.set_border(1, theme::color(Token::BorderStrong));
  s.background = theme::color(Token::BgElevated);
  s.align_items = AlignItems::Center;
  s.justify_content = JustifyContent::Center;
  s.cursor = Cursor::Pointer;
  s.z_index = 20;
  StyleRecord hover;
  hover.color = theme::color(Token::TextNegative);
  // The width stays at 1 as in the resting look, so only the colour changes under the pointer and
  // the "−" doesn't shift.
  hover.set_border(1, theme::color(Token::TextNegative));
  s.hover = std::move(hover);
  return s;
}

StyleRecord empty_grid_label_style() {
  // One copy of the theme supplies both the size and the scale, so the two belong together.
  const core::theme::Theme t = theme::current();
  StyleRecord s = page_plain(static_cast<float>(t.fonts.size_small * t.fonts.scale), Token::TextSecondary);
  s.padding = {24, 24, 24, 24};
  return s;
}

StyleRecord empty_grid_box_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

StyleRecord placeholder_body_style(bool customizing) {
  StyleRecord s;
  full_size(s);
  s.row_gap = 4;
  s.padding = {12, 14, 12, 14};
  // The texts start clear of the "−" in the card's top-left corner.
  if (customizing) s.padding.left = kRemoveInset + kRemoveSize + 8;
  return s;
}

StyleRecord placeholder_title_style() { return strong(12.5F, core::theme::ThemeToken::TextPrimary); }

StyleRecord placeholder_detail_style() { return page_plain(11, core::theme::ThemeToken::TextSecondary); }

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid {

// Reads the signal with tracking, so a reactive scope that builds its style here reruns when the
// emptiness changes.
theme::StyleRecord full_size_hidden_style(state::Signal<bool> portfolio_empty) {
  return window::fill_hidden_style(portfolio_empty.get());
}

// Passes the opposite flag to the same helper as full_size_hidden_style; given the same signal,
// exactly one of the two faces is hidden at a time.
theme::StyleRecord full_size_shown_style(state::Signal<bool> portfolio_empty) {
  return window::fill_hidden_style(!portfolio_empty.get());
}

}  // namespace vek::app::overview_grid
