#pragma once
// The "Layout" switch of the list pages and its selectable chip on real widgets.

#include <functional>
#include <string>

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

// A text chip selected while `selected` answers true (re-read when what it reads changes);
// a primary click runs `choose`.
toolkit::View* choice_chip(const std::string& label, std::function<bool()> selected,
                           std::function<void()> choose);
// "Layout" and the Grouped and Flat chips over `flat`.
toolkit::View* view_mode_switch(reactive::Signal<bool> flat);

}  // namespace vek::app::ui::components
