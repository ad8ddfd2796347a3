#pragma once
// One statement account's card in the review's ACCOUNTS section: its reference, where its
// rows go, its counts, the searchable account picker, the snapshot warning and, while it
// targets a new account, the new-account form.

#include <QWidget>

#include "app/logic/pages/import_review/account_card.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* account_card(const app::import_review::ImportReviewState& s,
                            const core::import::ImportPlan* plan, core::import::PlannedAccount account);
// The form over the card's draft signals; built anew each time the card turns to a new
// account, so what was typed survives.
toolkit::View* new_account_form(const app::import_review::DraftFields& draft);

}  // namespace vek::app::ui::import_review
