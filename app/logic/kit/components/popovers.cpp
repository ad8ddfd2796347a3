/*
 * Handles the life of popovers and dropdowns, their looks, and the choice of a peer set. An
 * overlay cell holds the id of what is open: close_overlay empties it, and follow_origin uses that
 * to close and reopen a popover whose anchor has moved. Signals are tested with is_alive before
 * use, since the view that owns them may be gone when a callback arrives. The style functions read
 * the active theme on each call and keep nothing, so a record built earlier does not follow a
 * later theme change.
 */
#include "app/logic/kit/components/popovers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

theme::BoxShadow popover_card_shadow() {
  theme::BoxShadow s;
  s.blur = 8;
  s.spread = 0;
  s.offset_y = 2;
  s.color = theme::color(ThemeToken::ShadowStrong);
  return s;
}

// The surface shared by popup_card_style and popover_box_style, which add their own place, radius,
// padding and z-index.
StyleRecord popover_elevated_card() {
  StyleRecord s;
  s.background = theme::color(ThemeToken::BgElevated);
  s.set_border(1, theme::color(ThemeToken::BorderDefault));
  s.shadow = popover_card_shadow();
  return s;
}

// Padding 8 × 7, full width, radius 5, pointer, the hover background.
StyleRecord popover_option_box() {
  StyleRecord s;
  s.set_padding(8, 7);
  s.width = Length::percent(100);
  s.radius = 5;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

float popover_font(double size) {
  const core::theme::Theme t = theme::current();
  return theme::scaled_size(t, size);
}

}  // namespace

// Closing twice is harmless to the overlay, as the second call finds no id to remove. on_close
// still runs on each call, even when nothing was open or the cell is gone, so it must bear being
// repeated.
void close_overlay(OverlayCell open, const RemoveOverlay& remove, const std::function<void()>& on_close) {
  if (open.is_alive()) {
    // Read untracked, so closing does not subscribe a surrounding reactive computation to the
    // cell.
    if (const auto id = open.get_untracked()) {
      if (remove) remove(*id);
      open.set(std::nullopt);
    }
  }
  if (on_close) on_close();
}

void track_size(const AnchorTrack& anchor, PopoverSize size) {
  if (anchor.size.is_alive()) anchor.size.set(size);
}

void follow_origin(const AnchorTrack& anchor, PopoverPoint at, const OverlayCell& shown,
                   const RemoveOverlay& remove, const std::function<void()>& reopen) {
  if (!anchor.origin.is_alive()) return;
  // The old origin has to be read before the new one replaces it, because popover_moved compares
  // the two. Storing comes before the early returns, so the anchor stays current even while
  // nothing is shown, and a reopen that reads it gets the new place.
  const PopoverPoint before = anchor.origin.get_untracked();
  anchor.origin.set(at);
  if (!popover_moved(before, at)) return;
  // Without an overlay on show there is nothing to move, and going on would open one that nobody
  // asked for.
  if (!shown.is_alive() || !shown.get_untracked()) return;
  // No on_close is passed: the popover is only changing place, so its owner is not told that it
  // closed.
  close_overlay(anchor.open, remove);
  if (reopen) reopen();
}

double select_popover_width(double trigger_width, double min_width) {
  // The widest of the three wins: a trigger of 120 with a minimum of 150 gives 180, a trigger of
  // 240 gives 240.
  return std::max({trigger_width, min_width, 180.0});
}

// The 10 equals the 4 padding and 1 border on both sides of popup_card_style, so a card of 180
// leaves rows of 170. A card narrower than 10 gives 0, not a negative width.
double option_row_width(double popover_width) { return std::max(popover_width - 10, 0.0); }

StyleRecord popup_card_style(double x, double y, double width) {
  StyleRecord s = popover_elevated_card();
  s.position = theme::Position::Absolute;
  s.inset.left = x;
  s.inset.top = y;
  s.width = Length::px(width);
  s.radius = 8;
  s.padding = theme::Edges{4, 4, 4, 4};
  s.z_index = 11;
  return s;
}

StyleRecord list_backdrop_style() {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = 0;
  s.inset.top = 0;
  s.width = Length::px(99999);
  s.height = Length::px(99999);
  // One below the 11 of popup_card_style, so the list stays above its backdrop and can still be
  // clicked.
  s.z_index = 10;
  return s;
}

StyleRecord search_field_style() {
  const core::theme::Color bg = theme::color(ThemeToken::BgElevated);
  const core::theme::Color rule = theme::color(ThemeToken::BorderSubtle);
  StyleRecord s;
  s.width = Length::percent(100);
  s.set_padding(8, 6);
  s.font_size = popover_font(theme::current().fonts.size_body);
  s.background = bg;
  s.color = theme::color(ThemeToken::TextPrimary);
  // The zero border on all sides comes first; set after border_bottom, it would wipe out the rule
  // under the field.
  s.set_border(0, rule);
  s.border_bottom = theme::BorderSide{1, rule};
  s.radius = 0;
  s.margin.bottom = 4;
  // Hover, focus and hover during focus repeat the resting background, so the field keeps one
  // colour in every state and blends into the card.
  s.hover.edit().background = bg;
  StyleRecord& focus = s.focus.edit();
  focus.background = bg;
  focus.border_bottom = theme::BorderSide{1, rule};
  focus.outline_width = 0;
  focus.hover.edit().background = bg;
  return s;
}

StyleRecord option_rows_style(double min_width) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(min_width);
  return s;
}

StyleRecord select_all_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = popover_option_box();
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, ThemeToken::TextAccent);
  return s;
}

StyleRecord option_list_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // A maximum, not a height: a short list takes only the room its rows need.
  s.max_height = Length::px(kOptionListHeight);
  return s;
}

StyleRecord option_row_style() {
  StyleRecord s = popover_option_box();
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

StyleRecord option_mark_style(bool selected) {
  StyleRecord s;
  s.font_size = popover_font(theme::current().fonts.size_body);
  s.color = theme::color(selected ? ThemeToken::TextAccent : ThemeToken::TextTertiary);
  s.padding.right = 8;
  return s;
}

StyleRecord popover_box_style(PopoverPoint at, double min_width) {
  StyleRecord s = popover_elevated_card();
  s.position = theme::Position::Absolute;
  s.inset.left = at.x;
  s.inset.top = at.y;
  s.min_width = Length::px(min_width);
  s.radius = 6;
  s.padding = theme::Edges{8, 8, 8, 8};
  s.z_index = 2501;
  return s;
}

StyleRecord glossary_term_style() {
  StyleRecord s;
  s.font_size = 14.0F;
  s.color = theme::color(ThemeToken::TextPrimary);
  s.line_height = 1.55;
  s.border_bottom = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.color = theme::color(ThemeToken::TextAccent);
  // Same 1 px as at rest, so only the colour changes and the text does not shift under the
  // pointer.
  hover.border_bottom = theme::BorderSide{1, theme::color(ThemeToken::TextAccent)};
  return s;
}

StyleRecord term_card_style() {
  StyleRecord s;
  s.row_gap = 6;
  s.column_gap = 6;
  s.max_width = Length::px(280);
  return s;
}

StyleRecord label13_style() {
  StyleRecord s;
  s.font_size = 13.0F;
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(ThemeToken::TextPrimary);
  return s;
}

StyleRecord term_explanation_style() {
  StyleRecord s;
  s.font_size = 13.0F;
  s.color = theme::color(ThemeToken::TextSecondary);
  s.line_height = 1.5;
  s.text_overflow = theme::TextOverflow::Wrap;
  // Positive, so the label wraps to the card instead of asking for its one-line width.
  s.min_width = Length::px(1);
  return s;
}

StyleRecord page_toolbar_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.set_padding(24, 6);
  s.row_gap = 12;
  s.column_gap = 12;
  s.align_items = theme::AlignItems::Center;
  s.border_bottom = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  // Keeps the toolbar's size when the content beside it in a flex container asks for more room
  // than there is.
  s.flex_shrink = 0;
  return s;
}

StyleRecord empty_state_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.padding = theme::Edges{48, 48, 48, 48};
  return s;
}

StyleRecord full_width_card_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.background = theme::color(ThemeToken::BgSurface);
  s.set_border(1, theme::color(ThemeToken::BorderSubtle));
  s.radius = 10;
  return s;
}

StyleRecord list_row_style(bool selected) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.set_padding(10, 6);
  s.cursor = theme::Cursor::Pointer;
  if (selected) s.background = theme::color(ThemeToken::BgSelected);
  // Laid over the selection while hovered.
  s.hover.edit().background = theme::color(ThemeToken::BgHover);
  return s;
}

StyleRecord check_mark_style() {
  StyleRecord s;
  // A fixed width holds the place even when check_mark gives an empty text, so labels line up in
  // rows with and without the mark.
  s.width = Length::px(16);
  s.font_size = popover_font(theme::current().fonts.size_caption);
  s.color = theme::color(ThemeToken::TextAccent);
  return s;
}

std::string_view check_mark(const std::optional<std::string>& current, std::string_view value) {
  // With no current value nothing is marked, not even an option whose value is empty.
  return current && *current == value ? "✓" : "";
}

std::string matching_label(std::span<const SelectOption> options, std::string_view value) {
  return label_or(options, value, "");
}

// "custom" gives AdHoc, and "tag:growth" gives Tag with the id "growth". A bare "tag:" still gives
// Tag, with an empty id; any other text leaves the default choice.
state::PeerSetChoice parse_peer_source(std::string_view value) {
  state::PeerSetChoice choice;
  if (value == "custom") {
    choice.kind = state::PeerSetChoice::Kind::AdHoc;
  } else if (value.size() >= 4 && value.starts_with("tag:")) {
    choice.kind = state::PeerSetChoice::Kind::Tag;
    choice.tag_id = std::string(value.substr(4));
  }
  return choice;
}

void store_peer_source(reactive::Signal<std::string> value,
                       reactive::Signal<std::map<std::string, state::PeerSetChoice>> peer_sets,
                       const std::string& symbol, const std::string& chosen) {
  // The two signals are handled separately, so the chosen text is stored even when the map is gone
  // or its entry is left alone below.
  if (value.is_alive()) value.set(chosen);
  if (!peer_sets.is_alive()) return;
  peer_sets.update([&](std::map<std::string, state::PeerSetChoice>& map) {
    state::PeerSetChoice next = parse_peer_source(chosen);
    // A hand-made list already there stays when "custom" is chosen again.
    if (auto it = map.find(symbol); next.kind == state::PeerSetChoice::Kind::AdHoc && it != map.end() &&
                                    it->second.kind == state::PeerSetChoice::Kind::AdHoc)
      return;
    // Replaces whatever the symbol had, so picking a tag discards a hand-made list. A new AdHoc
    // choice from parse_peer_source carries only its kind, which is why the check above must come
    // first.
    map.insert_or_assign(symbol, std::move(next));
  });
}

}  // namespace vek::app::components
