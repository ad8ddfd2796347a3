/*
 * Styles the overview header and runs its metric controls: hiding a tile, opening the add-metric
 * menu and deciding whether the tiles sit beside the total or below it. The menu opens either from
 * a button's rectangle or through the metric_chooser_open flag, a request that
 * take_add_metric_request clears on the next turn before it looks for the card to place the menu
 * by. The style builders keep no state, and the ones for figures choose a tone from the text as
 * well as from the gain flag.
 */
#include "app/logic/pages/overview_grid/header.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/quote_card.h"
#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/menus.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "core/num_fmt.h"

namespace vek::app::overview_grid {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;

namespace {
std::string header_mono_family(const core::theme::Theme& t) {
  return theme::resolve_font_family(t.fonts.mono, "monospace");
}
}  // namespace

void hide_metric(customize::PrefList prefs, std::string_view id, const customize::Persist& save) {
  customize::toggle_hidden(prefs, id, save);
}

void open_add_metric_menu_below(const state::AppState& s, const Deferral& later, Rect button) {
  // Lined up with the button's left edge and 6 below it: a button with x0 100 and y1 40 opens the
  // menu at 100, 46.
  show_add_metric_menu(s, later, {button.x0, button.y1 + 6});
}

state::WindowPoint add_metric_request_point(Rect header_card) {
  // Measured from the card's bottom-left corner: x0 20 and y1 120 give 280, 124.
  return {header_card.x0 + 260, header_card.y1 + 4};
}

// The flag is read with get(), so a tracking caller runs again when a request comes in. Clearing
// it and showing the menu wait for the next turn, which keeps the write out of the run that reads
// the flag. The lambda holds its own copies because this function has returned by then.
void take_add_metric_request(const state::AppState& s, const Deferral& later,
                             std::function<std::optional<Rect>()> card) {
  const auto flag = s.layout.metric_chooser_open;
  if (!flag.get()) return;
  run_next_turn(later, [s, later, flag, card = std::move(card)] {
    // Cleared before the card is looked up, so a request that finds no card is used up rather than
    // left pending.
    flag.set(false);
    // The rectangle is asked for in the later turn, so it is the card's place at that time. An
    // empty function counts as no card, since calling it would throw.
    const std::optional<Rect> r = card ? card() : std::nullopt;
    if (r) show_add_metric_menu(s, later, add_metric_request_point(*r));
  });
}

std::string_view amount_visibility_svg(bool hidden) {
  // The icon shows the present state, not what a click would do: an open eye while amounts are
  // visible, a crossed one while they are hidden.
  if (!hidden)
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
           R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
           R"(<path d="M1 12C4 6.7 7.6 4 12 4s8 2.7 11 8c-3 5.3-6.6 8-11 8S4 17.3 1 12z"/>)"
           R"(<circle cx="12" cy="12" r="3"/></svg>)";
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<path d="M9.9 4.2C10.6 4.1 11.3 4 12 4c4.4 0 8 2.7 11 8-.8 1.5-1.8 2.9-2.9 4.1"/>)"
         R"(<path d="M14.1 19.8c-.7.1-1.4.2-2.1.2-4.4 0-8-2.7-11-8 .8-1.5 1.8-2.9 2.9-4.1"/>)"
         R"(<path d="M14.1 14.1A3 3 0 0 1 9.9 9.9"/><line x1="1" y1="1" x2="23" y2="23"/></svg>)";
}

// --- styles ---------------------------------------------------------------------------

StyleRecord header_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = s.column_gap = 12;
  return s;
}

StyleRecord header_card_style() { return components::full_width_card_style(); }

StyleRecord total_card_style() {
  StyleRecord s;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = s.column_gap = 2;
  s.padding = {14.0, 22.0, 14.0, 18.0};
  s.min_width = Length::px(230);
  // The total keeps its width, at least 230, when the card gets narrow; the metric area has a zero
  // minimum and gives way instead.
  s.flex_shrink = 0;
  return s;
}

StyleRecord total_title_row_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = s.column_gap = 8;
  return s;
}

StyleRecord eye_toggle_style() { return icon_control_style(15); }

StyleRecord total_value_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_hero);
  s.font_weight = t.fonts.weight_title;
  s.font_family = header_mono_family(t);
  s.color = theme::direct_color(t, ThemeToken::TextPrimary);
  return s;
}

StyleRecord total_change_style(std::string_view change, bool gain) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.font_weight = t.fonts.weight_strong;
  s.font_family = header_mono_family(t);
  // Flatness is tested before the sign, so an unchanged figure is neutral whatever `gain` says.
  // masked_tone then has the last word on the tone.
  const ThemeToken tone = components::quote_change_flat(change) ? ThemeToken::TextSecondary
                          : gain                                ? ThemeToken::TextPositive
                                                                : ThemeToken::TextNegative;
  s.color = theme::color(t, visibility::masked_tone(tone));
  return s;
}

StyleRecord header_divider_style(bool tiles_below) {
  StyleRecord s;
  // Display None takes the line out of the layout altogether, since with the tiles below there is
  // nothing beside the total to divide from it.
  if (tiles_below) s.display = theme::Display::None;
  s.width = Length::px(1);
  s.margin.top = 12;
  s.margin.bottom = 12;
  s.flex_shrink = 0;
  s.background = theme::color(ThemeToken::BorderSubtle);
  return s;
}

// Moves the tiles below for one of two reasons: the widest doesn't fit beside the total, or
// wrapping there strands a tile on a row of its own and the room below would cure that. With no
// tiles and a non-negative width they stay beside.
bool header_tiles_below(const std::vector<double>& tile_widths, double beside, double below) {
  // Kept beside without room for the widest, the tiles ask for more width than the card has;
  // below they need less, where the page can give it.
  const double widest = tile_widths.empty() ? 0.0 : *std::max_element(tile_widths.begin(), tile_widths.end());
  // The half unit absorbs rounding in measured widths: a 200 wide tile stays with 199.6 beside,
  // but moves with 199.4.
  if (widest > beside + 0.5) return true;
  const auto alone = [&](double width) {
    const std::vector<size_t> rows = sortable::wrapped_row_sizes(tile_widths, width);
    // A lone tile counts only when there are several rows: row sizes 3, 1 qualify, while 2, 2 or a
    // single row of 1 don't.
    return rows.size() > 1 && std::find(rows.begin(), rows.end(), size_t{1}) != rows.end();
  };
  // Moving must help: 3, 1 beside and 4 below moves the tiles, but 3, 1 in both places leaves them
  // where they are.
  return alone(beside) && !alone(below);
}

StyleRecord metric_area_style() {
  StyleRecord s;
  s.flex_grow = 1;
  // Allows the area to be narrower than its tiles, so they can wrap within the room left instead
  // of pushing the card wider.
  s.min_width = Length::px(0);
  s.set_padding(14, 12);
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord metric_row_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.align_items = AlignItems::Center;
  s.row_gap = s.column_gap = kMetricStripGap;
  return s;
}

StyleRecord add_metric_button_style(bool customizing) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.width = Length::px(28);
  s.height = Length::px(28);
  s.set_border(1, theme::color(t, ThemeToken::BorderStrong));
  s.radius = 8;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.font_size = 15;
  s.color = theme::color(t, ThemeToken::TextTertiary);
  s.cursor = Cursor::Pointer;
  s.flex_shrink = 0;
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::color(t, ThemeToken::TextAccent);
  hover.set_border(1, theme::color(t, ThemeToken::BorderFocus));
  // Set last, over an otherwise complete style, so outside customizing the button takes up no room
  // in the row.
  if (!customizing) s.display = theme::Display::None;
  return s;
}

StyleRecord metric_tile_frame_style() {
  StyleRecord s;
  s.row_gap = s.column_gap = 1;
  s.set_padding(12, 7);
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  s.radius = 8;
  s.min_width = Length::px(108);
  return s;
}

StyleRecord metric_tile_caption_style() {
  StyleRecord s;
  s.font_size = 10.5F;
  s.color = theme::color(ThemeToken::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

// The order of the tests decides the color. The no-figure placeholder is compared whole, while the
// mask is searched for because it may stand inside a longer text. Both come before `gain`, so a
// masked amount never gets its tone from figure_tone.
StyleRecord mono_value_13_5_style(std::string_view text, std::optional<bool> gain) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = 13.5F;
  s.font_weight = t.fonts.weight_strong;
  s.font_family = header_mono_family(t);
  if (text == core::num_fmt::kNoFigure)
    s.color = theme::color(t, ThemeToken::TextTertiary);
  else if (text.find(visibility::kMask) != std::string_view::npos)
    s.color = theme::color(t, visibility::masked_tone(ThemeToken::TextPrimary));
  else if (gain)
    s.color = theme::color(t, theme::figure_tone(text, *gain));
  else
    s.color = theme::direct_color(t, ThemeToken::TextPrimary);
  return s;
}

StyleRecord corner_badge_style(bool customizing) {
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  // 6 above and beyond the card's corner: the tile keeps that room (a child is clipped to
  // its box) and places the badge in its top-right corner, over the card.
  s.width = Length::px(16);
  s.height = Length::px(16);
  // Half of the 16 px side, which makes the badge a circle.
  s.radius = 8;
  s.set_border(1, theme::color(t, ThemeToken::BorderStrong));
  s.background = theme::color(t, ThemeToken::BgElevated);
  s.color = theme::color(t, ThemeToken::TextSecondary);
  s.font_size = 10;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.cursor = Cursor::Pointer;
  s.z_index = 10;
  StyleRecord& hover = s.hover.edit();
  const core::theme::Color negative = theme::color(t, ThemeToken::TextNegative);
  hover.color = negative;
  hover.set_border(1, negative);
  if (!customizing) s.display = theme::Display::None;
  return s;
}

StyleRecord tile_box_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  // The room is kept whether or not customizing is on, so the tiles don't shift when the badges
  // appear.
  s.padding.top = kBadgeOverhang;
  s.padding.right = kBadgeOverhang;
  return s;
}

StyleRecord hint_bar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.set_padding(12, 8);
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  s.radius = 8;
  s.background = theme::color(ThemeToken::BgSurface);
  s.align_items = AlignItems::Center;
  return s;
}

}  // namespace vek::app::overview_grid
