/*
 * Turns the stored pin list into sidebar rows and carries out the edits that the row menus offer.
 * Pins and recents live in signals held by the preferences part of the window state, so the menu
 * builders copy those signals, or the whole state, into their closures and each click works on the
 * list as it is then. Removals of a single pin, a security or a recent look for a match untracked
 * first and leave the signal alone when there is none. Workspace rows are resolved against the
 * current workspace list, while security rows need nothing but the pin itself.
 */
#include "app/logic/pages/sidebar/pins.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/window/charts/workspace_list.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/unicode.h"

namespace vek::app::sidebar {

namespace {
using Pin = core::config::SidebarPinConfig;

// The size test comes first because ASCII folding keeps the length: "aapl" and "AAPL" match, "BRK"
// and "BRK.B" are refused without folding either.
bool ascii_same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && core::unicode::ascii_lower(a) == core::unicode::ascii_lower(b);
}

bool is_security_pin_of(const Pin& p, std::string_view symbol) {
  const auto* sec = std::get_if<Pin::Security>(&p.pin);
  return sec && ascii_same(sec->symbol, symbol);
}

bool is_workspace_pin_of(const Pin& p, std::string_view id) {
  const auto* ws = std::get_if<Pin::Workspace>(&p.pin);
  return ws && ws->id == id;
}

}  // namespace

// Rows keep the order of the pins. Each workspace pin costs a linear search through the
// workspaces, and two pins of one id would give two rows.
std::vector<PinnedRow> pinned_rows(const Pins& pins,
                                   const std::vector<data::repo::WorkspaceSummary>& workspaces) {
  using Pin = core::config::SidebarPinConfig;
  std::vector<PinnedRow> out;
  for (const Pin& p : pins) {
    if (const auto* ws = std::get_if<Pin::Workspace>(&p.pin)) {
      auto it = std::find_if(workspaces.begin(), workspaces.end(),
                             [&](const auto& w) { return w.id.str() == ws->id; });
      if (it == workspaces.end()) continue;
      out.push_back({p, it->name, it->id, {}});
    } else {
      const auto& sec = std::get<Pin::Security>(p.pin);
      out.push_back({p, sec.symbol, {}, state::RecentSecurity{sec.symbol, sec.name, std::nullopt}});
    }
  }
  return out;
}

void toggle_workspace_pin(state::Signal<Pins> pins, std::string_view workspace_id) {
  pins.update([&](Pins& list) {
    if (workspace::workspace_pinned(list, workspace_id)) {
      std::erase_if(list, [&](const auto& p) { return is_workspace_pin_of(p, workspace_id); });
    } else {
      list.push_back({core::config::SidebarPinConfig::Workspace{std::string(workspace_id)}});
    }
  });
}

void remove_pin(state::Signal<Pins> pins, const core::config::SidebarPinConfig& pin) {
  // The copy is needed because the caller's reference may point into the very list being edited;
  // erasing shifts elements, and the value compared against would change midway.
  const core::config::SidebarPinConfig gone = pin;
  if (!pins.with_untracked(
          [&](const Pins& list) { return std::find(list.begin(), list.end(), gone) != list.end(); }))
    return;
  pins.update([&](Pins& list) { std::erase(list, gone); });
}

void toggle_security_pin(state::Signal<Pins> pins, std::string_view symbol, std::string_view name,
                         bool pinned) {
  // The flag is the caller's view, not a fresh reading. When it says pinned but the pin has gone
  // since, the check below returns without adding anything.
  if (!pinned) {
    pins::add_security_pin(pins, symbol, name);
    return;
  }
  if (!pins.with_untracked([&](const Pins& list) { return workspace::security_pinned(list, symbol); }))
    return;
  pins.update(
      [&](Pins& list) { std::erase_if(list, [&](const auto& p) { return is_security_pin_of(p, symbol); }); });
}

// The symbol must not view a string inside the list itself, since erasing moves entries while the
// comparison still reads it.
void remove_recent(state::Signal<std::vector<state::RecentSecurity>> recents, std::string_view symbol) {
  auto same = [&](const state::RecentSecurity& r) { return ascii_same(r.symbol, symbol); };
  if (!recents.with_untracked([&](const auto& list) { return std::any_of(list.begin(), list.end(), same); }))
    return;
  recents.update([&](std::vector<state::RecentSecurity>& list) { std::erase_if(list, same); });
}

void open_menu(const state::AppState& s, std::vector<state::ContextMenuItem> items, double x, double y) {
  // Both writes share one batch so that new items are not shown at the previous menu's position.
  reactive::batch([&] {
    s.overlays.context_menu_items.set(std::move(items));
    s.overlays.context_menu_position.set(state::WindowPoint{x, y});
  });
}

std::vector<state::ContextMenuItem> recent_menu_items(const state::AppState& s,
                                                      const state::RecentSecurity& row) {
  // Read once when the menu is built and captured by the entry, so the click does what its label
  // said.
  const bool pinned = s.prefs.sidebar_pins.with_untracked(
      [&](const Pins& list) { return workspace::security_pinned(list, row.symbol); });
  auto pins = s.prefs.sidebar_pins;
  auto recents = s.prefs.recent_securities;
  std::vector<state::ContextMenuItem> out;
  out.push_back(state::menu_entry(pinned ? "Unpin from sidebar" : "Pin to sidebar", [pins, row, pinned] {
    toggle_security_pin(pins, row.symbol, row.name, pinned);
  }));
  out.push_back(state::menu_entry("Remove from recents",
                                  [recents, symbol = row.symbol] { remove_recent(recents, symbol); }));
  return out;
}

void unpin_row(const state::AppState& s, const PinnedRow& row) {
  if (row.is_workspace()) {
    toggle_workspace_pin(s.prefs.sidebar_pins, row.workspace.str());
  } else {
    remove_pin(s.prefs.sidebar_pins, row.pin);
  }
}

std::vector<state::ContextMenuItem> pinned_menu_items(const state::AppState& s, const PinnedRow& row) {
  return {state::menu_entry("Unpin", [s, row] { unpin_row(s, row); })};
}

}  // namespace vek::app::sidebar
