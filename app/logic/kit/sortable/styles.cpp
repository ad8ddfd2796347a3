/*
 * Builds the style records of cards, tiles and the drop placeholder from the sortable state, which
 * is only read here. Each function that depends on the drag or a motion first tracks the change
 * counter, so a bump of it makes the reading computation run again. The two card frame styles
 * colour the dragged card and then pass their record to the offset step, which writes translation,
 * scale, z-index and shadow last. The tile style stops at colours and never moves its tile.
 */
#include "app/logic/kit/sortable/styles.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::sortable {

namespace {
// Rounds to the nearest step and caps at 255: alpha 255 at factor 0.1 gives 25.5, stored as 26.
core::theme::Color scaled_alpha(core::theme::Color c, double factor) {
  c.a = static_cast<uint8_t>(std::min(std::round(c.a * factor), 255.0));
  return c;
}

// Changes the colour alone and keeps the border width, so it belongs after set_border, which is
// given both.
void set_border_color(theme::StyleRecord& style, core::theme::Color c) {
  for (theme::BorderSide* side :
       {&style.border_top, &style.border_right, &style.border_bottom, &style.border_left})
    side->color = c;
}
}  // namespace

// A pending press also fills `drag`, so `active` must be tested too; otherwise a plain click would
// style the card as dragged.
bool is_dragged(const SortableState& state, const std::string& id) {
  return state.drag && state.drag->active && state.drag->id == id;
}

theme::StyleRecord item_offset(theme::StyleRecord style, const SortableState& state, const std::string& id) {
  state.changes.track();
  const Instant now = animation::now();
  Point offset;
  double lift = 0;
  const auto m = state.motions.find(id);
  // The pointer wins over any motion here: pressed at (40, 30) and now at (100, 50), the card is
  // shifted by (60, 20).
  if (is_dragged(state, id)) {
    offset = state.drag->pointer_now - state.drag->pointer_start;
  } else if (m != state.motions.end()) {
    offset = motion_offset(m->second, now);
  }
  // Lift comes from the motion even for the dragged card, and a released card keeps its scale and
  // shadow until its lift has run down.
  if (m != state.motions.end()) lift = motion_lift(m->second, now);
  style.translate_x = offset.x;
  style.translate_y = offset.y;
  if (lift > 0.001) {
    // Lift 0.5 scales to 1.015 and lift 1 to 1.03; the z-index does not grow with it but applies
    // in full at once.
    style.scale = (100 + 3 * lift) / 100;
    style.z_index = 150;
    style.shadow = theme::BoxShadow{28 * lift, std::nullopt, 0, 10 * lift,
                                    scaled_alpha(theme::color(core::theme::ThemeToken::ShadowStrong), lift)};
  }
  return style;
}

theme::StyleRecord placeholder_style(const SortableState& state) {
  state.changes.track();
  theme::StyleRecord style;
  style.position = theme::Position::Absolute;
  style.set_border(1.5, theme::color(core::theme::ThemeToken::BorderFocus));
  style.radius = 10;
  style.background = scaled_alpha(theme::color(core::theme::ThemeToken::TextAccent), 0.1);
  style.z_index = 5;
  const DragState* drag = state.drag && state.drag->active ? &*state.drag : nullptr;
  size_t k = 0;
  if (drag) {
    const auto at = std::find(drag->proposed_order.begin(), drag->proposed_order.end(), drag->id);
    k = static_cast<size_t>(at - drag->proposed_order.begin());
  }
  // An id absent from the proposed order leaves k at that order's length, so this bound also
  // guards the slot lookup below.
  if (!drag || k >= drag->slot_rects.size()) {
    style.display = theme::Display::None;
    return style;
  }
  const Rect& slot = drag->slot_rects[k];
  Point offset;
  if (const auto m = state.motions.find(kPlaceholderKey); m != state.motions.end())
    offset = motion_offset(m->second, animation::now());
  // The position starts from the dragged card's original slot, not from slot k, which supplies
  // only the size. The placeholder's motion must therefore be measured from that origin; without a
  // motion the box stays there.
  const Point corner = min_corner(drag->origin_rect) + offset;
  const Rect box = view_rect(corner, {width(slot), height(slot)});
  style.inset.left = box.x0;
  style.inset.top = box.y0;
  style.width = theme::Length::px(width(box));
  style.height = theme::Length::px(height(box));
  return style;
}

theme::StyleRecord item_style(const SortableState& state, const std::string& id,
                              reactive::Signal<std::map<std::string, GridCell>> placements, bool emphasis) {
  using core::theme::ThemeToken;
  theme::StyleRecord style;
  style.width = theme::Length::percent(100);
  style.height = theme::Length::percent(100);
  style.min_width = theme::Length::px(0);
  style.min_height = theme::Length::px(0);
  style.background = theme::color(ThemeToken::BgSurface);
  style.set_border(1, theme::color(emphasis ? ThemeToken::BorderStrong : ThemeToken::BorderSubtle));
  style.radius = 10;
  placements.with([&](const std::map<std::string, GridCell>& cells) {
    const auto cell = cells.find(id);
    if (cell == cells.end()) return;
    // Cells count from 0 and the written start from 1: column 2 becomes 3.
    style.grid_column =
        theme::GridSpan{static_cast<uint16_t>(cell->second.column + 1), cell->second.column_span};
    style.grid_row = theme::GridSpan{static_cast<uint16_t>(cell->second.row + 1), cell->second.row_span};
  });
  if (emphasis) set_border_color(style.hover.edit(), theme::color(ThemeToken::BorderFocus));
  state.changes.track();
  // Comes after the emphasis colours so that the dragged look replaces them.
  if (is_dragged(state, id)) {
    set_border_color(style, theme::color(ThemeToken::BorderFocus));
    style.background = theme::color(ThemeToken::BgElevated);
  }
  return item_offset(std::move(style), state, id);
}

theme::StyleRecord grid_item_style(const SortableState& state, const std::string& id,
                                   reactive::Signal<bool> interactive) {
  using core::theme::ThemeToken;
  theme::StyleRecord style;
  style.row_gap = 1;
  style.column_gap = 1;
  style.set_padding(12, 7);
  style.set_border(1, theme::color(ThemeToken::BorderSubtle));
  style.radius = 8;
  // The theme's own entry: a missing one is not looked for along the key's chain.
  style.background =
      core::theme::token_color(theme::current(), ThemeToken::BgPrimary).value_or(theme::kFallbackGrey);
  style.min_width = theme::Length::px(108);
  set_border_color(style.hover.edit(), theme::color(ThemeToken::BorderStrong));
  if (interactive.get()) style.cursor = theme::Cursor::Pointer;
  state.changes.track();
  if (is_dragged(state, id)) {
    style.background = theme::color(ThemeToken::BgElevated);
    set_border_color(style, theme::color(ThemeToken::BorderFocus));
  }
  return style;
}

theme::StyleRecord metric_card_style(theme::StyleRecord style, const SortableState& state,
                                     const std::string& id) {
  state.changes.track();
  if (is_dragged(state, id)) set_border_color(style, theme::color(core::theme::ThemeToken::BorderFocus));
  return item_offset(std::move(style), state, id);
}

}  // namespace vek::app::sortable
