/*
 * Drives the context menu through two overlay signals, its rows and its position; a held position
 * means open and an empty one closed. Each opening has a placement record that starts at the
 * requested point. Every layout of the card passes its size to place_context_menu, which answers
 * with a corner only when the card has to move. Escape clears the position, as does a row click
 * unless the row keeps the menu open. The styles take some colours from a contrast check against
 * the card's background.
 */
#include "app/logic/window/frame/context_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/readable.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "reactive/reactive.h"

namespace vek::app::shell {

namespace {
using theme::Edges;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The limit is inclusive: a difference of exactly 0.5 counts as equal.
bool within_half_pixel(double a, double b) { return std::abs(a - b) <= 0.5; }

// The row under the pointer on the raised card: the theme's hover, unless it is all but the
// card's own colour (a light theme's raised card is mixed toward it), then the card's
// colour taken a step further from the page.
core::theme::Color row_hover_background() {
  const core::theme::Color card = theme::elevated_background();
  const core::theme::Color hover = theme::color(T::BgHover);
  if (theme::contrast_ratio(hover, card) >= 1.08) return hover;
  const double toward = theme::relative_luminance(card) < 0.5 ? 255.0 : 0.0;
  // Moves a channel 8% of the way to black or white. On a dark card 40 becomes 40 + 215 × 0.08 =
  // 57.2, rounded to 57; on a light card 250 becomes 230. The result lies between the channel and
  // its target, so it fits in a byte.
  auto channel = [toward](uint8_t c) { return static_cast<uint8_t>(std::lround(c + (toward - c) * 0.08)); };
  return core::theme::Color{channel(card.r), channel(card.g), channel(card.b), card.a};
}
}  // namespace

void open_context_menu(const state::OverlayState& overlays, std::vector<state::ContextMenuItem> items,
                       state::WindowPoint at) {
  // Rows must go first: with the point written first, the menu could open on the rows of the
  // previous opening.
  overlays.context_menu_items.set(std::move(items));
  overlays.context_menu_position.set(at);
}

// The measured size starts at zero, so the first layout with a real size differs from it and gets
// placed.
MenuPlacement initial_placement(state::WindowPoint requested) { return {requested, {}}; }

// In an 800 × 600 window a 200 × 150 card asked for at (700, 500) gets left 592, the most that
// keeps the margin. Its bottom would reach 650, past 592, so it opens upward with its top at 350.
std::optional<state::WindowPoint> place_context_menu(MenuPlacement& placement, MenuSize laid_out,
                                                     state::WindowPoint requested, MenuSize window) {
  const double w = laid_out.width, h = laid_out.height;
  // Only the size is compared, so the fresh layout that a move may cause ends here and does not
  // start another round.
  if (within_half_pixel(w, placement.measured.width) && within_half_pixel(h, placement.measured.height))
    return std::nullopt;
  // Stored even when the corner turns out unchanged, so the next layout of this size returns at
  // the check above.
  placement.measured = laid_out;
  // The inner max covers a card wider than the window: the limit would be negative, so it becomes
  // the margin and the card runs over on the right, not the left.
  const double left =
      std::max(kMenuMargin, std::min(requested.x, std::max(window.width - w - kMenuMargin, kMenuMargin)));
  double top = requested.y;
  if (requested.y + h > window.height - kMenuMargin) {
    // With no room above either, the card slides up to the bottom margin: height 200 at y 150 in a
    // window 300 high gives top 92. A card too tall for that starts at the top margin.
    top = requested.y - h >= kMenuMargin ? requested.y - h
                                         : std::max(window.height - h - kMenuMargin, kMenuMargin);
  }
  // Catches a request too near the top edge, such as y 3, which becomes 8.
  top = std::max(top, kMenuMargin);
  if (within_half_pixel(left, placement.placed.x) && within_half_pixel(top, placement.placed.y))
    return std::nullopt;
  placement.placed = {left, top};
  return placement.placed;
}

components::EventFlow run_item_then_close(const state::ContextMenuItem& item,
                                          state::Signal<std::optional<state::WindowPoint>> position) {
  // A divider swallows the click, and the menu stays open.
  if (item.separator) return components::EventFlow::Stop;
  if (item.action && *item.action) (*item.action)();
  // Liveness is tested after the action has run, since the action may have disposed of the signal.
  if (!item.keep_open && position.is_alive()) position.set(std::nullopt);
  return components::EventFlow::Stop;
}

components::EventFlow context_menu_key(bool escape,
                                       state::Signal<std::optional<state::WindowPoint>> position) {
  if (!escape) return components::EventFlow::Continue;
  position.set(std::nullopt);
  return components::EventFlow::Stop;
}

// A row whose place or shown text changes gets a new key. A change to its action or keep_open
// alone leaves the key equal.
MenuRowKey menu_row_key(size_t index, const state::ContextMenuItem& item) {
  return {index, item.label, item.icon, item.detail};
}

theme::StyleRecord menu_layer_style() {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
  s.z_index = window::kContextMenuZ;
  return s;
}

theme::StyleRecord menu_catcher_style() {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = 0;
  s.inset.top = 0;
  // Far larger than a window, so the catcher covers it all without being told its size.
  s.width = theme::Length::px(99999);
  s.height = theme::Length::px(99999);
  return s;
}

theme::StyleRecord context_menu_style(state::WindowPoint placed) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = placed.x;
  s.inset.top = placed.y;
  s.min_width = theme::Length::px(190);
  s.background = theme::elevated_background();
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 10;
  s.padding = Edges{5, 5, 5, 5};
  theme::BoxShadow shadow;
  shadow.blur = 18;
  shadow.spread = -2;
  shadow.offset_y = 6;
  shadow.color = theme::color(T::ShadowStrong);
  s.shadow = shadow;
  return s;
}

theme::StyleRecord menu_rows_style(double window_height) {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  // The 16 is the 8 px margin above and below. The max keeps the height from going negative in a
  // window under 16 px high.
  s.max_height = theme::Length::px(std::max(0.0, window_height - 16));
  return s;
}

theme::StyleRecord menu_column_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord menu_row_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(10, 5);
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = row_hover_background();
  return s;
}

theme::StyleRecord menu_icon_style(std::optional<core::theme::Color> own) {
  StyleRecord s;
  s.width = theme::Length::px(14);
  s.font_size = theme::caption_size();
  s.color = own ? *own : theme::color(T::TextAccent);
  return s;
}

theme::StyleRecord menu_swatch_style(core::theme::Color colour) {
  StyleRecord s;
  // As wide as an icon's 14 px, its margins inside that width: a 10 px dot.
  s.width = theme::Length::px(14);
  s.min_width = theme::Length::px(14);
  s.height = theme::Length::px(10);
  s.margin.left = 2;
  s.margin.right = 2;
  s.flex_shrink = 0;
  // Half the 10 px height, which rounds the box into a circle.
  s.radius = 5;
  s.background = colour;
  // The ring is judged against the card and not against the dot's own fill, because it has to
  // stand out from the menu around it.
  const std::array<theme::Color, 1> card = {theme::elevated_background()};
  s.set_border(1, theme::readable_on(theme::color(T::BorderStrong), card, theme::kGlyphContrast));
  return s;
}

theme::StyleRecord menu_label_style() { return theme::body_primary_style(); }

theme::StyleRecord menu_detail_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextAccent);
  s.margin.left = 12;
  return s;
}

theme::StyleRecord menu_divider_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(1);
  s.margin.top = 4;
  s.margin.bottom = 4;
  s.background = theme::color(T::BorderDefault);
  return s;
}

}  // namespace vek::app::shell
