#pragma once
// Chips, colour dots and date captions: the pill look of the calendar chip,
// the general chip of toolbars, the filter-bar chip's label and value texts, and the texts
// and colour of a dated event's caption.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "core/datetime.h"
#include "core/theme/color.h"

namespace vek::app::components {

// Items centred, gaps 4, padding 7/2, never shrunk, 1 px BorderStrong, radius 10, BgElevated.
theme::StyleRecord pill_look_style();
// The calendar chip's text: caption size in the given colour.
theme::StyleRecord chip_text_style(core::theme::Color colour);
// The calendar chip's icon: 11 × 11, never shrunk, drawn in the given colour.
theme::StyleRecord calendar_icon_style(core::theme::Color colour);
// A stroked calendar on the 24 × 24 view box, in currentColor.
std::string_view calendar_icon_svg();

// The one way a day is written for a person ("Mar 5, 2024", "Mar 5"), from core.
using core::calendar_date_text;
using core::calendar_day_text;
using core::month_abbreviation;

// "today", "tomorrow", else "in {n}d".
std::string relative_day_text(int64_t days);
// "[name · ]Mar 5 · in 3d": the date without a leading zero on the day.
std::string name_date_caption_text(const std::optional<std::string>& name, std::chrono::year_month_day date,
                                   int64_t days);
// EventEarnings for the next seven days (fewer than 8), else TextSecondary.
core::theme::Color name_date_caption_color(int64_t days);

// A circle of diameter d in the given colour, never shrunk.
theme::StyleRecord color_dot_style(core::theme::Color colour, double diameter);
// A colour square of the given side, radius 2, never shrunk.
theme::StyleRecord swatch_style(double side, core::theme::Color colour);

// The chip look added to the caller's style: caption size, pointer, padding 10/4, radius 6;
// active: primary text on BgHover; inactive: secondary text, primary while hovered.
theme::StyleRecord chip_style(theme::StyleRecord style, bool active);

// A filter-bar chip's label: tertiary caption, primary while hovered, pointer; 6 px on its
// left only while the chip's value summary is present (even when empty).
theme::StyleRecord filter_chip_label_style(const std::optional<std::string>& summary);
// The value part of a filter chip: caption size, colour left to the chip.
theme::StyleRecord chip_value_text_style();

// The option pills of the tour, the allocation panels and the overview grid: chosen while
// the chosen text equals the pill's value.
theme::StyleRecord choice_pill_style(std::string_view value, std::string_view chosen);

}  // namespace vek::app::components
