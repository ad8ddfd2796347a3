/*
 * Builds the text styles of labels as StyleRecord values from the active theme. Most styles name a
 * size step, a weight step and a colour token, and the helpers in the unnamed namespace turn those
 * into a scaled font size, an optional weight and a colour within one theme read. Variants start
 * from such a base and then set or clear layout fields, so a later assignment overrides what the
 * base put there. Nothing is cached: each call builds a new record, and a style has to be run
 * again to pick up another theme. A few styles use literal font sizes, which the theme's scale
 * does not touch.
 */
#include "app/logic/kit/theme/text_styles.h"

#include <array>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::theme {

namespace {

using T = ThemeToken;

// Steps are named here rather than given as numbers, so a style can be described before a theme is
// at hand; size_field looks up the number once the theme is being read.
enum class Size : uint8_t { Caption, Small, Body, Large, Subtitle, PageTitle };
enum class Weight : uint8_t { Normal, Emphasis, Strong, Title };

// Returns the theme's unscaled size; the caller has to pass it through scaled_size before it goes
// into a record.
double size_field(const Theme& t, Size size) {
  switch (size) {
    case Size::Caption: return t.fonts.size_caption;
    case Size::Small: return t.fonts.size_small;
    case Size::Body: return t.fonts.size_body;
    case Size::Large: return t.fonts.size_large;
    case Size::Subtitle: return t.fonts.size_subtitle;
    case Size::PageTitle: return t.fonts.size_page_title;
  }
  // Reached only by a value outside the enumerators. Without a default label in the switch,
  // compilers can still warn when a new Size has no case.
  return t.fonts.size_body;
}

// An empty result means the record states no weight at all, which differs from stating a regular
// one: Normal text leaves font_weight unset.
std::optional<uint16_t> weight_field(const Theme& t, Weight weight) {
  switch (weight) {
    case Weight::Normal: return std::nullopt;
    case Weight::Emphasis: return t.fonts.weight_emphasis;
    case Weight::Strong: return t.fonts.weight_strong;
    case Weight::Title: return t.fonts.weight_title;
  }
  return std::nullopt;
}

// One read of the theme per style run.
StyleRecord text(Size size, Weight weight, Color colour, const Theme& t) {
  StyleRecord s;
  // Scaling happens here, once. A caller that passed an already scaled size through this path
  // would have the factor applied twice.
  s.font_size = scaled_size(t, size_field(t, size));
  s.font_weight = weight_field(t, weight);
  s.color = colour;
  return s;
}

// The colour is looked up from the same theme reference that supplies size and weight, so one
// record cannot mix two themes. The lambda may capture by reference because its result is what
// this function returns, so it has run before the arguments go away.
StyleRecord text(Size size, Weight weight, ThemeToken token) {
  return read_current([&](const Theme& t) { return text(size, weight, color(t, token), t); });
}

// Sets neither a weight nor a scaled size, so text built on this stays at 11 whatever the theme's
// scale is.
StyleRecord fixed_text(Color colour) {
  StyleRecord s;
  s.font_size = 11.0F;
  s.color = colour;
  return s;
}

// Both colours come from one theme read. The base is always Normal weight.
StyleRecord link(Size size, ThemeToken rest, ThemeToken hovered) {
  return read_current([&](const Theme& t) {
    StyleRecord s = text(size, Weight::Normal, color(t, rest), t);
    s.cursor = Cursor::Pointer;
    // Only the colour is put into the hover part. Size and weight are not changed on hover, so the
    // label keeps its measurements under the pointer.
    s.hover.edit().color = color(t, hovered);
    return s;
  });
}

}  // namespace

// The result is neither rounded nor clamped: a size of 13 at a scale of 1.1 gives about 14.3, and
// a scale of 0 gives 0.
float scaled_size(const Theme& theme, double size) { return static_cast<float>(size * theme.fonts.scale); }

// For callers that need the number itself, for example to measure. It equals the font_size of the
// caption styles built through text() under the same theme.
float caption_size() {
  return read_current([](const Theme& t) { return scaled_size(t, t.fonts.size_caption); });
}

StyleRecord caption_tertiary_style() { return text(Size::Caption, Weight::Normal, T::TextTertiary); }
StyleRecord caption_secondary_style() { return text(Size::Caption, Weight::Normal, T::TextSecondary); }
StyleRecord caption_primary_style() { return text(Size::Caption, Weight::Normal, T::TextPrimary); }
StyleRecord caption_emphasis_primary_style() { return text(Size::Caption, Weight::Emphasis, T::TextPrimary); }
StyleRecord caption_strong_primary_style() { return text(Size::Caption, Weight::Strong, T::TextPrimary); }
StyleRecord label_12_secondary_style() {
  StyleRecord s;
  s.font_size = 12.0F;
  // Only the size is literal; the weight and the colour still follow the theme.
  s.font_weight = read_current([](const Theme& t) { return t.fonts.weight_strong; });
  s.color = color(T::TextSecondary);
  // The label keeps its width when its row runs short, leaving siblings that can shrink to give
  // way.
  s.flex_shrink = 0;
  return s;
}

StyleRecord label_10_5_secondary_style() {
  StyleRecord s;
  s.font_size = 10.5F;
  s.color = color(T::TextSecondary);
  s.flex_shrink = 1;
  // The zero minimum lets the label become narrower than its text. Without it shrinking could stop
  // at the content's width, and the ellipsis would have nothing to cut.
  s.min_width = Length::px(0);
  s.text_overflow = TextOverflow::Ellipsis;
  return s;
}

StyleRecord caption_strong_secondary_style() { return text(Size::Caption, Weight::Strong, T::TextSecondary); }
// Differs from caption_strong_secondary_style only in weight: Emphasis here, Strong there.
StyleRecord caption_heading_style() { return text(Size::Caption, Weight::Emphasis, T::TextSecondary); }
StyleRecord body_primary_style() { return text(Size::Body, Weight::Normal, T::TextPrimary); }
StyleRecord body_secondary_style() { return text(Size::Body, Weight::Normal, T::TextSecondary); }
StyleRecord body_emphasis_primary_style() { return text(Size::Body, Weight::Emphasis, T::TextPrimary); }
StyleRecord body_strong_text_style() { return text(Size::Body, Weight::Strong, T::TextPrimary); }
// The colour arrives ready made, but size and weight still need the theme, hence the explicit read
// around the four-argument text(). Because it takes an argument, this function does not fit the
// NamedStyle pointer type.
StyleRecord body_strong_style(Color colour) {
  return read_current([&](const Theme& t) { return text(Size::Body, Weight::Strong, colour, t); });
}
StyleRecord small_emphasis_primary_style() { return text(Size::Small, Weight::Emphasis, T::TextPrimary); }
StyleRecord small_emphasis_secondary_style() { return text(Size::Small, Weight::Emphasis, T::TextSecondary); }
StyleRecord small_tertiary_text_style() { return text(Size::Small, Weight::Normal, T::TextTertiary); }
StyleRecord small_secondary_text_style() { return text(Size::Small, Weight::Normal, T::TextSecondary); }
StyleRecord small_accent_style() { return text(Size::Small, Weight::Normal, T::TextAccent); }
StyleRecord large_strong_primary_style() { return text(Size::Large, Weight::Strong, T::TextPrimary); }
StyleRecord subtitle_text_style() { return text(Size::Subtitle, Weight::Emphasis, T::TextPrimary); }
StyleRecord subtitle_strong_text_style() { return text(Size::Subtitle, Weight::Strong, T::TextPrimary); }
StyleRecord subtitle_title_primary_style() { return text(Size::Subtitle, Weight::Title, T::TextPrimary); }
StyleRecord page_title_text_style() { return text(Size::PageTitle, Weight::Title, T::TextPrimary); }

StyleRecord small_link_style() { return link(Size::Small, T::TextSecondary, T::TextPrimary); }
StyleRecord caption_link_style() { return link(Size::Caption, T::TextSecondary, T::TextPrimary); }
// Rests fainter than the other two links and turns to the negative colour on hover, where they
// turn to primary.
StyleRecord small_remove_link_style() { return link(Size::Small, T::TextTertiary, T::TextNegative); }

StyleRecord caption_negative_note_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextNegative);
  s.padding.top = 8;
  return s;
}

StyleRecord refusal_line_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextNegative);
  // The full width gives the wrapping below a bound to break lines at.
  s.width = Length::percent(100);
  s.padding.top = 4;
  s.text_overflow = TextOverflow::Wrap;
  return s;
}

// Reserves the height of exactly one line; a message that wraps onto more lines still grows past
// it.
StyleRecord refusal_line_room_style() {
  StyleRecord s = refusal_line_style();
  s.line_height = 1.4;
  // One line's height rounded up to a whole pixel, plus the padding above it. With a caption of 12
  // that is 12 * 1.4 = 16.8, rounded up to 17, plus 4, so 21. The factor must stay equal to
  // line_height, or the reserved room and the real line differ. The 12 inside value_or is only a
  // fallback, since text() sets font_size.
  s.min_height = Length::px(std::ceil(s.font_size.value_or(12.0F) * 1.4) + s.padding.top.value_or(0));
  return s;
}

// Starts from the full-width line and undoes what does not suit a row: the width and the wrapping
// are cleared back to unset, and the 4 px of padding moves from the top to the left. A field added
// to refusal_line_style is inherited here too, so it must either suit a row or be cleared.
StyleRecord refusal_inline_style() {
  StyleRecord s = refusal_line_style();
  s.width = std::nullopt;
  s.padding.top = 0;
  s.padding.left = 4;
  s.text_overflow = std::nullopt;
  // Neighbours in the row cannot squeeze the message, which has neither wrapping nor an ellipsis
  // to fall back on.
  s.flex_shrink = 0;
  return s;
}

StyleRecord refusal_inline_room_style(double width) {
  StyleRecord s = refusal_inline_style();
  // A minimum rather than a fixed width, so a message longer than the reserved room can still
  // extend it.
  s.min_width = Length::px(width);
  return s;
}

StyleRecord caption_secondary_top8_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.padding.top = 8;
  return s;
}

StyleRecord section_hint_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.padding.bottom = 16;
  return s;
}

StyleRecord caption_tertiary_indent_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextTertiary);
  s.padding.left = 4;
  return s;
}

StyleRecord caption_secondary_padded_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.padding.top = 8;
  s.padding.bottom = 8;
  return s;
}

StyleRecord body_secondary_padded_style() {
  StyleRecord s = text(Size::Body, Weight::Normal, T::TextSecondary);
  s.padding.top = 12;
  s.padding.bottom = 12;
  return s;
}

StyleRecord body_secondary_roomy_style() {
  StyleRecord s = text(Size::Body, Weight::Normal, T::TextSecondary);
  s.padding.top = 16;
  s.padding.bottom = 16;
  return s;
}

StyleRecord secondary_caption_bounded_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.max_width = Length::px(560);
  s.padding.bottom = 8;
  return s;
}

StyleRecord warning_caption_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextWarning);
  // The text takes the spare room of its row, but only up to the 520 px maximum set next.
  s.flex_grow = 1;
  s.max_width = Length::px(520);
  return s;
}

StyleRecord caption_secondary_note_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.max_width = Length::px(560);
  s.padding.top = 8;
  return s;
}

// The same as caption_secondary_note_style except for 4 px above instead of 8.
StyleRecord caption_secondary_note_tight_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.max_width = Length::px(560);
  s.padding.top = 4;
  return s;
}

// Grows into spare room and can also shrink below its text, ending in an ellipsis. The two fill
// styles after it each drop part of this: caption_secondary_fill_style has no ellipsis, and
// caption_primary_fill_style only grows.
StyleRecord caption_fill_text_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextPrimary);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = TextOverflow::Ellipsis;
  return s;
}

StyleRecord caption_secondary_fill_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  return s;
}

StyleRecord caption_primary_fill_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextPrimary);
  s.flex_grow = 1;
  return s;
}

StyleRecord body_text_grow_style() {
  StyleRecord s = text(Size::Body, Weight::Normal, T::TextPrimary);
  s.flex_grow = 1;
  return s;
}

StyleRecord caption_accent_marker_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextAccent);
  // The width is fixed instead of following the glyph, so markers of different widths take the
  // same column and sit centred in it.
  s.width = Length::px(8);
  s.justify_content = JustifyContent::Center;
  return s;
}

StyleRecord indented_secondary_style() {
  StyleRecord s = text(Size::Small, Weight::Normal, T::TextSecondary);
  s.width = Length::percent(100);
  s.margin.left = 13;
  s.text_overflow = TextOverflow::Ellipsis;
  return s;
}

StyleRecord small_secondary_noshrink_style() {
  StyleRecord s = text(Size::Small, Weight::Normal, T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

StyleRecord caption_secondary_noshrink_style() {
  StyleRecord s = text(Size::Caption, Weight::Normal, T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

StyleRecord centered_hint_style() {
  StyleRecord s = text(Size::Small, Weight::Normal, T::TextSecondary);
  s.flex_grow = 1;
  s.justify_content = JustifyContent::Center;
  s.align_items = AlignItems::Center;
  return s;
}

StyleRecord selected_caption_text_style(bool in_month, bool selected) {
  // One local theme serves both the colour choice and the text() call, so the day's colour and
  // size agree.
  const Theme t = current();
  Color c = color(t, T::TextPrimary);
  // This test has to come first: a selected day outside the month (false, true) becomes tertiary,
  // while with the tests swapped it would get the inverse colour.
  if (!in_month) {
    c = color(t, T::TextTertiary);
  } else if (selected) {
    c = color(t, T::TextInverse);
  }
  return text(Size::Caption, Weight::Normal, c, t);
}

std::span<const NamedStyle> shared_text_styles() {
  // Static storage keeps the returned span valid after the call. The array's length is deduced
  // from the entries, so adding a row needs no count. Rows hold function pointers, not finished
  // records, so a walker gets the theme that is active when it calls style(). Each name is a
  // separate literal and must be kept in step with its function by hand.
  static constexpr std::array kStyles = {
      NamedStyle{"caption_tertiary_style", caption_tertiary_style},
      NamedStyle{"caption_secondary_style", caption_secondary_style},
      NamedStyle{"caption_primary_style", caption_primary_style},
      NamedStyle{"caption_emphasis_primary_style", caption_emphasis_primary_style},
      NamedStyle{"caption_strong_primary_style", caption_strong_primary_style},
      NamedStyle{"caption_strong_secondary_style", caption_strong_secondary_style},
      NamedStyle{"caption_heading_style", caption_heading_style},
      NamedStyle{"body_primary_style", body_primary_style},
      NamedStyle{"body_secondary_style", body_secondary_style},
      NamedStyle{"body_emphasis_primary_style", body_emphasis_primary_style},
      NamedStyle{"body_strong_text_style", body_strong_text_style},
      NamedStyle{"small_emphasis_primary_style", small_emphasis_primary_style},
      NamedStyle{"small_emphasis_secondary_style", small_emphasis_secondary_style},
      NamedStyle{"small_tertiary_text_style", small_tertiary_text_style},
      NamedStyle{"small_secondary_text_style", small_secondary_text_style},
      NamedStyle{"small_accent_style", small_accent_style},
      NamedStyle{"large_strong_primary_style", large_strong_primary_style},
      NamedStyle{"subtitle_text_style", subtitle_text_style},
      NamedStyle{"subtitle_strong_text_style", subtitle_strong_text_style},
      NamedStyle{"subtitle_title_primary_style", subtitle_title_primary_style},
      NamedStyle{"page_title_text_style", page_title_text_style},
      NamedStyle{"small_link_style", small_link_style},
      NamedStyle{"caption_link_style", caption_link_style},
      NamedStyle{"small_remove_link_style", small_remove_link_style},
      NamedStyle{"caption_negative_note_style", caption_negative_note_style},
      NamedStyle{"caption_secondary_top8_style", caption_secondary_top8_style},
      NamedStyle{"section_hint_style", section_hint_style},
      NamedStyle{"caption_tertiary_indent_style", caption_tertiary_indent_style},
      NamedStyle{"caption_secondary_padded_style", caption_secondary_padded_style},
      NamedStyle{"body_secondary_padded_style", body_secondary_padded_style},
      NamedStyle{"body_secondary_roomy_style", body_secondary_roomy_style},
      NamedStyle{"secondary_caption_bounded_style", secondary_caption_bounded_style},
      NamedStyle{"warning_caption_style", warning_caption_style},
      NamedStyle{"caption_secondary_note_style", caption_secondary_note_style},
      NamedStyle{"caption_secondary_note_tight_style", caption_secondary_note_tight_style},
      NamedStyle{"caption_fill_text_style", caption_fill_text_style},
      NamedStyle{"caption_secondary_fill_style", caption_secondary_fill_style},
      NamedStyle{"caption_primary_fill_style", caption_primary_fill_style},
      NamedStyle{"body_text_grow_style", body_text_grow_style},
      NamedStyle{"caption_accent_marker_style", caption_accent_marker_style},
      NamedStyle{"indented_secondary_style", indented_secondary_style},
      NamedStyle{"small_secondary_noshrink_style", small_secondary_noshrink_style},
      NamedStyle{"caption_secondary_noshrink_style", caption_secondary_noshrink_style},
      NamedStyle{"centered_hint_style", centered_hint_style},
  };
  return kStyles;
}

StyleRecord notice_text_style(bool notice_mode, bool has_message) {
  StyleRecord s = fixed_text(color(T::TextSecondary));
  // Both conditions must hold for the line to show. When they do, display stays unset rather than
  // being forced to a value; otherwise the line is still fully styled but not displayed.
  if (!(notice_mode && has_message)) s.display = Display::None;
  return s;
}

StyleRecord metric_value_style(std::string_view value_text, bool is_signed, bool gain) {
  const Theme t = current();
  ThemeToken token = T::TextPrimary;
  // The dash is tested before the sign, so a signed metric without a figure stays tertiary and
  // never reaches figure_tone. The match is on the whole text: a hyphen, an empty string or a dash
  // followed by a unit takes the other branches.
  if (value_text == "—") {
    token = T::TextTertiary;
  } else if (is_signed) {
    token = figure_tone(value_text, gain);
  }
  StyleRecord s = text(Size::Small, Weight::Emphasis, color(t, token), t);
  // Set after text(), which leaves the family unset. Digits of equal width keep changing values
  // from shifting sideways.
  s.font_family = resolve_font_family(t.fonts.mono, "monospace");
  return s;
}

StyleRecord note_group_header_style() {
  StyleRecord s = text(Size::Small, Weight::Emphasis, T::TextSecondary);
  s.width = Length::percent(100);
  // Replaces the whole padding at once, unlike the styles above that set single sides.
  s.padding = Edges{12, 8, 2, 8};
  return s;
}

StyleRecord key_stat_value_style(std::string_view value_text) {
  // Only the token depends on the value, so it is chosen before the theme is read. Unlike
  // metric_value_style, there is no gain or loss colour and no monospace family.
  return text(Size::Small, Weight::Emphasis, value_text == "—" ? T::TextTertiary : T::TextPrimary);
}

}  // namespace vek::app::theme
