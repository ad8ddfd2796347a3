#pragma once
// The saved views as the store holds them, read for the window, and what the window does
// when the store refused a write of one: the list goes back to what is stored (a view whose
// save failed is gone, a failed rename keeps its old name) and the Views section says so.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/records.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::window {

// Every stored view as the holdings page keeps it; none when the store cannot be read. One
// row whose spec does not write back as text empties the whole list.
std::optional<std::vector<state::SavedViewRow>> read_saved_view_rows(const data::SqliteRepository& repo);

// "Couldn't save view “Growth”: database is locked" and the like.
std::string saved_view_refusal_text(const state::SavedViewRefusal& refusal);

// On the window's thread: the stored list replaces the shown one (without one, a view
// never stored leaves the list), a selection of a view no longer listed is cleared so the
// page's filters count as unsaved again, and the notice is set.
void apply_saved_view_refusal(const state::HoldingsState& holdings, state::SavedViewRefusal refusal);

}  // namespace vek::app::window
