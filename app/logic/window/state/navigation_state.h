#pragma once
// The window state of the pages, their history, the palette and the pickers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/sidebar_selection.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {

// Pages, history, palette and global search.
struct NavigationState {
  Signal<View> current_view;
  Signal<bool> palette_open;
  Signal<std::string> palette_query;
  Signal<std::vector<View>> back_history;  // most recent last
  Signal<std::vector<View>> forward_history;
  Signal<bool> history_step;
  Signal<std::optional<View>> previous_view;  // the page before the tag page
  Signal<std::optional<std::string>> settings_section;
  // While the Settings page shows with unsaved edits, a page change waits here for the
  // settings page's question instead of happening.
  Signal<bool> settings_dirty;
  Signal<std::optional<View>> view_request;
  // Grows with each press of the Settings page's save key; the page saves as its
  // "Save changes" does.
  Signal<uint64_t> settings_save_request;
  Signal<double> settings_width;  // the settings page's width when it is first built
  Signal<bool> sidebar_visible;
  // Setting a page's signal builds it before it is first shown.
  std::map<View, Signal<bool>> prebuild;
  Signal<bool> quick_warmup;  // pages are built ahead sooner
  Signal<bool> warmup_done;
  // The pickers over the page, and the keyboard navigation of the list on screen; the symbol
  // palette is the global search over the window.
  Signal<bool> symbol_palette_open;
  Signal<std::optional<SecurityTarget>> tag_picker_target;  // the security to tag
  Signal<std::optional<SecurityPickerTarget>> security_picker_target;
  // The shown page's list-navigation handlers, which the keymap's list actions call.
  components::table::NavSlot list_navigator;
  // The security page's way back, and the tag awaiting the user's delete confirmation.
  Signal<std::optional<View>> security_return_view;
  Signal<std::optional<DeleteTagConfirmation>> delete_tag_confirmation;
  // The securities the security page showed before the one it shows now, oldest first.
  Signal<std::vector<RecentSecurity>> security_history;
  // The sidebar entry clicked while its page switch waits for the next turn.
  Signal<std::optional<SidebarSelection>> sidebar_selection;
};

}  // namespace vek::app::state
