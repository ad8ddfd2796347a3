#pragma once
// The security page's header block on the window: breadcrumb, page header with the
// held-position strip, the header statistics bar and the period return tiles, each region
// rebuilt from its snapshot when the signals it reads change.

#include <memory>

#include "app/logic/platform/opener.h"
#include "app/logic/state/app_state.h"
#include "app/ui/toolkit/view.h"
#include "data/clock.h"

namespace vek::app::security {

ui::toolkit::View* security_header_block(
    const state::AppState& s, std::shared_ptr<platform::Opener> opener,
    std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

}  // namespace vek::app::security
