#pragma once
// The holdings filter bar's Views section: the "Views" caption while a holdings view
// exists, one pill per view (kept by id, so starring or renaming one leaves the others'
// views in place), the "Save view" button while there is something to save or the name
// form is open, and the inline name form. A write the store refused is said on the line
// under the bar, where it shortens to the room it has instead of pushing the bar's search
// to a second line.

#include <QWidget>
#include <cstdint>

#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::holdings {

QWidget* saved_views_section(const state::AppState& s);
// The line saying a view write the store refused, empty while there is none.
QWidget* saved_view_notice(const state::AppState& s);
// One view's pill: its name, active while selected; a click toggles it, a right press opens
// its menu at the pointer.
QWidget* saved_view_pill(const state::AppState& s, const app::holdings::ViewNameForm& form,
                         const state::SavedViewRow& view);
// A plus and "Save view"; muted and inert while the page has nothing to save.
QWidget* save_view_button(const state::AppState& s, const app::holdings::ViewNameForm& form);
// The "View name" field, focused as it appears.
QWidget* view_name_field(const state::AppState& s, const app::holdings::ViewNameForm& form);

// Pills built so far on this thread, for checks that a change kept the pills it should.
uint64_t saved_view_pills_built();

}  // namespace vek::app::ui::holdings
