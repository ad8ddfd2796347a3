#include "app/logic/pages/notes/link_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/tags/picker_styles.h"

namespace vek::app::notes {

namespace {
namespace link_styles_detail {

using T = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;
using theme::StyleRecord;

float small_size() {
  const auto t = theme::current();
  return theme::scaled_size(t, t.fonts.size_small);
}

StyleRecord full_width_column(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord text(float size, core::theme::Color color) {
  StyleRecord s;
  s.font_size = size;
  s.color = color;
  return s;
}

}  // namespace link_styles_detail
}  // namespace

namespace link_sty = link_styles_detail;

theme::StyleRecord link_picker_body_style() {
  auto s = link_sty::full_width_column(6);
  s.padding = theme::Edges{8, 8, 8, 8};
  return s;
}

theme::StyleRecord link_picker_field_style() {
  link_sty::StyleRecord s;
  s.width = link_sty::Length::percent(100);
  s.set_padding(8, 5);
  s.font_size = theme::caption_size();
  s.color = theme::color(link_sty::T::TextPrimary);
  s.background = theme::color(link_sty::T::BgPrimary);
  s.set_border(1, theme::color(link_sty::T::BorderDefault));
  s.radius = 4;
  auto& focus = s.focus.edit();
  focus.set_border(1, theme::color(link_sty::T::BorderFocus));
  focus.outline_width = 1;
  return s;
}

theme::StyleRecord link_picker_results_style() {
  link_sty::StyleRecord s;
  s.width = link_sty::Length::percent(100);
  s.max_height = link_sty::Length::px(240);
  return s;
}

theme::StyleRecord link_picker_rows_style() { return link_sty::full_width_column(1); }

theme::StyleRecord link_picker_row_style(bool selected) {
  link_sty::StyleRecord s;
  s.width = link_sty::Length::percent(100);
  s.align_items = link_sty::AlignItems::Center;
  s.column_gap = 8;
  s.set_padding(6, 5);
  s.radius = 4;
  s.cursor = link_sty::Cursor::Pointer;
  if (selected) s.background = theme::color(link_sty::T::BgSelected);
  s.hover.edit().background = theme::color(link_sty::T::BgHover);
  return s;
}

theme::StyleRecord link_picker_label_style() {
  auto s = link_sty::text(theme::caption_size(), theme::color(link_sty::T::TextPrimary));
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.min_width = link_sty::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord link_picker_kind_style() {
  auto s = link_sty::text(link_sty::small_size(), theme::color(link_sty::T::TextSecondary));
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord link_picker_empty_style() {
  auto s = link_sty::text(link_sty::small_size(), theme::color(link_sty::T::TextSecondary));
  s.width = link_sty::Length::percent(100);
  s.padding = theme::Edges{8, 8, 8, 8};
  return s;
}

theme::StyleRecord link_mark_style(bool security) {
  return tags::coloured_icon_style(
      theme::color(security ? link_sty::T::TextPositive : link_sty::T::TextAccent));
}

theme::StyleRecord link_dot_style(core::theme::Color color) {
  link_sty::StyleRecord s;
  // The box's width holds its margins: 9 px drawn between 2 px on either side.
  s.width = link_sty::Length::px(13);
  s.height = link_sty::Length::px(9);
  s.radius = 4.5;
  s.margin.left = 2;
  s.margin.right = 2;
  s.flex_shrink = 0;
  s.background = color;
  return s;
}

theme::StyleRecord link_chip_style(LinkChipLook look) {
  link_sty::StyleRecord s;
  s.align_items = link_sty::AlignItems::Center;
  s.flex_shrink = 0;
  if (look == LinkChipLook::Plain) {
    s.column_gap = 6;
    s.set_padding(8, 3);
    s.set_border(1, theme::direct_color(link_sty::T::BorderDefault));
    s.radius = 10;
    s.background = theme::color(link_sty::T::BgSelected);
  } else {
    s.column_gap = 5;
    s.set_padding(7, 2);
    s.set_border(1, theme::color(link_sty::T::TextAccent));
    s.radius = 9;
  }
  return s;
}

theme::StyleRecord link_chip_label_style(LinkChipLook look) {
  return link_sty::text(link_sty::small_size(), look == LinkChipLook::Plain
                                                    ? theme::direct_color(link_sty::T::TextPrimary)
                                                    : theme::color(link_sty::T::TextAccent));
}

theme::StyleRecord link_chip_remove_style(LinkChipLook look) {
  auto s = link_sty::text(look == LinkChipLook::Plain ? theme::caption_size() : link_sty::small_size(),
                          theme::color(link_sty::T::TextTertiary));
  s.flex_shrink = 0;
  s.cursor = link_sty::Cursor::Pointer;
  s.hover.edit().color = theme::color(link_sty::T::TextNegative);
  return s;
}

theme::StyleRecord link_chip_row_style(LinkChipLook look) {
  auto s = link_sty::full_width_column(look == LinkChipLook::Plain ? 6 : 4);
  s.min_width = link_sty::Length::px(0);
  s.align_items = link_sty::AlignItems::Center;
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord suggestion_chip_style() {
  auto s = link_sty::text(link_sty::small_size(), theme::color(link_sty::T::TextSecondary));
  s.flex_shrink = 0;
  s.set_padding(8, 3);
  s.set_border(1, theme::color(link_sty::T::BorderSubtle));
  s.radius = 10;
  s.cursor = link_sty::Cursor::Pointer;
  auto& hover = s.hover.edit();
  hover.set_border(1, theme::color(link_sty::T::TextAccent));
  hover.color = theme::color(link_sty::T::TextAccent);
  return s;
}

theme::StyleRecord add_file_button_style() {
  auto s = link_sty::text(link_sty::small_size(), theme::color(link_sty::T::TextAccent));
  s.flex_shrink = 0;
  s.set_padding(8, 3);
  s.set_border(1, theme::color(link_sty::T::BorderSubtle));
  s.radius = 10;
  s.cursor = link_sty::Cursor::Pointer;
  s.hover.edit().background = theme::color(link_sty::T::BgHover);
  return s;
}

}  // namespace vek::app::notes
