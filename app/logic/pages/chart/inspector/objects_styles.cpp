/*
 * Builds the looks of the Objects tab as style records, plus the SVG text of its icons. Font sizes
 * are read from the current theme on each call and nothing is cached, so a record shows the theme
 * of the moment it was built and has to be built again after a theme change. State such as
 * selected or hidden comes in as a flag, and small helpers supply the hover layer and the 20 px
 * box that several styles share.
 */
#include "app/logic/pages/chart/inspector/objects_styles.h"

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/tags/picker_styles.h"

namespace vek::app::inspector {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;

float caption() { return theme::scaled_size(theme::current(), theme::current().fonts.size_caption); }
float small() { return theme::scaled_size(theme::current(), theme::current().fonts.size_small); }

StyleRecord hover_bg() {
  StyleRecord h;
  h.background = theme::color(T::BgHover);
  return h;
}

// The live row buttons and the locked delete both start from this box, so a row keeps its layout
// when its drawing is locked. Without flex_shrink 0 a long label could squeeze the box.
StyleRecord box20() {
  StyleRecord s;
  s.width = Length::px(20);
  s.height = Length::px(20);
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 4;
  return s;
}
}  // namespace

theme::StyleRecord object_row_style(bool selected) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding = {4.0, 4.0, 4.0, 4.0};
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  // The hover layer repeats the selected colour because the ordinary hover background would
  // replace it and make the row look unselected.
  if (selected) {
    s.background = theme::color(T::BgSelected);
    StyleRecord h;
    h.background = theme::color(T::BgSelected);
    s.hover = std::move(h);
  } else {
    s.hover = hover_bg();
  }
  return s;
}

theme::StyleRecord objects_heading_style(theme::Color colour, float size) {
  StyleRecord s;
  s.color = colour;
  s.font_size = size;
  // The four values run top, right, bottom, left.
  s.padding = {8.0, 4.0, 2.0, 4.0};
  return s;
}

theme::StyleRecord objects_pane_heading_style() {
  return objects_heading_style(theme::color(T::TextSecondary), caption());
}

theme::StyleRecord objects_sub_heading_style() {
  return objects_heading_style(theme::color(T::TextSecondary), small());
}

theme::StyleRecord drawing_glyph_style(bool dim) {
  StyleRecord s;
  s.width = Length::px(16);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::Center;
  s.font_size = caption();
  s.color = theme::color(dim ? T::TextTertiary : T::TextSecondary);
  return s;
}

theme::StyleRecord drawing_title_style(bool dim) {
  StyleRecord s;
  // The label takes the width the other items leave. The zero minimum lets it go below its text's
  // width, so a long label is cut with an ellipsis instead of pushing the buttons out.
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.font_size = caption();
  s.color = theme::color(dim ? T::TextTertiary : T::TextPrimary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord indicator_title_style(bool visible) {
  // The flag turns round here: visible true becomes dim false and gives TextPrimary, visible false
  // gives TextTertiary.
  StyleRecord s = drawing_title_style(!visible);
  s.padding.left = 20;
  return s;
}

theme::StyleRecord row_icon_button_style() {
  StyleRecord s = box20();
  s.cursor = theme::Cursor::Pointer;
  s.hover = hover_bg();
  return s;
}

theme::StyleRecord locked_delete_style() {
  StyleRecord s = box20();
  s.cursor = theme::Cursor::Default;
  s.color = theme::color(T::BorderStrong);
  return s;
}

theme::StyleRecord row_icon_style(bool dim) {
  return tags::coloured_icon_style(theme::color(dim ? T::TextTertiary : T::TextSecondary));
}

theme::StyleRecord objects_empty_text_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.font_size = caption();
  s.color = theme::color(T::TextSecondary);
  s.line_height = 1.5;
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord objects_empty_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {12.0, 0.0, 12.0, 0.0};
  return s;
}

theme::StyleRecord objects_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 1;
  s.column_gap = 1;
  s.padding.bottom = 8;
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord objects_sections_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

theme::StyleRecord objects_loading_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {8.0, 8.0, 8.0, 8.0};
  return s;
}

theme::StyleRecord objects_panel_box_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {8.0, 8.0, 16.0, 8.0};
  return s;
}

theme::StyleRecord objects_outer_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  // Lets the box become shorter than its content inside a flex parent, so a long list doesn't set
  // its least height.
  s.min_height = Length::px(0);
  return s;
}

// Joins the body to the svg tags by literal concatenation, so the body must be string literals,
// never a variable. The result is one literal with static storage, which is why the functions
// below can return a string_view of it.
#define VEK_LINE_ICON(body)                                                                                \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" " \
  "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

std::string_view eye_icon_svg() {
  return VEK_LINE_ICON(
      "<path d=\"M1 12s4-8 11-8 11 8 11 8-4 8-11 8-11-8-11-8z\"/><circle cx=\"12\" cy=\"12\" r=\"3\"/>");
}

std::string_view eye_off_icon_svg() {
  return VEK_LINE_ICON(
      "<path d=\"M17.94 17.94A10.07 10.07 0 0 1 12 20c-7 0-11-8-11-8a18.45 18.45 0 0 1 5.06-5.94\"/>"
      "<path d=\"M9.9 4.24A9.12 9.12 0 0 1 12 4c7 0 11 8 11 8a18.5 18.5 0 0 1-2.16 3.19\"/>"
      "<path d=\"M14.12 14.12a3 3 0 1 1-4.24-4.24\"/><line x1=\"1\" y1=\"1\" x2=\"23\" y2=\"23\"/>");
}

std::string_view lock_icon_svg() {
  return VEK_LINE_ICON(
      "<rect x=\"3\" y=\"11\" width=\"18\" height=\"11\" rx=\"2\" ry=\"2\"/><path d=\"M7 11V7a5 5 0 0 1 10 "
      "0v4\"/>");
}

// Same body as the lock. There the shackle comes back down to the case at (17, 11); here the arc
// ends in the air at (16.9, 6).
std::string_view unlock_icon_svg() {
  return VEK_LINE_ICON(
      "<rect x=\"3\" y=\"11\" width=\"18\" height=\"11\" rx=\"2\" ry=\"2\"/><path d=\"M7 11V7a5 5 0 0 1 "
      "9.9-1\"/>");
}

std::string_view trash_icon_svg() {
  return VEK_LINE_ICON(
      "<polyline points=\"3 6 5 6 21 6\"/>"
      "<path d=\"M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6\"/><path d=\"M10 11v6\"/><path d=\"M14 "
      "11v6\"/>"
      "<path d=\"M9 6V4a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2\"/>");
}

std::string_view pencil_icon_svg() {
  return VEK_LINE_ICON(
      "<path d=\"M12 20h9\"/><path d=\"M16.5 3.5a2.12 2.12 0 0 1 3 3L7 19l-4 1 1-4 12.5-12.5z\"/>");
}

#undef VEK_LINE_ICON

}  // namespace vek::app::inspector
