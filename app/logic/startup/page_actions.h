#pragma once
// What the window's keys and menu bar ask of the pages, put into the window state's page
// slots when the state is made, so the window's code names no page: the keys' actions that
// belong to a page whether or not it shows (the symbol picker, the chart inspector's tabs,
// the chart workspaces, the overview's item lists, the import review's commit and cancel),
// a palette entry chosen from the menu bar, and a check for updates.

#include <string_view>

#include "app/logic/window/state/page_slots.h"
#include "core/keymap/keymap.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::palette {

// Carries out one of the actions above (true, whether or not it found anything to act on);
// false for any other action.
bool run_page_key(const state::AppState& s, const core::keymap::KeymapAction& action,
                  const state::PageActionContext& context);

// Runs the palette's entry of that id as the palette does; an id the catalog lacks is logged.
void run_palette_entry(const state::AppState& s, std::string_view id,
                       const state::PageActionContext& context);

// Fills the window state's page-action slots with the functions above and the About
// section's update check.
void install_page_actions(const state::AppState& s);

}  // namespace vek::app::palette
