#pragma once
// The security page's valuation module: the five multiple chips and the Table / Chart pair
// in its header, and a body that keeps its record current from the page's signals.

#include <memory>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/page_frame.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::ui::security::valuation {

// The chips write the stored key; "Table" and "Chart" set the page's toggle.
ui::toolkit::View* module_header(const state::AppState& s, const app::security::PageState& page);
ui::toolkit::View* multiple_chips(reactive::Signal<std::string> key);

// Rebuilt from a new record whenever one of its inputs changes.
ui::toolkit::View* module_body(const state::AppState& s, const app::security::PageState& page,
                               std::shared_ptr<app::platform::Opener> opener);
// The content of one record: the panel (rebuilt alone when the toggle moves), the history
// rows and the bridge card.
ui::toolkit::View* module_view(const app::security::valuation::ValuationView& view,
                               reactive::Signal<bool> table, reactive::Signal<bool> bridge_expanded,
                               std::shared_ptr<app::platform::Opener> opener);

// The page's inputs at this moment (read tracked, so an effect follows them all).
app::security::valuation::ValuationView view_of(const state::AppState& s);

}  // namespace vek::app::ui::security::valuation
