/*
 * Turns clicks, key moves and menu choices on a holdings row into writes to the window's shared
 * signals; whatever shows the page, drawer, menu or note reacts to those signals. Writes that
 * belong together run in one batch, so a watcher does not meet a half-made change. The table's
 * sort handle is released through a check made at the moment of clearing, which may come a loop
 * turn after the request.
 */
#include "app/logic/pages/holdings/holdings_actions.h"

#include <chrono>
#include <string>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

// The colon counts: "A1:VALUE" matches, a bare "VALUE" does not.
bool is_value_only_row(const state::HoldingRow& row) { return row.security_id.ends_with(":VALUE"); }

void open_holding_security(const state::NavigationState& nav, const state::SubjectState& subject,
                           const state::HoldingRow& row) {
  reactive::batch([&] {
    subject.security_extra_selection.set({});
    nav.security_return_view.set(state::View::Holdings);
    subject.open_security.set(state::RecentSecurity{row.ticker, row.name.value_or(""), std::nullopt});
    nav.current_view.set(state::View::Security);
  });
}

void activate_holding_row(const state::NavigationState& nav, const state::OverlayState& overlays,
                          const state::SubjectState& subject, const state::HoldingRow& row, bool open_page,
                          bool drawer_enabled) {
  // An opening click ends here even on a value-only row, so it never falls through to the drawer.
  if (open_page) {
    if (!is_value_only_row(row)) open_holding_security(nav, subject, row);
    return;
  }
  if (drawer_enabled) overlays.holdings_drawer_target.set(std::pair(row.account_id, row.security_id));
}

void walk_holding_row(const state::OverlayState& overlays, const state::HoldingRow& row) {
  // Untracked, since this answers a key press and must not subscribe the caller to the drawer. An
  // empty target means the drawer is closed, and walking does not open it.
  const auto open = overlays.holdings_drawer_target.get_untracked();
  if (!open) return;
  std::pair<std::string, std::string> here(row.account_id, row.security_id);
  // Walking onto the row already shown writes nothing, so the drawer's watchers are not woken for
  // the same pair.
  if (*open != here) overlays.holdings_drawer_target.set(std::move(here));
}

std::vector<core::NoteLinkTarget> holding_row_note_links(const state::HoldingRow& row) {
  std::vector<core::NoteLinkTarget> links{core::NoteLinkTarget::security(core::SecurityId(row.security_id))};
  if (!row.account_id.empty())
    links.push_back(core::NoteLinkTarget::account(core::AccountId(row.account_id)));
  return links;
}

void add_note_for_row(const state::NavigationState& nav, const state::NotesState& notes,
                      const state::HoldingRow& row) {
  reactive::batch([&] {
    notes.new_note_links.set(holding_row_note_links(row));
    // The old selection goes in the same batch that asks for a new note, so the notes page does
    // not see both at once.
    notes.selected_note.set(std::nullopt);
    notes.new_note.set(true);
    nav.current_view.set(state::View::Notes);
  });
}

std::vector<state::ContextMenuItem> holding_row_menu_entries(const state::NavigationState& nav,
                                                             const state::NotesState& notes,
                                                             const state::HoldingRow& row) {
  // The entries run after this call has returned, so each holds its own copy of the row; later
  // changes to the table's row do not reach an open menu.
  return {state::menu_entry(
              "Tags\u2026",
              [target = nav.tag_picker_target, row] {
                target.set(state::SecurityTarget{row.security_id, row.ticker, row.name.value_or("")});
              }),
          state::menu_entry("Add note", [nav, notes, row] { add_note_for_row(nav, notes, row); })};
}

void holding_row_menu(const state::NavigationState& nav, const state::OverlayState& overlays,
                      const state::NotesState& notes, const state::HoldingRow& row, state::WindowPoint at) {
  // Items go in before the position, so a watcher of the position finds this row's entries in
  // place.
  overlays.context_menu_items.set(holding_row_menu_entries(nav, notes, row));
  overlays.context_menu_position.set(at);
}

void clear_if_current(const state::HoldingsState& holdings, const SortSignal& sort) {
  const auto& slot = holdings.sort_state;
  // The deferred call can run after the window's state is gone, so the slot is tested before it is
  // read.
  if (!slot.is_alive()) return;
  const auto held = slot.get_untracked();
  if (held && *held == sort) slot.set(std::nullopt);
}

void schedule_clear_if_current(const state::HoldingsState& holdings, SortSignal sort,
                               const std::shared_ptr<animation::Scheduler>& scheduler) {
  if (!scheduler) {
    clear_if_current(holdings, sort);
    return;
  }
  // The task owns copies of the state and the handle, because the caller may be gone when it runs.
  // Without a scheduler the clearing happens at once, above.
  scheduler->schedule_once(std::chrono::milliseconds(0),
                           [holdings, sort = std::move(sort)] { clear_if_current(holdings, sort); });
}

}  // namespace vek::app::holdings
