#pragma once
// The Notes section: the vault folder with its chooser and the file manager's reveal, the
// move of the notes into a newly chosen folder (busy while it runs), the attachments
// folder, the readable line length and what the vault is.

#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

toolkit::View* notes_section(const app::settings::SettingsContext& ctx);

}  // namespace vek::app::ui::settings
