#pragma once
// The Appearance, Performance and Allocation sections of the settings page.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/shortcut_editor.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::settings {

using app::settings::SettingsContext;

// Theme, hide amounts, font size and family, the motion switches and speed, the OS
// reduce-motion line and the onboarding replay; every control applies at once to the
// window's preferences, none goes through the draft. The font families are the text
// engine's and the reduce-motion line the start-up probe's, unless given.
toolkit::View* appearance_page(const SettingsContext& ctx);
toolkit::View* appearance_page(const SettingsContext& ctx, const std::vector<std::string>& families,
                               bool os_reduce_motion);
// The font family button: the choice's label and a caret, opening the searchable list of
// the options under it.
toolkit::View* font_family_picker(reactive::Signal<std::string> choice,
                                  std::vector<app::components::SelectOption> options);
// The risk-free rate, the VaR confidence and the Sortino target, through the draft.
toolkit::View* performance_page(const SettingsContext& ctx);
// Scheme, exclude cash (at once), donut centre, drift threshold, the five targets, the
// session filter switches (through the draft) and the classifications file.
toolkit::View* allocation_page(const SettingsContext& ctx);
// Vim Mode over the `keymap` layer list (through the draft, previewed, so the running keymap
// follows before Save), its description, the built-in keymaps and the custom shortcuts.
toolkit::View* keyboard_page(const SettingsContext& ctx);
// The sync interval and market hours (through the draft, applied after Save) and the note on
// outbound connections.
toolkit::View* network_page(const SettingsContext& ctx);
// The chart defaults, the smart defaults, the drawings group and the workspaces block, all
// through the draft with preview.
toolkit::View* charts_page(const SettingsContext& ctx);
// The custom shortcuts: the heading with the reset control, the hint and the categories,
// each row kept while the running keymap leaves its shortcut text as it was.
toolkit::View* custom_shortcuts(const app::settings::ShortcutEditor& editor);
// The ten categories with their rows, the shortcuts as the running keymap binds them.
QWidget* shortcut_categories(const app::settings::ShortcutEditor& editor);
// "Reset to defaults", or while `asking` the question with Cancel and Reset.
QWidget* reset_shortcuts_control(const app::settings::ShortcutEditor& editor,
                                 reactive::Signal<bool> confirming, bool asking);

}  // namespace vek::app::ui::settings
