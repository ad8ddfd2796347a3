#pragma once
// The sidebar's Pinned and Research sections: the pinned rows the pin list resolves to,
// pinning and unpinning workspaces and securities, the recent list's removal, and the
// context menus of recent and pinned rows. Pins and recents compare symbols ASCII
// case-insensitively; workspace ids byte for byte.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "core/config/sections.h"

namespace vek::app::sidebar {

using Pins = std::vector<core::config::SidebarPinConfig>;

// One row of the Pinned section. A workspace pin whose workspace is gone yields none (the
// pin stays stored); a security pin is labelled as stored.
struct PinnedRow {
  core::config::SidebarPinConfig pin;
  std::string label;               // the workspace's current name, or the stored symbol
  core::WorkspaceId workspace;     // a workspace pin's id
  state::RecentSecurity security;  // a security pin's symbol and name, no third text
  bool is_workspace() const {
    return std::holds_alternative<core::config::SidebarPinConfig::Workspace>(pin.pin);
  }
};
std::vector<PinnedRow> pinned_rows(const Pins& pins,
                                   const std::vector<data::repo::WorkspaceSummary>& workspaces);

// Removes every workspace pin of the id when there is one, else appends one.
void toggle_workspace_pin(state::Signal<Pins> pins, std::string_view workspace_id);
// Removes every pin equal to this one.
void remove_pin(state::Signal<Pins> pins, const core::config::SidebarPinConfig& pin);
// Pinned: removes every security pin of the symbol (workspace pins stay); else pins it
// (pins::add_security_pin).
void toggle_security_pin(state::Signal<Pins> pins, std::string_view symbol, std::string_view name,
                         bool pinned);
// Removes every recent entry of the symbol; the others keep their order.
void remove_recent(state::Signal<std::vector<state::RecentSecurity>> recents, std::string_view symbol);

// Shows the items at (x, y) in window coordinates.
void open_menu(const state::AppState& s, std::vector<state::ContextMenuItem> items, double x, double y);
// "Pin to sidebar" or "Unpin from sidebar" (as pinned now), then "Remove from recents".
std::vector<state::ContextMenuItem> recent_menu_items(const state::AppState& s,
                                                      const state::RecentSecurity& row);
// The single "Unpin": a security pin removes exactly itself, a workspace pin every pin of its id.
std::vector<state::ContextMenuItem> pinned_menu_items(const state::AppState& s, const PinnedRow& row);
void unpin_row(const state::AppState& s, const PinnedRow& row);

}  // namespace vek::app::sidebar
