#pragma once
// The Import review page as the page host builds it, once: it keeps the derived plan, the
// summary's selected tab, the body layout (from its own width) and the staged import's
// identity across builds of the page, and builds the page for the current mode each time
// the page becomes current or the mode changes. Leaving the page drops what its build made;
// everything the window state holds stays.

#include <QWidget>

#include "app/logic/pages/import_review/review_state.h"

namespace vek::app::ui::import_review {

QWidget* import_review_page(const state::AppState& s);

// The page for one mode: the review of the staged import, the last import read-only, or
// the empty state.
QWidget* page_for_mode(const state::SharedHandles& shared,
                       const app::import_review::ImportReviewState& review,
                       app::import_review::ReviewMode mode);

}  // namespace vek::app::ui::import_review
