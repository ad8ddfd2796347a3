#pragma once
// What the holdings table does with a row: the opening click shows the security's page, a
// plain click points the holdings drawer at the position, and the row's menu tags the
// security or starts a note on the position. The table's handle in the window (its sort signal) is
// let go after the page is left, unless a newer table has taken the slot meanwhile.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/notes_state.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/subject_state.h"

namespace vek::app::holdings {

using SortSignal = reactive::Signal<std::optional<components::table::TableSort>>;

// A value-only row (its security id ends in ":VALUE") holds no security to open.
bool is_value_only_row(const state::HoldingRow& row);
// The security page of the row's ticker, coming back to Holdings.
void open_holding_security(const state::NavigationState& nav, const state::SubjectState& subject,
                           const state::HoldingRow& row);
// `open_page`: the security page, never for a value-only row; otherwise the holdings drawer
// on the position while the drawer is enabled.
void activate_holding_row(const state::NavigationState& nav, const state::OverlayState& overlays,
                          const state::SubjectState& subject, const state::HoldingRow& row, bool open_page,
                          bool drawer_enabled);
// The row the keys walked to takes the holdings drawer while it is open, as a click on the
// row would, so the drawer, t and Return name one holding.
void walk_holding_row(const state::OverlayState& overlays, const state::HoldingRow& row);

// The position's security, then its account when the row names one.
std::vector<core::NoteLinkTarget> holding_row_note_links(const state::HoldingRow& row);
// A new note on the position, on the notes page.
void add_note_for_row(const state::NavigationState& nav, const state::NotesState& notes,
                      const state::HoldingRow& row);
// "Tags…" and "Add note".
std::vector<state::ContextMenuItem> holding_row_menu_entries(const state::NavigationState& nav,
                                                             const state::NotesState& notes,
                                                             const state::HoldingRow& row);
void holding_row_menu(const state::NavigationState& nav, const state::OverlayState& overlays,
                      const state::NotesState& notes, const state::HoldingRow& row, state::WindowPoint at);

// Empties the window's table slot while it still holds `sort`.
void clear_if_current(const state::HoldingsState& holdings, const SortSignal& sort);
// The same on the next turn of the loop, so a table built meanwhile keeps its handle.
void schedule_clear_if_current(const state::HoldingsState& holdings, SortSignal sort,
                               const std::shared_ptr<animation::Scheduler>& scheduler);

}  // namespace vek::app::holdings
