/*
 * Looks the persisted setting up among the loaded theme names and, as a separate step, logs a
 * failed lookup. The outcome travels between the two as data, so choosing a theme logs nothing
 * itself.
 */
#include "app/logic/kit/theme/startup_choice.h"

#include <algorithm>
#include <utility>

#include "log/log.h"

namespace vek::app::theme {

namespace {
// The start-up choice logs under the application's own target, as the entry does.
constexpr std::string_view kChoiceLogTarget = "vek";
}  // namespace

StartupThemeChoice choose_startup_theme(std::vector<core::theme::Theme> themes, std::string_view setting) {
  StartupThemeChoice choice;
  if (setting.empty()) return choice;
  auto it = std::find_if(themes.begin(), themes.end(),
                         [&](const core::theme::Theme& t) { return t.name == setting; });
  if (it == themes.end()) {
    choice.missing = PersistedThemeMissing{std::string(setting)};
  } else {
    // `themes` is this function's own by-value parameter, so the match can be moved out rather
    // than copied.
    choice.theme = std::move(*it);
  }
  return choice;
}

void log_startup_theme_choice(const StartupThemeChoice& choice) {
  if (!choice.missing) return;
  log::warn(kChoiceLogTarget, "persisted theme not found, keeping default",
            {{"theme", choice.missing->theme}});
}

}  // namespace vek::app::theme
