/*
 * Builds the look of a modal dialog's card from theme colours and joins a label to its optional
 * detail; the two functions share no state.
 */
#include "app/logic/kit/components/modal_card.h"

#include "app/logic/kit/theme/colors.h"

namespace vek::app::components {

theme::StyleRecord modal_card_style(double width) {
  using T = core::theme::ThemeToken;
  theme::StyleRecord s;
  s.width = theme::Length::px(width);
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::direct_color(T::BorderDefault));
  s.radius = 10;
  s.padding = theme::Edges{24, 24, 24, 24};
  theme::BoxShadow shadow;
  shadow.blur = 18;
  shadow.offset_y = 6;
  shadow.color = theme::color(T::ShadowStrong);  // black at the kind's alpha when unset
  s.shadow = shadow;
  return s;
}

std::string label_with_detail(std::string_view base, const std::optional<std::string>& detail) {
  std::string out(base);
  // An empty detail counts as absent, so no dangling dot follows the base.
  if (detail && !detail->empty()) out += " \u00b7 " + *detail;
  return out;
}

}  // namespace vek::app::components
