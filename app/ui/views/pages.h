#pragma once
// The builders of the pages that are built; the others show their placeholder until their
// own builder is listed here.

#include "app/logic/state/app_state.h"
#include "app/ui/frame/page_host_view.h"

namespace vek::app::ui::views {

frame::PageBuilders page_builders(const state::AppState& s);

}  // namespace vek::app::ui::views
