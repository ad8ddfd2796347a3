#pragma once
// One row of a sidebar: a section header or an entry under it. The caller describes the row
// in a record; the row keeps only whether the pointer is over it, while what is selected
// and what is expanded stay the caller's.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/logic/kit/components/sidebar.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct SidebarNoLeading {};
// The row heads a collapsible group. Without `on_toggle` a click on the control flips
// `expanded`; with it the callback decides.
struct SidebarDisclosure {
  reactive::Signal<bool> expanded;
  std::shared_ptr<const std::function<void()>> on_toggle;
};
struct SidebarDot {
  core::theme::Color color;
};
struct SidebarIcon {
  std::string svg;
};
using SidebarLeading = std::variant<SidebarNoLeading, SidebarDisclosure, SidebarDot, SidebarIcon>;

struct SidebarRowSpec {
  std::string title;
  std::optional<std::string> caption;
  SidebarLeading leading;
  app::components::SidebarRowKind kind = app::components::SidebarRowKind::Primary;
  std::shared_ptr<const std::function<void()>> on_click;
  std::shared_ptr<const std::function<bool()>> is_active;
  QWidget* trailing = nullptr;
  QWidget* hover_actions = nullptr;
  // The press position in window coordinates.
  std::shared_ptr<const std::function<void(double, double)>> on_context_menu;
  std::shared_ptr<const std::function<void()>> on_double_click;
};

toolkit::View* sidebar_section(SidebarRowSpec spec);

}  // namespace vek::app::ui::components
