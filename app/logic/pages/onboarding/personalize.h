#pragma once
// The second setup step: a theme and a keymap. A theme tile sets the live theme (the
// window's preference effects keep it); a keymap tile writes the layer list to user.toml
// and into the live configuration, and the bindings follow when they are next built.

#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/effects/preference_effects.h"
#include "core/config/config.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::onboarding {

inline constexpr std::string_view kPersonalizeEyebrow = "STEP 2 OF 2 \u00B7 PERSONALIZE";
inline constexpr std::string_view kPersonalizeTitle = "Make it yours";
inline constexpr std::string_view kPersonalizeBody =
    "Pick a look and a keymap. You can change both anytime in Settings.";

// The vim tile is selected while the configured list names "vim" anywhere; a missing or
// malformed list selects Default.
bool vim_selected(const core::config::LayeredConfig& config);
// ["default"] or ["default", "vim"].
std::vector<std::string> keymap_layers(bool vim);

// Writes the list to user.toml and into the live configuration. A failed write is logged
// and raises the throttled "Couldn't save setting" toast; the live change stays.
void choose_keymap(reactive::Signal<core::config::LayeredConfig> config, bool vim,
                   const window::ConfigWriteTarget& target);

app::theme::StyleRecord keymap_tile_style(bool selected);
app::theme::StyleRecord keymap_subtitle_style();
app::theme::StyleRecord keyboard_label_style();

}  // namespace vek::app::onboarding
