/*
 * Only the variable's presence is tested, so an empty value counts too.
 */
#include "app/logic/main/test_hooks.h"

#include <cstdlib>

namespace vek::app::main::test_hooks {

bool quit_when_shown() { return std::getenv(kQuitWhenShown) != nullptr; }

}  // namespace vek::app::main::test_hooks
