#pragma once
// The labelled push button: four variants, three sizes, an optional disabled test and full
// width. The look follows the signals the disabled test and a dynamic label read.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/styles.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::components {

using app::components::Action;
using app::components::ButtonSize;
using app::components::ButtonVariant;
using app::components::DisabledTest;

using ButtonLabel = std::variant<std::string, std::shared_ptr<const std::function<std::string()>>>;

struct ButtonSpec {
  ButtonLabel label;
  Action on_click;
  DisabledTest disabled = false;
  bool full_width = false;
  ButtonSize size = ButtonSize::Medium;
  ButtonVariant variant = ButtonVariant::Primary;
};

toolkit::View* button(ButtonSpec spec);

}  // namespace vek::app::ui::components
