#pragma once
// The About section: the updates card, the update check note, the brokerage customer id,
// the Startup group's three switches and the last start-up's duration.

#include "app/logic/pages/settings/about.h"
#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

toolkit::View* about_section(const app::settings::SettingsContext& ctx);
// The version, the status and last-check lines, the one button and the download link.
toolkit::View* updates_card(const app::settings::UpdateCardInputs& in);
// The real window's relaunch into an installed update: the relauncher waits for this
// process, and the quit is queued so the click that asked finishes first.
void relaunch_into_update(const std::string& install_folder);

}  // namespace vek::app::ui::settings
