#pragma once
// The AI Agents section: agent access, the five capability switches, where the bridge lies
// and the command that registers it (each a field that copies itself), the prompts with the
// skills export, and the agent server's status with its recent activity, read when the
// page is built, on Refresh and each second while it is shown. Nothing here goes through
// the draft.

#include <string_view>

#include "app/logic/pages/settings/agents.h"
#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

using app::settings::AgentsInputs;

toolkit::View* agents_section(const app::settings::SettingsContext& ctx);
toolkit::View* agents_section(const AgentsInputs& in);
// A code box showing the text; a click copies exactly what it shows then.
toolkit::TextLabel* copy_field(std::string_view text, std::shared_ptr<app::platform::Clipboard> clipboard);

}  // namespace vek::app::ui::settings
