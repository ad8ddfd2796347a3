#include "app/logic/pages/notes/link_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/style_parts.h"
#include "app/logic/window/tags/picker_styles.h"

namespace vek::app::notes {

namespace {
using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;

}  // namespace

theme::StyleRecord link_picker_body_style() {
  auto s = full_width_column(6);
  s.padding = theme::Edges{8, 8, 8, 8};
  return s;
}

theme::StyleRecord link_picker_field_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.set_padding(8, 5);
  s.font_size = theme::caption_size();
  s.color = theme::color(T::TextPrimary);
  s.background = theme::color(T::BgPrimary);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 4;
  auto& focus = s.focus.edit();
  focus.set_border(1, theme::color(T::BorderFocus));
  focus.outline_width = 1;
  return s;
}

theme::StyleRecord link_picker_results_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.max_height = Length::px(240);
  return s;
}

theme::StyleRecord link_picker_rows_style() { return full_width_column(1); }

theme::StyleRecord link_picker_row_style(bool selected) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.column_gap = 8;
  s.set_padding(6, 5);
  s.padding.left = s.padding.left.value_or(0) - theme::kWalkedBarWidth;
  s.radius = 4;
  s.cursor = Cursor::Pointer;
  theme::mark_walked_row(s, selected);
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

theme::StyleRecord link_picker_label_style() {
  auto s = sized_text(theme::caption_size(), theme::color(T::TextPrimary));
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord link_picker_kind_style() {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord link_picker_empty_style() {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  s.width = Length::percent(100);
  s.padding = theme::Edges{8, 8, 8, 8};
  return s;
}

theme::StyleRecord link_mark_style(bool security) {
  return tags::coloured_icon_style(theme::color(security ? T::TextPositive : T::TextAccent));
}

theme::StyleRecord link_dot_style(core::theme::Color color) {
  StyleRecord s;
  // The box's width holds its margins: 9 px drawn between 2 px on either side.
  s.width = Length::px(13);
  s.height = Length::px(9);
  s.radius = 4.5;
  s.margin.left = 2;
  s.margin.right = 2;
  s.flex_shrink = 0;
  s.background = color;
  return s;
}

theme::StyleRecord link_chip_style(LinkChipLook look) {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  if (look == LinkChipLook::Plain) {
    s.column_gap = 6;
    s.set_padding(8, 3);
    s.set_border(1, theme::direct_color(T::BorderDefault));
    s.radius = 10;
    s.background = theme::color(T::BgSelected);
  } else {
    s.column_gap = 5;
    s.set_padding(7, 2);
    s.set_border(1, theme::color(T::TextAccent));
    s.radius = 9;
  }
  return s;
}

theme::StyleRecord link_chip_label_style(LinkChipLook look) {
  return sized_text(small_size(), look == LinkChipLook::Plain ? theme::direct_color(T::TextPrimary)
                                                              : theme::color(T::TextAccent));
}

theme::StyleRecord link_chip_remove_style(LinkChipLook look) {
  auto s = sized_text(look == LinkChipLook::Plain ? theme::caption_size() : small_size(),
                      theme::color(T::TextTertiary));
  s.flex_shrink = 0;
  s.cursor = Cursor::Pointer;
  s.hover.edit().color = theme::color(T::TextNegative);
  return s;
}

theme::StyleRecord link_chip_row_style(LinkChipLook look) {
  auto s = full_width_column(look == LinkChipLook::Plain ? 6 : 4);
  s.min_width = Length::px(0);
  s.align_items = AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord suggestion_chip_style() {
  auto s = sized_text(small_size(), theme::color(T::TextSecondary));
  s.flex_shrink = 0;
  s.set_padding(8, 3);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 10;
  s.cursor = Cursor::Pointer;
  auto& hover = s.hover.edit();
  hover.set_border(1, theme::color(T::TextAccent));
  hover.color = theme::color(T::TextAccent);
  return s;
}

theme::StyleRecord add_file_button_style() {
  auto s = sized_text(small_size(), theme::color(T::TextAccent));
  s.flex_shrink = 0;
  s.set_padding(8, 3);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 10;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

}  // namespace vek::app::notes
