#include "app/logic/kit/theme/store.h"

#include <mutex>
#include <utility>

#include "app/logic/kit/theme/read_in_place.h"
#include "log/log.h"

namespace vek::app::theme {

namespace {
constexpr std::string_view kLogTarget = "vek::theme";

// One slot per thread: only the UI thread installs and reads them. A cell may outlive the
// state that owned its signal (a process that starts several windows one after another), so
// a disposed signal reads as none installed.
thread_local std::optional<reactive::Signal<core::theme::Theme>> theme_cell;
thread_local std::optional<reactive::Signal<std::string>> font_family_cell;

// Once per thread, as the slots are: a thread that reads before any install is told once.
thread_local bool uninstalled_theme_warned = false;

}  // namespace

void install_theme_signal(reactive::Signal<core::theme::Theme> signal) { theme_cell = signal; }

void install_font_family_signal(reactive::Signal<std::string> signal) { font_family_cell = signal; }

core::theme::Theme current() {
  if (theme_cell && theme_cell->is_alive()) return theme_cell->get();
  if (!uninstalled_theme_warned) {
    uninstalled_theme_warned = true;
    log::warn(kLogTarget, "theme not initialized; falling back to one_dark_vek");
  }
  return core::theme::built_in_default();
}

const reactive::Signal<core::theme::Theme>* installed_theme_signal() {
  return theme_cell && theme_cell->is_alive() ? &*theme_cell : nullptr;
}

void track() {
  if (theme_cell && theme_cell->is_alive()) theme_cell->track();
}

std::optional<std::string> font_family_override() {
  if (!font_family_cell || !font_family_cell->is_alive()) return std::nullopt;
  return font_family_cell->get();
}

}  // namespace vek::app::theme
