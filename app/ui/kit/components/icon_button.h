#pragma once
// Square label-less buttons that explain themselves in a tooltip: the icon button of
// toolbars, fields and rows, and the 28 px toggle of the command bar.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/logic/kit/components/handlers.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct SvgSource {
  std::string document;
};
struct GlyphSource {
  std::string text;
};
using IconSource = std::variant<SvgSource, GlyphSource>;

struct IconButtonSpec {
  std::optional<reactive::Signal<bool>> shown;   // none: always shown
  std::optional<reactive::Signal<bool>> active;  // none: never active
  IconSource icon;
  double icon_size = 16;
  std::optional<std::string> tooltip;
  // The tooltip names the action's shortcut; wins over `tooltip`.
  std::optional<std::pair<std::string, core::keymap::KeymapAction>> tooltip_action;
  app::components::Action on_click;
  double button_size = 24;
};

struct IconToggleSpec {
  std::optional<reactive::Signal<bool>> enabled;  // none: always enabled
  std::optional<reactive::Signal<bool>> active;
  QWidget* content = nullptr;
  app::components::Action on_click;
  std::shared_ptr<const std::function<std::string()>> tooltip;
};

// The button; a tooltip controller rides on it when a tooltip is given.
toolkit::View* icon_button(IconButtonSpec spec);
toolkit::View* icon_toggle_button(IconToggleSpec spec);

}  // namespace vek::app::ui::components
