#pragma once
// The security page's modules in their stack with stand-in bodies, shown where the Security
// page goes until the page itself is built: every module of the page with its span, its
// title from the catalog and a body that names it. The gallery builds the same stack.

#include <QWidget>
#include <vector>

#include "app/logic/state/app_state.h"
#include "app/ui/views/modules/module_stack_view.h"

namespace vek::app::ui::modules {

// The twelve modules of the security page, in the page's order, with stand-in bodies.
std::vector<ModuleSpec> security_stub_modules();

// The stack over the window's "security.modules" list and its focus request, in a scroll area.
QWidget* security_stack_page(const state::AppState& s);

}  // namespace vek::app::ui::modules
