/*
 * Produces the texts and styles of the performance chart's card, from its title and headline down
 * to the ribbon and brush strips. The functions hold no state: each works from its arguments and,
 * for colours and fonts, the current theme. Texts that may have nothing to say come back empty,
 * and the matching style hides the block, so a note and its style have to be given the same
 * inputs. The range chips share one rule for being disabled, used both to draw them and to refuse
 * a pick.
 */
#include "app/logic/pages/performance/chart_card.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/performance/loading.h"
#include "app/logic/pages/performance/range_effects.h"
#include "app/logic/pages/performance/selection.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/account_names.h"
#include "core/allocation.h"
#include "core/num_fmt.h"
#include "core/unicode.h"

namespace vek::app::performance {

using theme::Length;
using theme::ThemeToken;

// Mode 1 is the return; any other value reads as the portfolio's value. The symbol is trimmed and
// upper-cased, so " abc " gives "Portfolio value vs ABC", and a blank one falls back to the
// default benchmark.
std::string chart_title(size_t mode, bool benchmark_shown, std::string_view benchmark_symbol) {
  std::string title = mode == 1 ? "Portfolio return" : "Portfolio value";
  if (!benchmark_shown) return title;
  std::string symbol = core::unicode::to_upper(core::unicode::trim(benchmark_symbol));
  if (symbol.empty()) symbol = std::string(kDefaultBenchmark);
  return title + " vs " + symbol;
}

std::string scope_text(const AccountScope& scope,
                       std::span<const std::pair<std::string, std::string>> accounts) {
  switch (scope.kind) {
    case AccountScope::Kind::All: return "All accounts";
    case AccountScope::Kind::One:
      // The emptiness test guards front(). An id that is not among the accounts ends the loop
      // without a match and gives the plain "Account".
      for (const auto& [id, name] : accounts)
        if (!scope.ids.empty() && id == scope.ids.front()) return accounts::short_account_name(name);
      return "Account";
    case AccountScope::Kind::Separate: return "Compare";
    case AccountScope::Kind::Aggregate: return std::to_string(scope.ids.size()) + " accounts";
  }
  // Reached only if kind holds a value outside the enum; the switch returns for each case it
  // lists.
  return "All accounts";
}

std::string chart_subtitle(std::span<const std::pair<std::string, std::string>> accounts,
                           std::span<const std::string> selected, bool compare, const core::TimeRange& range,
                           size_t preset) {
  const std::string who = scope_text(resolve_account_scope(selected, accounts, compare), accounts);
  std::string_view when = kRangeLabels.back();
  if (range.kind == core::TimeRange::Kind::Custom) {
    when = "Custom";
  } else if (preset < kRangeLabels.size()) {
    when = kRangeLabels[preset];
  }
  return who + " \u00B7 " + std::string(when);
}

std::string headline_caption(const PerformanceHeadline& headline) {
  return core::unicode::to_upper(headline.label);
}

AccountPairs snapshot_accounts(std::span<const core::Account> accounts) {
  AccountPairs out;
  // Worked out over all the accounts before filtering, so a snapshot account's name does not
  // depend on which others are listed here. The lookup below uses at(), which throws if an id has
  // no name.
  const auto names = window::distinct_account_names(accounts);
  for (const core::Account& a : accounts)
    if (a.tracking == core::Tracking::Snapshot) out.emplace_back(a.id.str(), names.at(a.id.str()));
  return out;
}

// Zero gives an empty text, one has its own singular wording, and 3 gives "Return excludes 3
// snapshot accounts".
std::string snapshot_note(size_t snapshot_accounts) {
  if (snapshot_accounts == 0) return {};
  if (snapshot_accounts == 1) return "Return excludes 1 snapshot account";
  return "Return excludes " + std::to_string(snapshot_accounts) + " snapshot accounts";
}

// A chip is disabled when its range would begin strictly before the first activity, the same test
// range_clamp_effect applies to the preset already chosen. With activity at 1000, a start of 900
// disables it and 1000 does not. An unknown activity, an index past the presets or a range without
// a start leaves it enabled.
bool range_chip_disabled(size_t preset, std::optional<double> activity_start, core::Instant now) {
  if (preset >= kPresetCount || !activity_start) return false;
  const core::TimeRange range{static_cast<core::TimeRange::Kind>(preset), core::Date{}, core::Date{}};
  const std::optional<double> start = core::time_range::start_time(range, now);
  return start && *start < *activity_start;
}

// A custom range leaves no chip selected, even though the chosen preset keeps its old index.
bool range_chip_selected(size_t preset, size_t chosen, const core::TimeRange& range) {
  return range.kind != core::TimeRange::Kind::Custom && preset == chosen;
}

bool select_range_preset(size_t preset, reactive::Signal<size_t> range_preset,
                         std::optional<double> activity_start, core::Instant now) {
  // Tested here as well as in the chip's style, so a click on a disabled chip leaves the preset as
  // it was. False tells the caller that nothing was picked.
  if (range_chip_disabled(preset, activity_start, now)) return false;
  range_preset.set(preset);
  return true;
}

StyleRecord range_chip_style(bool disabled, bool selected) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = 10.5F;
  s.set_padding(7, 2);
  s.radius = 4;
  // Disabled is tested first, so a chip that is both disabled and selected looks disabled. The
  // hover colour is set only for a chip that is neither.
  if (disabled) {
    s.color = theme::disabled_color(theme::color(t, ThemeToken::TextSecondary));
    s.cursor = theme::Cursor::Default;
  } else if (selected) {
    s.color = theme::direct_color(t, ThemeToken::TextPrimary);
    s.background = theme::color(t, ThemeToken::BgSelected);
    s.cursor = theme::Cursor::Pointer;
  } else {
    s.color = theme::color(t, ThemeToken::TextSecondary);
    s.hover.edit().color = theme::color(t, ThemeToken::TextPrimary);
    s.cursor = theme::Cursor::Pointer;
  }
  return s;
}

StyleRecord headline_value_style(const PerformanceHeadline& headline) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  s.font_size = 22.0F;
  s.font_weight = t.fonts.weight_strong;
  // The placeholder for a missing figure keeps this neutral tone; the sign is consulted only when
  // there is a real figure to colour.
  ThemeToken tone = ThemeToken::TextTertiary;
  if (headline.text != core::num_fmt::kNoFigure) tone = theme::change_tone(headline.sign);
  s.color = theme::color(t, tone);
  return s;
}

StyleRecord snapshot_note_style(size_t mode, size_t snapshot_accounts) {
  StyleRecord s;
  // Mode 1 is the return, the only figure the note is about. In value mode the block is taken out
  // of the layout even when there are snapshot accounts.
  if (mode == 1 && snapshot_accounts > 0) {
    s.padding.left = 12;
    s.padding.right = 12;
  } else {
    s.display = theme::Display::None;
  }
  return s;
}

StyleRecord header_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding = theme::Edges{10, 12, 6, 12};
  // Keeps the row at its full height when the column around it runs short of space.
  s.flex_shrink = 0;
  return s;
}

StyleRecord header_block_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  return s;
}

StyleRecord headline_block_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 2;
  s.column_gap = 2;
  s.padding = theme::Edges{4, 12, 8, 12};
  return s;
}

// One entry for each series that has both a label and points, in drawing order.
std::vector<LegendEntry> legend_entries(const charts::ChartSpec& spec) {
  std::vector<LegendEntry> out;
  for (const charts::ChartSeries& s : spec.series) {
    if (!s.label || s.label->empty() || !s.points || s.points->empty()) continue;
    out.push_back({*s.label, s.color, s.style == charts::SeriesStyle::Dashed});
  }
  // A single line needs no legend. Two series of which one has no points leave one entry, and so
  // an empty legend.
  if (out.size() < 2) out.clear();
  return out;
}

// Names the chosen accounts that a comparison cannot draw, with the reason for each, such as "Not
// drawn: A (cash only, no price history), B (no history yet)". Outside a comparison, or when every
// chosen account has a series, the text is empty and left_out_note_style hides the row.
std::string compare_left_out_note(const state::PortfolioSnapshot& snapshot,
                                  std::span<const std::string> selected, bool compare) {
  const AccountPairList accounts = scope_accounts(snapshot);
  const AccountScope scope = resolve_account_scope(selected, accounts, compare);
  if (scope.kind != AccountScope::Kind::Separate) return {};
  std::string out;
  for (const auto& [id, name] : accounts) {
    if (std::find(scope.ids.begin(), scope.ids.end(), id) == scope.ids.end() || has_series(snapshot, id))
      continue;
    // Cash has no price to follow; anything else simply has no dated history yet.
    bool priced = false, cash = false;
    // Each position of the account sets one of the two flags, by its asset class. Any position
    // other than cash sets priced, and that alone rules out the cash-only wording.
    for (const state::PositionRow& p : snapshot.positions) {
      if (p.account_id != id) continue;
      (p.asset_class_code == static_cast<uint8_t>(core::allocation::AssetClass::Cash) ? cash : priced) = true;
    }
    // A cash balance counts as well as a cash position, but only above zero. An account with
    // neither cash nor positions is reported as having no history yet.
    for (const state::AccountSummary& a : snapshot.accounts)
      if (a.account_id == id && a.cash.signum() > 0) cash = true;
    // The prefix goes in with the first account left out and a comma before each later one, so no
    // text is made when there are none.
    out += out.empty() ? "Not drawn: " : ", ";
    out += name + (cash && !priced ? " (cash only, no price history)" : " (no history yet)");
  }
  return out;
}

StyleRecord legend_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 4;
  s.column_gap = 12;
  s.padding = theme::Edges{0, 12, 6, 12};
  s.flex_shrink = 0;
  return s;
}

StyleRecord legend_entry_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 6;
  return s;
}

StyleRecord legend_swatch_style(core::theme::Color color, bool dashed) {
  StyleRecord s;
  s.width = Length::px(12);
  s.height = Length::px(3);
  s.radius = 1.5;
  // Scales the alpha the colour already has, so 255 becomes 153. The colour was passed by value,
  // and the legend entry keeps its own.
  if (dashed) color.a = static_cast<uint8_t>(color.a * 0.6);
  s.background = color;
  s.flex_shrink = 0;
  return s;
}

StyleRecord left_out_note_style(std::string_view note) {
  StyleRecord s = theme::caption_tertiary_style();
  // Returns before the padding is set, so the padding belongs only to a note that is shown.
  if (note.empty()) {
    s.display = theme::Display::None;
    return s;
  }
  s.padding = theme::Edges{0, 12, 6, 12};
  return s;
}

StyleRecord chart_box_style(double height) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(height);
  s.flex_shrink = 0;
  s.background = theme::color(ThemeToken::BgSurface);
  return s;
}

// Padded at the sides only, by the same 12 as the header and legend rows, so that their edges line
// up.
StyleRecord ribbon_block_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding.left = 12;
  s.padding.right = 12;
  return s;
}

StyleRecord ribbon_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(18);
  s.background = theme::color(ThemeToken::BgSurface);
  return s;
}

StyleRecord brush_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(56);
  s.background = theme::color(ThemeToken::BgSurface);
  return s;
}

namespace {
// Raises the primary text colour to a contrast of 7 against the elevated background. The tooltip
// has to be painted on that same background for the result to hold.
theme::Color tooltip_text(const theme::Theme& t) {
  return theme::ensure_contrast(theme::color(t, ThemeToken::TextPrimary), theme::elevated_background(t), 7);
}
}  // namespace

// The box takes its background from the call that tooltip_text measures against, so the two must
// be changed together.
StyleRecord snapshot_tooltip_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.row_gap = 4;
  s.column_gap = 4;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.set_padding(8, 4);
  s.background = theme::elevated_background(t);
  s.color = tooltip_text(t);
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 4;
  s.z_index = 2000;
  return s;
}

// Repeats the box's text size and colour on the label itself, from the same sources, so the two
// agree.
StyleRecord snapshot_tooltip_label_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = tooltip_text(t);
  return s;
}

}  // namespace vek::app::performance
