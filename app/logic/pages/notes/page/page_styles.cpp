#include "app/logic/pages/notes/page/page_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::notes {

namespace {
namespace page_styles_detail {

using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;

float small_size() {
  const auto t = theme::current();
  return theme::scaled_size(t, t.fonts.size_small);
}

std::string mono() { return theme::resolve_font_family(theme::current().fonts.mono, "monospace"); }

StyleRecord hover() {
  StyleRecord h;
  h.background = theme::color(T::BgHover);
  return h;
}

StyleRecord shown_or_not(StyleRecord s, bool shown) {
  if (!shown) s.display = theme::Display::None;
  return s;
}

StyleRecord bar() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

StyleRecord caption(T colour) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::color(colour);
  s.flex_shrink = 0;
  return s;
}

}  // namespace page_styles_detail
}  // namespace

namespace page_sty = page_styles_detail;

theme::StyleRecord page_root_style() {
  page_sty::StyleRecord s;
  s.width = page_sty::Length::percent(100);
  s.height = page_sty::Length::percent(100);
  s.min_height = page_sty::Length::px(0);
  return s;
}

theme::StyleRecord page_rail_style(bool shown) {
  page_sty::StyleRecord s;
  s.width = page_sty::Length::px(28);
  s.min_width = page_sty::Length::px(28);
  s.height = page_sty::Length::percent(100);
  s.flex_shrink = 0;
  s.padding.top = 12;
  s.align_items = page_sty::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.border_right = {1, theme::color(page_sty::T::BorderSubtle)};
  return page_sty::shown_or_not(s, shown);
}

theme::StyleRecord rail_button_style() {
  page_sty::StyleRecord s = page_sty::caption(page_sty::T::TextSecondary);
  s.padding.top = 6;
  s.padding.bottom = 6;
  s.set_padding(4, 6);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover = page_sty::hover();
  return s;
}

theme::StyleRecord rail_badge_style(bool shown) {
  page_sty::StyleRecord s;
  s.font_size = page_sty::small_size();
  s.color = theme::color(page_sty::T::TextAccent);
  return page_sty::shown_or_not(s, shown);
}

theme::StyleRecord list_slot_style(bool visible, bool narrow) {
  page_sty::StyleRecord s;
  s.height = page_sty::Length::percent(100);
  s.min_height = page_sty::Length::px(0);
  if (narrow) {
    s.width = page_sty::Length::percent(100);
    s.flex_grow = 1;
  } else {
    // Bounds, not a fixed width: a fixed width makes the least height the list's natural
    // one, which would hold the window open to many rows.
    s.min_width = page_sty::Length::px(340);
    s.max_width = page_sty::Length::px(340);
    s.flex_shrink = 0;
  }
  return page_sty::shown_or_not(s, visible);
}

theme::StyleRecord note_column_style(bool shown, bool full_width) {
  page_sty::StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = page_sty::Length::px(0);
  s.height = page_sty::Length::percent(100);
  s.min_height = page_sty::Length::px(0);
  if (full_width) s.width = page_sty::Length::percent(100);
  return page_sty::shown_or_not(s, shown);
}

theme::StyleRecord centre_style() {
  page_sty::StyleRecord s;
  s.width = page_sty::Length::percent(100);
  s.flex_grow = 1;
  s.min_height = page_sty::Length::px(0);
  return s;
}

theme::StyleRecord page_header_style() {
  page_sty::StyleRecord s = page_sty::bar();
  s.set_padding(16, 8);
  s.border_bottom = {1, theme::color(page_sty::T::BorderSubtle)};
  return s;
}

theme::StyleRecord header_toggle_style(bool shown) {
  page_sty::StyleRecord s = page_sty::caption(page_sty::T::TextSecondary);
  s.set_padding(6, 3);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  s.hover = page_sty::hover();
  return page_sty::shown_or_not(s, shown);
}

theme::StyleRecord header_caption_style(bool shown) {
  return page_sty::shown_or_not(page_sty::caption(page_sty::T::TextSecondary), shown);
}

theme::StyleRecord header_title_style(bool shown) {
  page_sty::StyleRecord s;
  s.font_size = theme::caption_size();
  s.color = theme::direct_color(page_sty::T::TextPrimary);
  s.min_width = page_sty::Length::px(0);
  s.flex_shrink = 1;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return page_sty::shown_or_not(s, shown);
}

theme::StyleRecord header_path_style(bool shown) {
  page_sty::StyleRecord s;
  s.font_size = page_sty::small_size();
  s.font_family = page_sty::mono();
  s.color = theme::color(page_sty::T::TextSecondary);
  s.min_width = page_sty::Length::px(0);
  s.flex_shrink = 1;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return page_sty::shown_or_not(s, shown);
}

theme::StyleRecord header_spacer_style() {
  page_sty::StyleRecord s;
  s.flex_grow = 1;
  s.min_width = page_sty::Length::px(8);
  return s;
}

theme::StyleRecord pill_box_style(bool active) {
  page_sty::StyleRecord s;
  s.flex_shrink = 0;
  s.align_items = page_sty::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  s.set_padding(10, 4);
  s.radius = 6;
  s.set_border(
      1, active ? theme::color(page_sty::T::TextAccent) : theme::direct_color(page_sty::T::BorderDefault));
  s.cursor = theme::Cursor::Pointer;
  s.hover = page_sty::hover();
  return s;
}

theme::StyleRecord pill_name_style(bool active) {
  return page_sty::caption(active ? page_sty::T::TextAccent : page_sty::T::TextSecondary);
}

theme::StyleRecord pill_hint_style(bool active) {
  page_sty::StyleRecord s;
  s.font_size = page_sty::small_size();
  s.color = theme::color(active ? page_sty::T::TextAccent : page_sty::T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord status_bar_style() {
  page_sty::StyleRecord s = page_sty::bar();
  s.set_padding(16, 6);
  s.border_top = {1, theme::color(page_sty::T::BorderSubtle)};
  return s;
}

theme::StyleRecord save_dot_style(status::SaveStatus::Phase phase) {
  using Phase = status::SaveStatus::Phase;
  page_sty::StyleRecord s;
  s.width = page_sty::Length::px(6);
  s.height = page_sty::Length::px(6);
  s.min_width = page_sty::Length::px(6);
  s.radius = 3;
  s.flex_shrink = 0;
  s.background = theme::color(phase == Phase::Saving     ? page_sty::T::TextWarning
                              : phase == Phase::Saved    ? page_sty::T::TextPositive
                              : phase == Phase::NotSaved ? page_sty::T::TextNegative
                                                         : page_sty::T::TextTertiary);
  return s;
}

theme::StyleRecord save_text_style() {
  page_sty::StyleRecord s;
  s.font_size = page_sty::small_size();
  s.color = theme::color(page_sty::T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord status_path_style() { return header_path_style(true); }

theme::StyleRecord status_hints_style() {
  page_sty::StyleRecord s;
  s.flex_shrink = 0;
  s.align_items = page_sty::AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord key_hint_style() {
  page_sty::StyleRecord s;
  s.align_items = page_sty::AlignItems::Center;
  s.row_gap = 5;
  s.column_gap = 5;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord key_chip_style() {
  page_sty::StyleRecord s;
  s.font_size = page_sty::small_size();
  s.font_family = page_sty::mono();
  s.color = theme::color(page_sty::T::TextSecondary);
  s.padding.left = 4;
  s.padding.right = 4;
  s.set_border(1, theme::color(page_sty::T::BorderSubtle));
  s.radius = 4;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord empty_centre_style() {
  page_sty::StyleRecord s;
  s.width = page_sty::Length::percent(100);
  s.height = page_sty::Length::percent(100);
  s.flex_grow = 1;
  s.align_items = page_sty::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

theme::StyleRecord empty_title_style() { return theme::body_secondary_style(); }

theme::StyleRecord empty_detail_style() { return theme::caption_secondary_style(); }

}  // namespace vek::app::notes
