#pragma once
// The security page: the breadcrumb, page header and header statistics (the header block,
// whose height the page tracks), the research settings bar, the period returns and the
// module stack in one centred column that scrolls, with the compact header laid over the
// top edge while the header block is scrolled away. Built once per visit; its regions
// rebuild themselves when what they show changes.

#include <QWidget>
#include <memory>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "data/clock.h"

namespace vek::app::ui::security {

QWidget* security_page(const state::AppState& s, std::shared_ptr<app::platform::Opener> opener,
                       std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

// "Loading company profile…" until the selection's overview is loaded, then its profile.
ui::toolkit::View* about_module(const state::AppState& s, std::shared_ptr<app::platform::Opener> opener);

}  // namespace vek::app::ui::security
