/*
 * Supplies the looks of pills, chips, dots and swatches, and the wording and colour of a dated
 * event's caption. The styles are plain records built from the active theme at each call. The
 * caption's text and its colour are separate functions that take the same day count, so a caller
 * should pass both the same number.
 */
#include "app/logic/kit/components/chips.h"

#include <array>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::color;
using theme::StyleRecord;

}  // namespace

StyleRecord pill_look_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.set_padding(7, 2);
  s.flex_shrink = 0;
  s.set_border(1, color(ThemeToken::BorderStrong));
  s.radius = 10;
  s.background = color(ThemeToken::BgElevated);
  return s;
}

StyleRecord chip_text_style(core::theme::Color colour) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = colour;
  return s;
}

StyleRecord calendar_icon_style(core::theme::Color colour) {
  StyleRecord s;
  s.width = theme::Length::px(11);
  s.height = theme::Length::px(11);
  s.flex_shrink = 0;
  s.color = colour;
  return s;
}

std::string_view calendar_icon_svg() {
  // The pieces are adjacent literals joined into one, so the view refers to static storage and
  // stays valid. The stroke uses currentColor, which lets the icon style's colour decide how it is
  // drawn.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<rect x="3" y="4.5" width="18" height="16" rx="2"/><path d="M16 2.5v4M8 2.5v4M3 9.5h18"/></svg>)";
}

std::string relative_day_text(int64_t days) {
  if (days == 0) return "today";
  if (days == 1) return "tomorrow";
  return "in " + std::to_string(days) + "d";
}

std::string name_date_caption_text(const std::optional<std::string>& name, std::chrono::year_month_day date,
                                   int64_t days) {
  std::string out;
  // The name brings its own separator, so without one the text starts at the date: "Rent", 5 March
  // and 3 give "Rent · Mar 5 · in 3d".
  if (name) out = *name + " · ";
  out += calendar_day_text(date) + " · " + relative_day_text(days);
  return out;
}

core::theme::Color name_date_caption_color(int64_t days) {
  // Seven days ahead still takes the event colour and eight does not; today and negative counts
  // take it too.
  return color(days < 8 ? ThemeToken::EventEarnings : ThemeToken::TextSecondary);
}

StyleRecord color_dot_style(core::theme::Color colour, double diameter) {
  StyleRecord s;
  s.width = theme::Length::px(diameter);
  s.height = theme::Length::px(diameter);
  // Half the diameter as corner radius rounds the square into a circle.
  s.radius = diameter * 0.5;
  s.background = colour;
  s.flex_shrink = 0;
  return s;
}

StyleRecord swatch_style(double side, core::theme::Color colour) {
  StyleRecord s;
  s.width = theme::Length::px(side);
  s.height = theme::Length::px(side);
  s.radius = 2;
  s.background = colour;
  s.flex_shrink = 0;
  return s;
}

StyleRecord chip_style(StyleRecord style, bool active) {
  // The fields set here replace the caller's; the others, such as margins, pass through. An
  // inactive chip keeps the caller's background.
  style.font_size = theme::caption_size();
  style.cursor = theme::Cursor::Pointer;
  style.set_padding(10, 4);
  style.radius = 6;
  if (active) {
    style.color = color(ThemeToken::TextPrimary);
    style.background = color(ThemeToken::BgHover);
  } else {
    style.color = color(ThemeToken::TextSecondary);
    style.hover.edit().color = color(ThemeToken::TextPrimary);
  }
  return style;
}

StyleRecord filter_chip_label_style(const std::optional<std::string>& summary) {
  StyleRecord s = theme::caption_secondary_style();
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = color(ThemeToken::TextPrimary);
  if (summary) s.padding.left = 6;
  return s;
}

StyleRecord chip_value_text_style() {
  StyleRecord s;
  s.font_size = theme::caption_size();
  return s;
}

StyleRecord choice_pill_style(std::string_view value, std::string_view chosen) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.set_padding(12, 8);
  s.radius = 7;
  s.cursor = theme::Cursor::Pointer;
  if (value == chosen) {
    s.background = color(ThemeToken::BgSelected);
    s.color = color(ThemeToken::TextPrimary);
    // Both states have a border of the same width, so choosing a pill changes its colours without
    // moving its neighbours.
    s.set_border(1, color(ThemeToken::TextAccent));
  } else {
    s.color = color(ThemeToken::TextSecondary);
    s.set_border(1, color(ThemeToken::BorderStrong));
    // Only a pill that is not chosen reacts to hovering; the chosen one keeps its selected
    // background.
    s.hover.edit().background = color(ThemeToken::BgHover);
  }
  return s;
}

}  // namespace vek::app::components
