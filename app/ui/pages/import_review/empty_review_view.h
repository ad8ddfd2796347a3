#pragma once
// The review page with nothing to review: the shared empty-state panel inviting an import,
// with the import command's button and its shortcut when the window has the command.

#include "app/logic/window/state/signals.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* empty_review_view(const state::Slot<void()>& import_command);

}  // namespace vek::app::ui::import_review
