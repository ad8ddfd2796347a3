/*
 * Builds the quick capture dialog's style records from full_width_column with a few overrides, and
 * supplies the body row's icon as inline SVG. The title's style adds font and colours, while the
 * links and buttons rows add only layout.
 */
#include "app/logic/pages/notes/capture_styles.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/style_parts.h"

namespace vek::app::notes {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

}  // namespace

std::string_view body_icon_svg() {
  // The stroke is currentColor, so the icon takes the text colour of the place it is drawn in.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"><path d="M4 6h16 M4 10h16 M4 14h16 M4 18h10"/></svg>)";
}

theme::StyleRecord capture_root_style() { return full_width_column(12); }

theme::StyleRecord capture_title_style() {
  const auto t = theme::current();
  StyleRecord s = full_width_column(0);
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.font_size = theme::scaled_size(t, t.fonts.size_large);
  s.font_weight = t.fonts.weight_title;
  s.color = theme::direct_color(T::TextPrimary);
  s.background = theme::direct_color(T::BgPrimary);
  // The zero border is repeated for focus, along with a zero outline, so that focusing the title
  // draws no frame around it.
  s.set_border(0, theme::direct_color(T::BgPrimary));
  auto& focus = s.focus.edit();
  focus.set_border(0, theme::direct_color(T::BgPrimary));
  focus.outline_width = 0;
  return s;
}

theme::StyleRecord capture_links_row_style() {
  StyleRecord s = full_width_column(6);
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord capture_buttons_style() {
  StyleRecord s = full_width_column(8);
  s.align_items = theme::AlignItems::Center;
  s.padding.top = 4;
  return s;
}

}  // namespace vek::app::notes
