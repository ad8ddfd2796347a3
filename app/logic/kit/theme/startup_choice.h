#pragma once
// Which theme start-up activates from the persisted `ui.theme` setting.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/theme/theme.h"

namespace vek::app::theme {

// The persisted name matched no theme: the default stays active and the setting unchanged.
struct PersistedThemeMissing {
  std::string theme;  // the setting's text
  friend bool operator==(const PersistedThemeMissing&, const PersistedThemeMissing&) = default;
};

struct StartupThemeChoice {
  std::optional<core::theme::Theme> theme;  // none: keep the built-in default
  std::optional<PersistedThemeMissing> missing;
};

// The first theme of the list whose name equals the setting byte for byte; the list puts
// built-in themes first, so they win over user files of the same name. An empty setting
// chooses nothing and reports nothing.
StartupThemeChoice choose_startup_theme(std::vector<core::theme::Theme> themes, std::string_view setting);

// Logs the warning of a choice that found nothing ("persisted theme not found, keeping
// default", target "vek", field `theme`).
void log_startup_theme_choice(const StartupThemeChoice& choice);

}  // namespace vek::app::theme
