#pragma once
// The confirmation before a changed review is dropped: a 420-wide modal card on a dimmed
// backdrop in the window's overlay layer, there while the page's dialog flag holds. Its
// buttons keep reviewing or discard the import; a click on the backdrop and Escape close it.

#include "app/logic/pages/import_review/close_discard.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

// In `page`'s scope: the dialog follows the flag, on the overlay layer of the window the
// page is shown in, and goes with the page.
void install_discard_dialog(toolkit::View* page, const app::import_review::ImportReviewState& s,
                            const app::import_review::ReviewPageLocal& local);

// The card's content, for the dialog and the gallery.
toolkit::View* discard_dialog_content(const app::import_review::ImportReviewState& s,
                                      const app::import_review::ReviewPageLocal& local);

}  // namespace vek::app::ui::import_review
