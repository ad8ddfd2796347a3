#pragma once
// The looks of the shared controls: buttons, icon buttons and toggles, text inputs and the
// form entry, segmented options, legend bars, menu rows and the metric strip. Each reads the
// active theme (so a binding that calls it follows theme changes) and returns a record.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::components {

enum class ButtonSize : uint8_t { Small, Medium, Large };
enum class ButtonVariant : uint8_t { Primary, Secondary, Ghost, Danger };

using theme::fade;

// Padding and font size by size, colours by variant; an enabled button carries its hover
// layer, a disabled one none and the arrow cursor.
theme::StyleRecord button_style(ButtonVariant variant, ButtonSize size, bool disabled, bool full_width);

// Square `button_size`, radius 3; accent on BgSelected when active, tertiary (invisible
// while `shown` is false) otherwise; BgHover and primary text under the pointer.
theme::StyleRecord icon_button_style(double button_size, std::optional<bool> shown, bool active);
// The icon's own box: an SVG's side or a glyph's font size.
theme::StyleRecord icon_svg_style(double icon_size);
theme::StyleRecord icon_glyph_style(double icon_size);
// 28 × 28, radius 6; active, inactive and disabled looks.
theme::StyleRecord icon_toggle_style(bool enabled, bool active);

// The one-line text field: BgSurface in every state, the border turning BorderFocus on
// focus, with colour transitions when motion allows.
theme::StyleRecord text_input_style();
core::theme::Color input_placeholder_color();
// The account form's entry laid over the input: 184 wide on the elevated background.
theme::StyleRecord form_field_style();

theme::StyleRecord segmented_option_style(bool disabled, bool selected);
// A legend's 10 × 3 colour bar.
theme::StyleRecord legend_bar_style(core::theme::Color colour);
// A legend row: items centred, 4 px gaps.
theme::StyleRecord legend_row_style();

// A pop-up menu row, selected when its value equals the menu's current value exactly.
theme::StyleRecord menu_item_style(std::string_view value, std::string_view current);
theme::StyleRecord metric_strip_style(bool padded);

// Disclosure chevron: 10 px, tertiary.
theme::StyleRecord chevron_style();

}  // namespace vek::app::components
