/*
 * Builds the style records for the notes page, each function filling a fresh record and returning
 * it by value. Small file-local helpers hold the shared looks: the two full-width strips start
 * from bar, small coloured text starts from caption, and pointer feedback comes from hover. A
 * function with a visibility flag fills in its whole record first and passes it through
 * shown_or_not last, so hiding changes nothing but the display setting. Small and monospaced text
 * reads the current theme during the call, so a record built before a theme change keeps its old
 * size and family.
 */
#include "app/logic/pages/notes/page/page_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/style_parts.h"

namespace vek::app::notes {

namespace {
using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

std::string mono() { return theme::resolve_font_family(theme::current().fonts.mono, "monospace"); }

// Sets the background alone. header_section_style needs a text colour change instead and so builds
// its own hover record.
StyleRecord hover() {
  StyleRecord h;
  h.background = theme::color(T::BgHover);
  return h;
}

// Display::None takes the element out of the layout too, so a hidden rail or list leaves no empty
// strip. When shown, the record's display is left as it came in.
StyleRecord shown_or_not(StyleRecord s, bool shown) {
  if (!shown) s.display = theme::Display::None;
  return s;
}

// Not shrinking keeps the header and status bar at full height on a short page, so the centre
// between them gives way. Callers add the padding and the one border side they need.
StyleRecord bar() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

// Text built on this does not shrink. The title and path, which must give way in a crowded bar,
// set their own record with shrinking and an ellipsis.
StyleRecord caption(T colour) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(colour);
  s.flex_shrink = 0;
  return s;
}
}  // namespace

theme::StyleRecord page_root_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  // A zero minimum lets the page become shorter than its content; a flex item would otherwise stop
  // at its content's natural height.
  s.min_height = Length::px(0);
  return s;
}

// Width, minimum width and no shrinking together hold the rail at 28 px whatever its neighbours
// ask for.
theme::StyleRecord page_rail_style(bool shown) {
  StyleRecord s;
  s.width = Length::px(28);
  s.min_width = Length::px(28);
  s.height = Length::percent(100);
  s.flex_shrink = 0;
  s.padding.top = 12;
  s.align_items = AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.border_right = {1, theme::color(T::BorderSubtle)};
  return shown_or_not(s, shown);
}

theme::StyleRecord rail_button_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.padding.top = 6;
  s.padding.bottom = 6;
  s.set_padding(4, 6);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover = hover();
  return s;
}

theme::StyleRecord rail_badge_style(bool shown) {
  StyleRecord s;
  s.font_size = small_size();
  s.color = theme::color(T::TextAccent);
  return shown_or_not(s, shown);
}

theme::StyleRecord list_slot_style(bool visible, bool narrow) {
  StyleRecord s;
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  // The narrow list fills the page and grows; otherwise it stands as a 340 px column.
  if (narrow) {
    s.width = Length::percent(100);
    s.flex_grow = 1;
  } else {
    // Bounds, not a fixed width: a fixed width makes the least height the list's natural
    // one, which would hold the window open to many rows.
    s.min_width = Length::px(340);
    s.max_width = Length::px(340);
    s.flex_shrink = 0;
  }
  return shown_or_not(s, visible);
}

// Takes the width its neighbours leave: growing and shrinking are both on, and the zero minimum
// lets a long line of text be cut rather than widen the column. With full_width it also asks for
// the whole row.
theme::StyleRecord note_column_style(bool shown, bool full_width) {
  StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = Length::px(0);
  s.height = Length::percent(100);
  s.min_height = Length::px(0);
  if (full_width) s.width = Length::percent(100);
  return shown_or_not(s, shown);
}

theme::StyleRecord centre_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_grow = 1;
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord page_header_style() {
  StyleRecord s = bar();
  s.set_padding(16, 8);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord header_toggle_style(bool shown) {
  StyleRecord s = caption(T::TextSecondary);
  s.set_padding(6, 3);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover = hover();
  return shown_or_not(s, shown);
}

theme::StyleRecord header_caption_style(bool shown) { return shown_or_not(caption(T::TextSecondary), shown); }

theme::StyleRecord header_section_style() {
  StyleRecord s = caption(T::TextSecondary);
  s.cursor = theme::Cursor::Pointer;
  StyleRecord h;
  h.color = theme::color(T::TextPrimary);
  s.hover = h;
  return s;
}

theme::StyleRecord header_title_style(bool shown) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::direct_color(T::TextPrimary);
  // The ellipsis needs both the zero minimum and the shrinking: without them the title would keep
  // its natural width and push its neighbours along the bar.
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return shown_or_not(s, shown);
}

// Shrinks like the title, so a long path is cut instead of crowding the bar. status_path_style
// reuses this record, so a change here shows in both bars.
theme::StyleRecord header_path_style(bool shown) {
  StyleRecord s;
  s.font_size = small_size();
  s.font_family = mono();
  s.color = theme::color(T::TextSecondary);
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return shown_or_not(s, shown);
}

// Takes up the free width, pushing what follows to the far end, and still leaves 8 px when the bar
// is full.
theme::StyleRecord header_spacer_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(8);
  return s;
}

// Only the border follows the active flag here; pill_name_style and pill_hint_style take the same
// flag for their text, so one pill needs the same value in all three calls.
theme::StyleRecord pill_box_style(bool active) {
  StyleRecord s;
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.set_padding(10, 4);
  s.radius = 6;
  s.set_border(1, active ? theme::color(T::TextAccent) : theme::direct_color(T::BorderDefault));
  s.cursor = theme::Cursor::Pointer;
  s.hover = hover();
  return s;
}

theme::StyleRecord pill_name_style(bool active) { return caption(active ? T::TextAccent : T::TextSecondary); }

theme::StyleRecord pill_hint_style(bool active) {
  StyleRecord s;
  s.font_size = small_size();
  s.color = theme::color(active ? T::TextAccent : T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord status_bar_style() {
  StyleRecord s = bar();
  s.set_padding(16, 6);
  s.border_top = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord save_dot_style(status::SaveStatus::Phase phase) {
  using Phase = status::SaveStatus::Phase;
  StyleRecord s;
  s.width = Length::px(6);
  s.height = Length::px(6);
  s.min_width = Length::px(6);
  // Half of the 6 px side, which makes the square a circle; change the two together.
  s.radius = 3;
  s.flex_shrink = 0;
  // Saving and Reloaded share the warning colour, and a phase not named here, such as Idle, gets
  // the tertiary text colour.
  s.background = theme::color(phase == Phase::Saving || phase == Phase::Reloaded ? T::TextWarning
                              : phase == Phase::Saved                            ? T::TextPositive
                              : phase == Phase::NotSaved                         ? T::TextNegative
                                                                                 : T::TextTertiary);
  return s;
}

theme::StyleRecord save_text_style() {
  StyleRecord s;
  s.font_size = small_size();
  s.color = theme::color(T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord status_path_style() { return header_path_style(true); }

theme::StyleRecord status_hints_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord key_hint_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = 5;
  s.column_gap = 5;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord key_chip_style() {
  StyleRecord s;
  s.font_size = small_size();
  s.font_family = mono();
  s.color = theme::color(T::TextSecondary);
  s.padding.left = 4;
  s.padding.right = 4;
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 4;
  s.flex_shrink = 0;
  return s;
}

// Fills the centre and centres its content on both axes, with 6 px between the lines.
theme::StyleRecord empty_centre_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

theme::StyleRecord empty_title_style() { return theme::body_secondary_style(); }

theme::StyleRecord empty_detail_style() { return theme::caption_secondary_style(); }

}  // namespace vek::app::notes
