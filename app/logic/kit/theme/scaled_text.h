#pragma once
// A label's text style from a size and a colour token alone: the size times the theme's
// scale, in the token's colour.

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::theme {

StyleRecord scaled_text(const Theme& theme, double size, ThemeToken token);
// The same in the active theme.
StyleRecord scaled_text(double size, ThemeToken token);

}  // namespace vek::app::theme
