/*
 * Builds the style records of the window's surfaces and controls from theme colours and sizes.
 * Each function fills a fresh record and returns it by value, leaving unset whatever it has no
 * opinion on, so the results can be laid over other records. Looks for hover and focus go into
 * nested records through `edit()`, which hold only the differences from the resting look.
 * Functions that need font sizes or several related values mostly take one copy of the theme and
 * resolve everything from it.
 */
#include "app/logic/kit/theme/surface_styles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/readable.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/unicode.h"

namespace vek::app::theme {

namespace {

using T = ThemeToken;

// A set value, not an absent one: in a layer it replaces the colour beneath, which an unset field
// would leave showing.
constexpr Color kTransparent{0, 0, 0, 0};

void centre(StyleRecord& s) { s.align_items = AlignItems::Center; }

void centre_both(StyleRecord& s) {
  s.align_items = AlignItems::Center;
  s.justify_content = JustifyContent::Center;
}

void gaps(StyleRecord& s, double g) {
  s.row_gap = g;
  s.column_gap = g;
}

void full_width(StyleRecord& s) { s.width = Length::percent(100); }

void square(StyleRecord& s, double side) {
  s.width = Length::px(side);
  s.height = Length::px(side);
}

BorderSide side(double width, Color c) { return BorderSide{width, c}; }

// `spread` stays unset, which leaves it to the toolkit's default.
BoxShadow shadow(double blur, double offset_y, Color c) {
  BoxShadow b;
  b.blur = blur;
  b.offset_x = 0;
  b.offset_y = offset_y;
  b.color = c;
  return b;
}

// Caption text, padding 8/4 and the elevated surface of the tooltip cards.
StyleRecord tooltip_card(const Theme& t, Color text, Color background, ThemeToken border, double radius) {
  // Text and background arrive as resolved colours because a caller may first have adjusted one
  // against the other; the border needs no such step and comes as a token.
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_caption);
  s.color = text;
  s.set_padding(8, 4);
  s.background = background;
  s.set_border(1, color(t, border));
  s.radius = radius;
  return s;
}

}  // namespace

StyleRecord window_background_style() {
  track();
  StyleRecord s;
  s.flex_grow = 1;
  // Grows into the free space. The zero minimums let it shrink below its content's size, which the
  // automatic minimum of a flex item would prevent.
  s.min_height = Length::px(0);
  s.min_width = Length::px(0);
  s.background = color(T::BgPrimary);
  return s;
}

StyleRecord full_width_surface_style() {
  StyleRecord s;
  full_width(s);
  s.height = Length::percent(100);
  s.background = color(T::BgPrimary);
  return s;
}

StyleRecord surface_left_rule_style() {
  StyleRecord s;
  full_width(s);
  s.height = Length::percent(100);
  s.background = color(T::BgSurface);
  s.border_left = side(1, color(T::BorderDefault));
  return s;
}

StyleRecord card_outline_style() {
  StyleRecord s;
  full_width(s);
  s.margin.top = 4;
  s.set_border(1, color(T::BorderDefault));
  s.radius = 6;
  s.background = color(T::BgSurface);
  return s;
}

StyleRecord group_box_style() {
  StyleRecord s;
  // Only vertical padding is set, so the fixed width, less the two borders, is left to the items.
  s.width = Length::px(44);
  s.padding.top = 5;
  s.padding.bottom = 5;
  gaps(s, 3);
  centre(s);
  s.background = color(T::BgSurface);
  s.set_border(1, color(T::BorderSubtle));
  s.radius = 6;
  return s;
}

StyleRecord header_row_style() {
  StyleRecord s;
  full_width(s);
  centre(s);
  gaps(s, 9);
  s.padding.left = 12;
  s.padding.right = 8;
  s.border_bottom = side(1, color(T::BorderSubtle));
  return s;
}

StyleRecord footer_bar_style() {
  StyleRecord s;
  full_width(s);
  s.set_padding(12, 8);
  gaps(s, 12);
  centre(s);
  s.border_top = side(1, color(T::BorderSubtle));
  return s;
}

StyleRecord divided_row_style() {
  StyleRecord s;
  full_width(s);
  centre(s);
  s.set_padding(4, 10);
  s.border_bottom = side(1, color(T::BorderSubtle));
  return s;
}

StyleRecord list_item_style() {
  StyleRecord s;
  full_width(s);
  centre(s);
  gaps(s, 8);
  s.margin.top = 4;
  s.set_padding(4, 6);
  s.border_top = side(1, color(T::BorderSubtle));
  s.cursor = Cursor::Pointer;
  // The hover record holds the background alone, so the row's border, padding and cursor stay as
  // they are under the pointer.
  s.hover.edit().background = color(T::BgHover);
  return s;
}

StyleRecord hover_background_style() {
  StyleRecord s;
  s.background = color(T::BgHover);
  return s;
}

StyleRecord accent_banner_row_style(bool flag, bool has_banner) {
  StyleRecord s;
  full_width(s);
  s.set_padding(12, 5);
  s.font_size = caption_size();
  s.color = color(T::TextAccent);
  s.background = color(T::BgHover);
  s.border_bottom = side(1, color(T::BorderSubtle));
  // Display::None takes the row out of the layout, so a hidden banner leaves no gap. When shown,
  // `display` stays unset rather than being forced to Flex.
  if (!(flag && has_banner)) s.display = Display::None;
  return s;
}

StyleRecord divider_style() {
  StyleRecord s;
  s.height = Length::px(1);
  full_width(s);
  s.background = color(T::BorderSubtle);
  s.margin.top = 2;
  s.margin.bottom = 2;
  return s;
}

StyleRecord vertical_divider_style() {
  StyleRecord s;
  s.width = Length::px(1);
  // A percentage height resolves against the parent, so the parent needs a determined height for
  // the line to show at full length.
  s.height = Length::percent(100);
  s.background = color(T::BorderDefault);
  return s;
}

StyleRecord hide_when_blank_style(std::string_view query) {
  StyleRecord s;
  // A query of three spaces trims to nothing and hides the view; " a " keeps it shown, with its
  // items centred.
  if (core::unicode::trim(query).empty()) {
    s.display = Display::None;
  } else {
    centre(s);
  }
  return s;
}

StyleRecord pill_style(double weight, Color colour, bool align_end) {
  StyleRecord s;
  s.flex_grow = weight;
  // With a zero basis the text's length doesn't count, and free space is shared by weight alone:
  // weights 1 and 3 get a quarter and three quarters of it.
  s.flex_basis = Length::px(0);
  s.set_padding(6, 2);
  s.radius = 4;
  s.background = colour;
  s.justify_content = align_end ? JustifyContent::End : JustifyContent::Start;
  return s;
}

StyleRecord selectable_row_style(bool selected) {
  StyleRecord s;
  full_width(s);
  s.set_padding(10, 7);
  gaps(s, 8);
  centre(s);
  s.radius = 6;
  s.cursor = Cursor::Pointer;
  mark_walked_row(s, selected);
  // A selected row gets no hover record, since BgHover would otherwise cover its BgSelected
  // background while the pointer rests on it.
  if (!selected) s.hover.edit().background = color(T::BgHover);
  return s;
}

Color walked_bar_color() {
  return read_current([](const Theme& t) {
    // The caller doesn't say which list the bar is for, so one colour is chosen against all five
    // grounds at once; the first is the walked row's own background.
    const std::array<Color, 5> grounds = {color(t, T::BgSelected), color(t, T::BgHover),
                                          color(t, T::BgSurface), color(t, T::BgElevated),
                                          color(t, T::BgOverlay)};
    return readable_on(color(t, T::TextAccent), grounds, 3.0);
  });
}

void mark_walked_row(StyleRecord& s, bool walked) {
  // The left border is written in both cases, so one set earlier on the record is lost. Background
  // and text colour change only for a walked row.
  s.border_left = side(kWalkedBarWidth, walked ? walked_bar_color() : kTransparent);
  if (!walked) return;
  s.background = color(T::BgSelected);
  s.color = color(T::TextPrimary);
}

// Even when not walked the layer isn't empty: it carries the clear bar, which replaces the left
// border of the record beneath.
StyleRecord walked_row_layer(bool walked) {
  StyleRecord s;
  mark_walked_row(s, walked);
  return s;
}

StyleRecord outline_button_style(double min_width) {
  StyleRecord s;
  s.min_width = Length::px(min_width);
  s.set_padding(10, 6);
  gaps(s, 4);
  centre(s);
  s.set_border(1, color(T::BorderStrong));
  s.radius = 6;
  s.background = color(T::BgSurface);
  s.cursor = Cursor::Pointer;
  // The hover border repeats the resting width of 1, so only its colour changes and the content
  // doesn't move.
  s.hover.edit().set_border(1, color(T::BorderFocus));
  return s;
}

StyleRecord ghost_pill_button_style() {
  StyleRecord s;
  centre(s);
  gaps(s, 5);
  s.font_size = caption_size();
  s.color = color(T::TextSecondary);
  s.set_padding(10, 4);
  s.radius = 6;
  s.cursor = Cursor::Pointer;
  // Keeps the button at its natural width when the row around it gets tight.
  s.flex_shrink = 0;
  StyleRecord& h = s.hover.edit();
  h.color = color(T::TextPrimary);
  h.background = color(T::BgHover);
  return s;
}

StyleRecord tile_button_style() {
  const Theme t = current();
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  // Edges run top, right, bottom, left: 12 above and below, nothing at the sides.
  s.padding = Edges{12, 0, 12, 0};
  s.font_size = scaled_size(t, t.fonts.size_subtitle);
  s.color = color(t, T::TextPrimary);
  s.background = kTransparent;
  s.set_border(0, kTransparent);
  s.radius = 0;
  s.hover.edit().background = kTransparent;
  StyleRecord& f = s.focus.edit();
  f.background = kTransparent;
  f.outline_width = 0;
  // Hover inside focus covers the pointer resting on a focused tile, so that this combination
  // stays clear as well.
  f.hover.edit().background = kTransparent;
  return s;
}

StyleRecord icon_button_style(bool visible) {
  const Theme t = current();
  StyleRecord s;
  square(s, 32);
  centre_both(s);
  s.font_size = scaled_size(t, t.fonts.size_body);
  s.color = color(t, T::TextSecondary);
  s.radius = 5;
  s.cursor = Cursor::Pointer;
  StyleRecord& h = s.hover.edit();
  h.background = color(t, T::BgHover);
  h.color = color(t, T::TextPrimary);
  // Hiding sets `display` alone; the rest of the record is the same for both values of `visible`.
  if (!visible) s.display = Display::None;
  return s;
}

StyleRecord square_icon_button_style() {
  StyleRecord s;
  square(s, 32);
  centre_both(s);
  s.radius = 5;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = color(T::BgHover);
  return s;
}

StyleRecord tool_toggle_button_style(bool selected) {
  StyleRecord s;
  square(s, 32);
  centre_both(s);
  s.background = color(selected ? T::BgSelected : T::BgSurface);
  s.radius = 5;
  s.cursor = Cursor::Pointer;
  // Set for a selected button too, so under the pointer it shows BgHover instead of BgSelected,
  // unlike a selectable row.
  s.hover.edit().background = color(T::BgHover);
  return s;
}

StyleRecord segment_button_style(bool active, bool hover_flag) {
  StyleRecord s;
  s.width = Length::px(34);
  s.padding.top = 5;
  s.padding.bottom = 5;
  centre_both(s);
  s.radius = 3;
  s.cursor = Cursor::Pointer;
  // `active` wins over `hover_flag`: the active segment gets no hover record, so its accent fill
  // stays put under the pointer. With neither set, no background is given at all.
  if (active) {
    s.background = color(T::TextAccent);
  } else if (hover_flag) {
    s.hover.edit().background = color(T::BgHover);
  }
  return s;
}

StyleRecord selected_chip_style(bool enabled, bool selected) {
  StyleRecord s;
  // In the other cases the record stays empty, and laying it over a chip changes nothing.
  if (enabled && selected) {
    s.background = color(T::BgSelected);
    s.color = color(T::TextAccent);
  }
  return s;
}

StyleRecord badge_style() {
  const Theme t = current();
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = color(t, T::TextSecondary);
  s.set_padding(4, 1);
  s.background = color(t, T::BgHover);
  s.radius = 3;
  return s;
}

StyleRecord inline_input_style() {
  const Theme t = current();
  const Color elevated = color(t, T::BgElevated);
  const Color accent = color(t, T::TextAccent);
  StyleRecord s;
  s.font_size = scaled_size(t, t.fonts.size_small);
  s.set_padding(6, 2);
  full_width(s);
  s.color = color(t, T::TextPrimary);
  s.background = elevated;
  s.set_border(1, accent);
  s.radius = 3;
  // The same fill is repeated for hover, focus and hover within focus, so that no state beneath
  // changes the field while someone types. With the outline at 0, the accent border is what frames
  // it.
  s.hover.edit().background = elevated;
  StyleRecord& f = s.focus.edit();
  f.background = elevated;
  f.set_border(1, accent);
  f.outline_width = 0;
  f.hover.edit().background = elevated;
  return s;
}

StyleRecord modal_backdrop_style(bool open) {
  StyleRecord s;
  s.position = Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
  centre_both(s);
  // Lower than the 2000 given to dropdown lists and tooltips.
  s.z_index = 1000;
  if (open) {
    s.background = color(T::BgBackdrop);
  } else {
    s.display = Display::None;
  }
  return s;
}

StyleRecord dropdown_popup_style(bool full_width_flag, double min_width) {
  StyleRecord s;
  if (full_width_flag) full_width(s);
  // The popup has two levels: the dropdown is stripped of padding, border and fill so that only
  // the scroll view inside it draws the card. Styling both would show a box within a box.
  StyleRecord& dropdown = s.dropdown_class.edit();
  dropdown.width = full_width_flag ? Length::percent(100) : Length::automatic();
  dropdown.min_width = Length::px(min_width);
  dropdown.padding = Edges{0, 0, 0, 0};
  dropdown.set_border(0, kTransparent);
  dropdown.background = kTransparent;
  StyleRecord& list = dropdown.scroll_view_class.edit();
  list.background = color(T::BgElevated);
  list.set_border(1, color(T::BorderDefault));
  list.radius = 8;
  list.padding = Edges{4, 4, 4, 4};
  list.margin.top = 4;
  list.z_index = 2000;
  list.max_height = Length::px(420);
  // The list has a floor of its own: a `min_width` of 90 becomes 160 here while the dropdown keeps
  // 90, and 240 stays 240 on both.
  list.min_width = Length::px(std::max(min_width, 160.0));
  list.width = Length::automatic();
  list.shadow = shadow(8, 2, color(T::ShadowStrong));
  list.align_items = AlignItems::Start;
  return s;
}

StyleRecord tooltip_style() {
  const Theme t = current();
  return tooltip_card(t, color(t, T::TextPrimary), color(t, T::BgElevated), T::BorderSubtle, 4);
}

StyleRecord contrast_tooltip_style() {
  const Theme t = current();
  const Color bg = elevated_background(t);
  // The text is adjusted against the same `bg` the card is drawn with; changing one without the
  // other would void the contrast asked for.
  return tooltip_card(t, ensure_contrast(color(t, T::TextPrimary), bg, 7.0), bg, T::BorderSubtle, 5);
}

StyleRecord value_source_tooltip_style() {
  const Theme t = current();
  return tooltip_card(t, color(t, T::TextPrimary), color(t, T::BgElevated), T::BorderDefault, 4);
}

StyleRecord root_style() { return root_style_of(current()); }

// Colours and sizes come from the theme passed in, but the font family still depends on the
// setting read through `font_family_override`, so the result isn't a function of `t` alone.
StyleRecord root_style_of(const Theme& t) {
  StyleRecord s;
  full_width(s);
  s.height = Length::percent(100);
  s.background = color(t, T::BgPrimary);
  s.position = Position::Relative;

  ScrollBars bars;
  bars.vertical_inset = 2;
  bars.horizontal_inset = 2;
  bars.thickness = 8;
  bars.rounded = true;
  // A handle reads as a control on the page and on a card: a faint one left the columns past
  // the edge unseen.
  const auto seen = [&](Color c) {
    // The two corrections are chained: the one for the card starts from the colour already
    // adjusted for the page.
    return ensure_contrast(ensure_contrast(c, color(t, T::BgPrimary), kGlyphContrast), color(t, T::BgSurface),
                           kGlyphContrast);
  };
  StyleRecord& handle = bars.handle.edit();
  handle.background = seen(color(t, T::TextTertiary));
  handle.radius = 4;
  handle.hover.edit().background = seen(color(t, T::TextSecondary));
  bars.track.edit().background = kTransparent;
  // The move comes last because it empties the nested records of `bars`; changes to the handle or
  // track belong above it. Placed in the scroll-view class, the bars reach the scroll views
  // beneath the root.
  s.scroll_view_class.edit().scroll_bars = std::move(bars);

  const Color bg = elevated_background(t);
  StyleRecord& tip = s.tooltip_class.edit();
  tip.font_size = scaled_size(t, t.fonts.size_caption);
  tip.background = bg;
  tip.color = ensure_contrast(color(t, T::TextPrimary), bg, 7.0);
  tip.set_border(1, color(t, T::BorderSubtle));
  tip.radius = 6;
  tip.set_padding(10, 6);
  tip.margin = Edges{10, 10, 10, 10};
  tip.shadow = shadow(12, 4, color(t, T::ShadowSoft));
  tip.z_index = 2000;

  // No installed signal and an empty setting both leave `font_family` unset. "@theme-default"
  // stands for the theme's own interface font, anything else is taken as a family name, and an
  // empty resolved name isn't applied either.
  if (const std::optional<std::string> family = font_family_override(); family && !family->empty()) {
    const std::string resolved = *family == "@theme-default" ? resolve_font_family(t.fonts.ui, "sans-serif")
                                                             : resolve_font_family(*family, "sans-serif");
    if (!resolved.empty()) s.font_family = resolved;
  }
  return s;
}

StyleRecord popover_card_look(double progress, double window_height) {
  StyleRecord s;
  s.width = Length::px(520);
  s.background = color(T::BgOverlay);
  s.set_border(1, color(T::BorderSubtle));
  s.radius = 10;
  // The card sits 18 percent down the window, but at least 48 from the top: a height of 900 gives
  // 162, while 200 would give 36 and is raised to 48.
  s.margin.top = std::max(0.18 * window_height, 48.0);
  // Progress 0 starts 8 pixels higher at scale 0.97, and 0.5 gives -4 and 0.985. From 0.999 on, no
  // transform is set, so the settled card carries neither offset nor scale.
  if (progress < 0.999) {
    s.translate_y = (1.0 - progress) * -8.0;
    s.scale = (97.0 + 3.0 * progress) / 100.0;
  }
  return s;
}

StyleRecord tour_card_style(double preferred_width, double window_width) {
  StyleRecord s;
  s.background = color(T::BgSurface);
  s.set_border(1, color(T::BorderDefault));
  s.radius = 10;
  s.padding = Edges{24, 24, 24, 24};
  // Leaves 24 pixels of the window free, with a floor of 240 on that limit: a preferred 520 stays
  // 520 in a window of 1000, becomes 376 in one of 400 and 240 in one of 200. A preferred width
  // below the limit is used as it is.
  s.width = Length::px(std::min(preferred_width, std::max(window_width - 24.0, 240.0)));
  s.shadow = shadow(18, 6, color(T::ShadowStrong));
  return s;
}

StyleRecord tour_step_dot_style(bool current_step) {
  StyleRecord s;
  square(s, 6);
  // Half the side of 6, which makes the square a round dot.
  s.radius = 3;
  s.background = color(current_step ? T::TextAccent : T::BorderDefault);
  return s;
}

StyleRecord tour_tile_style() {
  StyleRecord s;
  centre(s);
  s.set_padding(8, 10);
  s.width = Length::px(78);
  s.background = color(T::BgElevated);
  s.radius = 8;
  return s;
}

StyleRecord tour_icon_large_style() {
  StyleRecord s;
  square(s, 34);
  s.color = color(T::TextAccent);
  return s;
}

StyleRecord tour_icon_small_style() {
  StyleRecord s;
  square(s, 22);
  s.color = color(T::TextSecondary);
  return s;
}

StyleRecord source_card_icon_style(bool flagged) {
  StyleRecord s;
  square(s, 16);
  s.color = color(flagged ? T::TextAccent : T::TextTertiary);
  return s;
}

StyleRecord tour_row_style(TourRow row) {
  StyleRecord s;
  // Each kind sets only what it needs: Footer, for one, has no gaps, and only Centred aligns its
  // items. There is no default case, so a new enumerator without one would get an empty record.
  switch (row) {
    case TourRow::Buttons:
      gaps(s, 10);
      s.margin.top = 10;
      break;
    case TourRow::Actions:
      gaps(s, 8);
      s.margin.top = 18;
      s.justify_content = JustifyContent::Center;
      full_width(s);
      break;
    case TourRow::Tiles:
      s.flex_wrap = FlexWrap::Wrap;
      gaps(s, 8);
      s.margin.top = 12;
      // Limits how many tiles share a line: counting the 78 of `tour_tile_style` as a tile's full
      // width, five with four gaps of 8 take 422, and a sixth would need 508 and wraps.
      s.max_width = Length::px(440);
      s.justify_content = JustifyContent::Center;
      break;
    case TourRow::Centred:
      centre(s);
      gaps(s, 6);
      s.margin.top = 14;
      break;
    case TourRow::Footer:
      full_width(s);
      s.margin.top = 22;
      break;
  }
  return s;
}

StyleRecord compact_row_style() {
  StyleRecord s;
  gaps(s, 6);
  centre(s);
  return s;
}

StyleRecord accent_text_button_style() {
  StyleRecord s;
  s.font_size = caption_size();
  s.color = color(T::TextAccent);
  s.set_padding(10, 4);
  s.radius = 6;
  s.cursor = Cursor::Pointer;
  // Hover adds a background but no text colour, so the label keeps its accent.
  s.hover.edit().background = color(T::BgHover);
  return s;
}

}  // namespace vek::app::theme
