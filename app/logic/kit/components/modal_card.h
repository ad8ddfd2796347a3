#pragma once
// The card every modal dialog of the window is drawn on, and a label with an optional
// detail after a middle dot.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

// Surface, a 1 px border in the theme's own BorderDefault (#3C3C3C when it has none),
// radius 10, padding 24, exactly `width` wide, a shadow of blur 18 and offset 6 in
// ShadowStrong. Reads the active theme.
theme::StyleRecord modal_card_style(double width);

// "Base · detail" when the detail is present and not empty, else the base.
std::string label_with_detail(std::string_view base, const std::optional<std::string>& detail);

}  // namespace vek::app::components
