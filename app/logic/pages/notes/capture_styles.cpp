#include "app/logic/pages/notes/capture_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::notes {

namespace {
namespace capture_styles_detail {

using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

StyleRecord full_width(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

}  // namespace capture_styles_detail
}  // namespace

namespace capture_sty = capture_styles_detail;

std::string_view body_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"><path d="M4 6h16 M4 10h16 M4 14h16 M4 18h10"/></svg>)";
}

theme::StyleRecord capture_root_style() { return capture_sty::full_width(12); }

theme::StyleRecord capture_title_style() {
  const auto t = theme::current();
  capture_sty::StyleRecord s = capture_sty::full_width(0);
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.font_size = theme::scaled_size(t, t.fonts.size_large);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::direct_color(capture_sty::T::TextPrimary);
  s.background = theme::direct_color(capture_sty::T::BgPrimary);
  s.set_border(0, theme::direct_color(capture_sty::T::BgPrimary));
  auto& focus = s.focus.edit();
  focus.set_border(0, theme::direct_color(capture_sty::T::BgPrimary));
  focus.outline_width = 0;
  return s;
}

theme::StyleRecord capture_links_row_style() {
  capture_sty::StyleRecord s = capture_sty::full_width(6);
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord capture_buttons_style() {
  capture_sty::StyleRecord s = capture_sty::full_width(8);
  s.align_items = theme::AlignItems::Center;
  s.padding.top = 4;
  return s;
}

}  // namespace vek::app::notes
