#pragma once
// The option list of a pop-up menu: one full-width row per option, the row whose value
// equals the menu's signal shown selected. A click stores the value, reports it and closes.

#include <functional>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct MenuOption {
  std::string value;
  std::string label;
};

toolkit::View* menu_item(std::vector<MenuOption> options, reactive::Signal<std::string> value,
                         std::function<void(std::string)> on_change, std::function<void()> on_close);

}  // namespace vek::app::ui::components
