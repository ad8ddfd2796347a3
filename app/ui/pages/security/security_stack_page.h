#pragma once
// The security page's modules with stand-in bodies: every module of the page with its span,
// its title from the catalog and a body that names it, for the gallery's stack sheets.

#include <vector>

#include "app/ui/window/modules/module_stack_view.h"

namespace vek::app::ui::modules {

// The twelve modules of the security page, in the page's order, with stand-in bodies.
std::vector<ModuleSpec> security_stub_modules();

}  // namespace vek::app::ui::modules
