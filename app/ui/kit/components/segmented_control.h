#pragma once
// Mutually exclusive option buttons bound to a selected-index signal, and the legend item
// (a colour bar and a caption) pages place beside their charts.

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

toolkit::View* segmented_option(const std::string& text, size_t index, reactive::Signal<size_t> selected,
                                bool is_selected, bool disabled);
toolkit::View* segmented_control(std::vector<std::string> options, reactive::Signal<size_t> selected);

toolkit::View* legend_item(const QString& label, core::theme::Color colour);

}  // namespace vek::app::ui::components
