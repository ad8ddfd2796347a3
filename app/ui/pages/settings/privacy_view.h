#pragma once
// The Privacy section: the encryption row (its status and, with a handler, the switch that
// stores the setting for the next quit), the explanation, the telemetry note, and the
// danger zone whose "Reset All Data" opens the typed-confirmation dialog.

#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/privacy.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::settings {

using app::settings::PrivacyInputs;
using app::settings::ResetAllDataState;

toolkit::View* privacy_section(const app::settings::SettingsContext& ctx);
toolkit::View* privacy_section(const PrivacyInputs& in);
// The dialog's content: title, text, prompt, the word's field, Cancel and the confirm button.
toolkit::View* reset_all_data_dialog(const ResetAllDataState& reset);

}  // namespace vek::app::ui::settings
