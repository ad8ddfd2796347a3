#pragma once
// Small inline markers: the calendar chip, the caption of a dated event and
// the colour dot. Pure builders: they take plain values and keep no state; their looks
// follow the theme.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/theme/color.h"

namespace vek::app::ui::components {

// The calendar icon and the text, both in the colour, in the pill look.
toolkit::View* calendar_chip(const std::string& text, core::theme::Color colour);
// A calendar chip announcing a dated event `days` ahead (0 or more).
toolkit::View* name_date_caption(const std::optional<std::string>& name, std::chrono::year_month_day date,
                                 int64_t days);
// The colour is asked for on every style run, so a colour read from the theme follows a switch.
toolkit::View* color_dot(std::function<core::theme::Color()> colour, double diameter);

}  // namespace vek::app::ui::components
