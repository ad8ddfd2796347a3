/*
 * Holds the rules and looks of a chart pane's legend: hiding it and storing that choice, fitting
 * its entries into the pane, and the texts of its rows and chips. legend_room gives the width left
 * for entries, legend_scroll_cap takes off the overflow chip's place, and legend_cut finds where
 * to cut within that cap. The functions keep no state of their own apart from constant tables; the
 * hidden flag lives in a signal passed in by the caller. Several style sizes are also counted in
 * the width sums and must change together with them.
 */
#include "app/logic/pages/chart/legend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"

namespace vek::app::chart_pane {

namespace {
using T = core::theme::ThemeToken;

float caption() {
  const core::theme::Theme t = theme::current();
  return theme::scaled_size(t, t.fonts.size_caption);
}

// The strip and the pill share the translucent surface.
void translucent_surface(theme::StyleRecord& s) {
  s.background = theme::fade(theme::color(T::BgSurface), 0.82);
  s.set_border(1, theme::fade(theme::color(T::BorderSubtle), 0.6));
  s.radius = 6;
}
}  // namespace

void set_legend_hidden(const state::Signal<bool>& hidden, const SettingWriter& writer, bool value) {
  // The result of try_set is not looked at, so the setting is written even if the signal did not
  // take the value.
  hidden.try_set(value);
  // The slot itself and the function in it may each be empty, hence two tests; without a writer
  // the flag changes but is not stored.
  if (writer && *writer) (*writer)(std::string(kLegendHiddenKey), value ? "true" : "false");
}

void hide_legend(const state::Signal<bool>& hidden, const SettingWriter& writer) {
  set_legend_hidden(hidden, writer, true);
}

void show_legend(const state::Signal<bool>& hidden, const SettingWriter& writer) {
  set_legend_hidden(hidden, writer, false);
}

void toggle_legend(const state::Signal<bool>& hidden, const SettingWriter& writer) {
  // The new value depends on the old one, so a dead signal ends the call here and nothing is
  // stored.
  if (!hidden.is_alive()) return;
  set_legend_hidden(hidden, writer, !hidden.get_untracked());
}

std::string legend_count_label(size_t entries) { return std::to_string(entries) + " \u25B8"; }

bool legend_pill_shown(bool hidden, size_t entries) { return hidden && entries > 0; }

double legend_room(std::optional<double> plot_right, std::optional<double> pane_width) {
  // The strip's own parts: its place 8 px in, its padding (8 and 8), the gaps before the
  // overflow chip's place and the hide button (8 and 8), the button (18); then 6 px of air.
  constexpr double kChrome = 8 + 8 + 8 + 8 + 18 + 8 + 6;
  // The drawn plot's edge wins; the pane's width less the least axis width is only an estimate
  // until there is one.
  std::optional<double> right = plot_right;
  if (!right && pane_width) right = *pane_width - charts::line_chart::kValueAxisMinWidth;
  if (!right) return 99898;
  // The parts above add up to 64: a right edge at 600 leaves 536 for the entries, and one at 50
  // gives 0 rather than -14.
  return std::max(*right - kChrome, 0.0);
}

double legend_scroll_cap(double room, bool overflow) {
  // The chip: 6 px padding a side, a count of two digits, a 3 px gap and its caret.
  constexpr double kOverflowChip = 40;
  // A room of 536 becomes 496 while the chip shows; a room of 30 becomes 0, never a negative
  // width.
  return overflow ? std::max(room - kOverflowChip, 0.0) : room;
}

double legend_cut(std::span<const LegendPart> entries, std::span<const LegendPart> parts, double cap) {
  // Edges that differ by up to half a pixel count as equal, so fractional layout positions neither
  // refuse a piece that fits nor report a split between neighbours.
  constexpr double kEps = 0.5;
  // The furthest right edge at most `cap` that splits none of `pieces`.
  const auto furthest = [&](std::span<const LegendPart> pieces) {
    double best = 0;
    // Each right edge is tried as the cut, so the pieces need not be sorted. With pieces 0 to 100
    // and 110 to 200 and a cap of 150, 200 is too far and 100 is the answer.
    for (const LegendPart& candidate : pieces) {
      const double x = candidate.right;
      if (x > cap + kEps || x <= best) continue;
      // Pieces may overlap: with 0 to 100 and 80 to 140 and a cap of 120, a cut at 100 would go
      // through the second piece, so it is dropped and the result is 0.
      const bool splits = std::any_of(pieces.begin(), pieces.end(), [&](const LegendPart& p) {
        return p.left < x - kEps && p.right > x + kEps;
      });
      if (!splits) best = x;
    }
    return best;
  };
  // Whole entries are tried first, and 0 means that none fits. Parts at 0 to 12, 20 to 55 and 60
  // to 100 of one entry with a cap of 58 then give 55.
  if (const double whole = furthest(entries); whole > 0) return whole;
  return furthest(parts);
}

theme::StyleRecord legend_strip_style() {
  theme::StyleRecord s;
  s.height = theme::Length::px(36);
  s.min_height = theme::Length::px(36);
  s.max_height = theme::Length::px(36);
  s.align_items = theme::AlignItems::Center;
  // This gap and the paddings below are counted in kChrome in legend_room; a change here needs the
  // same change there, or the strip ends in the wrong place.
  s.column_gap = 8;
  s.padding.left = 8;
  s.padding.right = 8;
  translucent_surface(s);
  return s;
}

theme::StyleRecord legend_pill_style() {
  theme::StyleRecord s;
  s.min_height = theme::Length::px(26);
  s.align_items = theme::AlignItems::Center;
  s.padding.left = 8;
  s.padding.right = 8;
  s.font_size = caption();
  s.color = theme::color(T::TextSecondary);
  translucent_surface(s);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::direct_color(T::TextPrimary);
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord legend_hide_button_style(bool shown) {
  theme::StyleRecord s;
  // legend_room counts these 18 px too. The least width and the ban on shrinking keep the button
  // at that size in a tight strip.
  s.width = theme::Length::px(18);
  s.height = theme::Length::px(18);
  s.min_width = theme::Length::px(18);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.font_size = caption();
  s.color = theme::color(T::TextTertiary);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  // Display None takes the button out of the layout, but legend_room goes on keeping its place, so
  // the entries' limit does not jump when it appears.
  s.display = shown ? theme::Display::Flex : theme::Display::None;
  s.hover.edit().color = theme::color(T::TextPrimary);
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord legend_separator_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(1);
  s.min_width = theme::Length::px(1);
  s.height = theme::Length::px(16);
  s.background = theme::color(T::BorderSubtle);
  s.margin.left = 8;
  s.margin.right = 8;
  s.flex_shrink = 0;
  return s;
}

// --- series rows ---------------------------------------------------------------------------

LegendRowTexts legend_row_texts(const LegendRow& row, bool amounts_hidden) {
  LegendRowTexts out;
  // There are three outcomes: no data gives a dimmed note, no bar in the window gives empty texts,
  // and otherwise the figures are filled in.
  if (!row.has_data) {
    out.value = "no data";
    out.change_token = T::TextTertiary;
    out.dimmed = true;
    return out;
  }
  // A series still loading, or with no bar in the window, has no figure yet: not $0.00 and
  // +0.00%.
  if (!row.in_window) return out;
  // The value stays empty if amounts are hidden, the row shows none, the figure is not finite or
  // it cannot become a Decimal. The change below is filled in regardless, so hiding amounts keeps
  // the percentages.
  if (!amounts_hidden && row.shows_amount && std::isfinite(row.last))
    if (const auto d = core::Decimal::from_double_shortest(row.last))
      out.value = core::money_fmt::format_money_compact(*d, row.currency);
  // A change that is not finite is formatted as zero, so no "nan" or "inf" reaches the legend.
  const core::money_fmt::SignedPercent change =
      core::money_fmt::signed_percent(std::isfinite(row.change_pct) ? row.change_pct : 0.0, 2);
  out.change = change.text;
  // The colour follows the sign returned with the text, so both come from one result and not from
  // a second look at the raw number.
  out.change_token = theme::change_tone(change.sign);
  if (row.growth) out.change_hint = std::string(kTimeWeightedHint);
  return out;
}

std::string_view spinner_glyph(uint32_t tick) {
  static constexpr std::string_view kFrames[] = {"\u280B", "\u2819", "\u2839", "\u2838", "\u283C",
                                                 "\u2834", "\u2826", "\u2827", "\u2807", "\u280F"};
  // Tick 23 shows frame 3. The view points at a literal in a static table, so the caller may keep
  // it.
  return kFrames[tick % 10];
}

std::string pending_text(std::string_view text, bool pending, bool exempt) {
  // Exempt wins over pending. legend_change_color makes the same test, so given the same flags the
  // dots and the pulsing colour appear together.
  if (exempt || !pending) return std::string(text);
  return "\u00B7\u00B7\u00B7";
}

uint8_t pulse_alpha(uint64_t pulse) {
  // The second 104 lets the pulse fall back in steps instead of dropping from 144 to 64. A pulse
  // of 6 is 2 mod 4 and gives 144.
  static constexpr uint8_t kAlphas[] = {64, 104, 144, 104};
  return kAlphas[pulse % 4];
}

core::theme::Color legend_change_color(core::theme::Color given, bool pending, uint64_t pulse, bool exempt) {
  if (exempt || !pending) return given;
  core::theme::Color c = theme::color(T::TextSecondary);
  // The alpha replaces the theme colour's own and is not multiplied with it; the given colour
  // plays no part while pending.
  c.a = pulse_alpha(pulse);
  return c;
}

theme::StyleRecord legend_remove_style() {
  theme::StyleRecord s;
  s.font_size = 14;
  s.set_padding(8, 4);
  s.min_width = theme::Length::px(20);
  s.flex_shrink = 0;
  s.color = theme::color(T::TextTertiary);
  s.cursor = theme::Cursor::Pointer;
  s.radius = 3;
  s.hover.edit().background = theme::color(T::BgHover);
  s.hover.edit().color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord remove_slot_placeholder_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(0);
  s.min_width = theme::Length::px(0);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord legend_spinner_style() {
  theme::StyleRecord s;
  s.font_size = 13;
  s.color = theme::color(T::TextSecondary);
  s.min_width = theme::Length::px(14);
  s.padding.left = 4;
  return s;
}

theme::StyleRecord legend_swatch_style(core::theme::Color color) {
  theme::StyleRecord s;
  s.width = theme::Length::px(12);
  s.height = theme::Length::px(12);
  // With shrinking off as well, the swatch stays a 12 px square however tight the row is.
  s.min_width = theme::Length::px(12);
  s.flex_shrink = 0;
  s.radius = 2;
  s.background = color;
  return s;
}

theme::StyleRecord legend_label_style() {
  theme::StyleRecord s;
  s.font_size = 13;
  s.font_weight = 700;
  s.flex_shrink = 0;
  s.color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord legend_value_style(bool has_text, bool dimmed) {
  theme::StyleRecord s;
  s.font_size = 13;
  // An empty value, as with hidden amounts, takes no padding, so no 12 px hole is left before the
  // change.
  s.padding.left = has_text ? 12 : 0;
  s.flex_shrink = 0;
  s.color = theme::color(dimmed ? T::TextTertiary : T::TextPrimary);
  return s;
}

theme::StyleRecord legend_change_style(core::theme::Color color) {
  theme::StyleRecord s;
  s.font_size = 13;
  s.padding.left = 8;
  s.flex_shrink = 0;
  s.color = color;
  return s;
}

theme::StyleRecord legend_row_style() {
  theme::StyleRecord s;
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.padding.right = 8;
  // Rows keep their natural width; legend_cut relies on cutting between pieces, not on squeezing
  // them.
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord legend_row_hover_style() {
  theme::StyleRecord s;
  s.padding.left = 6;
  s.padding.right = 6;
  s.radius = 4;
  s.flex_shrink = 0;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

// --- indicator chips -------------------------------------------------------------------------

std::vector<IndicatorChip> indicator_output_lines(const std::vector<core::IndicatorInstance>& indicators) {
  std::vector<IndicatorChip> out;
  for (size_t i = 0; i < indicators.size(); ++i) {
    const core::IndicatorInstance& ind = indicators[i];
    const std::string base = inspector::indicator_name(ind);
    core::theme::Color c = style_color(ind);
    // Alpha is lowered once per indicator, before the loop over its lines, so all its chips fade
    // together.
    if (!ind.style.visible) c.a = 90;
    // An empty name stands for the line that carries the indicator's bare name. For MACD the
    // labels are the name alone, then with "signal" and "hist"; for Bollinger bands the middle
    // line is the bare one.
    std::vector<std::string_view> outputs = {""};
    if (ind.kind == core::IndicatorKind::Macd) outputs = {"", "signal", "hist"};
    if (ind.kind == core::IndicatorKind::BollingerBands) outputs = {"upper", "", "lower"};
    // Each chip carries the indicator's index, not its own place: a MACD followed by a one-line
    // indicator gives the indexes 0, 0, 0, 1.
    for (std::string_view name : outputs)
      out.push_back({name.empty() ? base : base + " " + std::string(name), c, ind.style.visible, i});
  }
  return out;
}

// The list is taken by value, so the caller's own is untouched until it stores the result. Passing
// a chip's index switches all lines of that indicator at once.
std::optional<std::vector<core::IndicatorInstance>> toggle_legend_indicator(
    std::vector<core::IndicatorInstance> indicators, size_t index) {
  if (index >= indicators.size()) return std::nullopt;
  indicators[index].style.visible = !indicators[index].style.visible;
  return indicators;
}

theme::StyleRecord indicator_chip_style() {
  theme::StyleRecord s;
  s.column_gap = 2;
  s.row_gap = 2;
  s.align_items = theme::AlignItems::Center;
  s.set_padding(6, 2);
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord indicator_chip_label_style(bool visible) {
  theme::StyleRecord s;
  s.font_size = 11;
  s.padding.left = 5;
  s.flex_shrink = 0;
  s.color = theme::color(visible ? T::TextPrimary : T::TextSecondary);
  return s;
}

theme::StyleRecord overflow_chip_style() {
  theme::StyleRecord s;
  // This gap and the 6 px padding are part of the 40 px in legend_scroll_cap and must change
  // together with it.
  s.column_gap = 3;
  s.row_gap = 3;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  s.set_padding(6, 2);
  s.radius = 3;
  s.background = theme::color(T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  s.hover.edit().color = theme::color(T::TextPrimary);
  return s;
}

// --- range presets and labels ------------------------------------------------------------------

const std::vector<chart_shell::PresetCell>& range_presets() {
  using K = core::TimeRange::Kind;
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<chart_shell::PresetCell> kPresets = [] {
    std::vector<chart_shell::PresetCell> out;
    // The order here is the order of the returned cells. Labels come from the function that
    // range_label uses too, so a preset and the current range read alike.
    for (K k : {K::Day5, K::Month1, K::Month3, K::Month6, K::Ytd, K::Year1, K::Year5, K::All})
      out.push_back({core::TimeRange{k, {}, {}}, charts::range_label(k)});
    return out;
  }();
  return kPresets;
}

// Only the kind is read, so custom ranges share one label whatever their dates.
std::string_view range_label(const core::TimeRange& range) { return charts::range_label(range.kind); }

theme::StyleRecord range_preset_group_style() {
  theme::StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  s.set_border(1, theme::direct_color(T::BorderStrong));
  s.radius = 6;
  s.background = theme::color(T::BgSurface);
  return s;
}

}  // namespace vek::app::chart_pane
