#pragma once
// The saved holdings views as the page's Views section works them: the listed order, the
// pill's click, the inline name form (a new view or a rename), and the four actions of a
// pill's menu. Every action changes the window's list at once and then hands the change to
// the store's writer; a write the store refuses puts the stored list back and is said
// under the bar (`saved_view_notice`) until the next view action.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/preference_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/datetime.h"
#include "data/views/saved_views.h"

namespace vek::app::holdings {

inline constexpr const char* kHoldingsViewScope = "holdings";

// The "holdings" views, starred first, then by name byte by byte (a prefix first).
std::vector<state::SavedViewRow> holdings_saved_views(const std::vector<state::SavedViewRow>& rows);
// The pill's text: the name, after a star for the view recalled on start.
std::string saved_view_pill_text(const state::SavedViewRow& view);
// Whether any view of the list is a holdings view: the "Views" caption shows only then.
bool has_holdings_views(const std::vector<state::SavedViewRow>& rows);
// Whether the section shows anything (the caption, "Save view" or the name form); read
// tracked.
bool saved_views_section_shown(const state::HoldingsState& holdings);

// The row as the store keeps it; an empty or unreadable spec text is stored as an empty
// table.
data::views::SavedView stored_saved_view(const state::SavedViewRow& row);
// The page's current state as spec text; empty when it cannot be written.
std::string current_view_spec_text(const state::PreferenceState& prefs, const state::HoldingsState& holdings);

// The pill's click: on the selected view it clears the filters, the sort and the selection
// (the layout stays); on another it selects that view.
void toggle_saved_view(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                       const std::string& id);

// The name form's own state: the typed name and, while renaming, the view's id. It is
// shown while the window's save-form flag is set.
struct ViewNameForm {
  reactive::Signal<std::string> name;
  reactive::Signal<std::optional<std::string>> editing;
  reactive::Signal<bool> open;
};
// Made in the current scope over the window's flag.
ViewNameForm make_view_name_form(const state::HoldingsState& holdings);

// "Save view": opens an empty form for a new view, only while the page differs from its view.
void open_save_view_form(const state::HoldingsState& holdings, const ViewNameForm& form);
// "Rename": the form with the view's name, whatever the page shows.
void rename_saved_view(const ViewNameForm& form, const state::SavedViewRow& view);
// Enter in the name field. A blank name does nothing, a name the name rule refuses is said in
// the section with the form left open; otherwise a new view ("holdings-" and the time in
// milliseconds) is stored and selected, or the renamed one stored, and the form closes.
void submit_view_name(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                      const std::shared_ptr<state::SharedHandles>& shared, const ViewNameForm& form,
                      core::Instant now);
// Escape: the form closes and nothing is stored.
void cancel_view_name(const ViewNameForm& form);
// The name field's keys: Enter and Escape on their key-down; every other key is the field's.
components::EventFlow on_view_name_key(const state::PreferenceState& prefs,
                                       const state::HoldingsState& holdings,
                                       const std::shared_ptr<state::SharedHandles>& shared,
                                       const ViewNameForm& form, const keymap::KeyPress& key,
                                       core::Instant now);

// The menu actions. "Update with current filters" keeps the stored spec when the page's
// state cannot be written, selects the view and clears the dirty flag.
void update_saved_view_filters(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                               const std::shared_ptr<state::SharedHandles>& shared, const std::string& id,
                               core::Instant now);
// Its second half: `text` becomes the view's spec unless it is empty.
void store_view_spec(const state::HoldingsState& holdings,
                     const std::shared_ptr<state::SharedHandles>& shared, const std::string& id,
                     const std::string& text, core::Instant now);
void set_default_saved_view(const state::HoldingsState& holdings,
                            const std::shared_ptr<state::SharedHandles>& shared, const std::string& id);
void delete_saved_view(const state::HoldingsState& holdings,
                       const std::shared_ptr<state::SharedHandles>& shared, const std::string& id);

// The pill's menu: "Rename", "Update with current filters", "Set as default", "Delete".
std::vector<state::ContextMenuItem> saved_view_menu_entries(
    const state::PreferenceState& prefs, const state::HoldingsState& holdings,
    const std::shared_ptr<state::SharedHandles>& shared, const ViewNameForm& form,
    const state::SavedViewRow& view);
// Opens that menu at the window point.
void saved_view_menu(const state::PreferenceState& prefs, const state::OverlayState& overlays,
                     const state::HoldingsState& holdings,
                     const std::shared_ptr<state::SharedHandles>& shared, const ViewNameForm& form,
                     const state::SavedViewRow& view, state::WindowPoint at);

// The section: a row of centred items 2 px apart; the "Views" caption; a pill in the chip
// look, active while it is the selected view; the "Save view" button, muted and without a
// pointer while there is nothing to save; the name field.
theme::StyleRecord saved_views_section_style();
theme::StyleRecord saved_view_pill_style(bool active);
theme::StyleRecord save_view_button_style(bool enabled);
theme::StyleRecord save_view_label_style();
theme::StyleRecord view_name_field_style();
// The refused write's line: error text, one line, cut with an ellipsis where it must be.
theme::StyleRecord saved_view_notice_style();
// Its slot on the line under the filter bar: gives up its room before the ages beside it.
theme::StyleRecord saved_view_notice_slot_style();

}  // namespace vek::app::holdings
