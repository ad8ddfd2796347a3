#pragma once
// The accounts list of the accounts page: one row per account under the card's headings,
// or the "No accounts yet" empty state. Rows keep no state: the page rebuilds the list when
// the accounts change, and each row restyles itself when the selection or the narrow layout
// changes.

#include <QWidget>
#include <vector>

#include "app/logic/pages/accounts/accounts_page.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::accounts {

// The property that holds a row's index in the list, which the keys' selection counts.
inline constexpr const char* kRowIndex = "account_row_index";

QWidget* account_list_body(const std::vector<app::accounts::AccountListRow>& rows,
                           const app::accounts::ListContext& ctx);
// `last`: the card's border closes the list under it.
ui::toolkit::View* account_row(const app::accounts::AccountListRow& row, size_t index, bool last,
                               const app::accounts::ListContext& ctx);
// "Snapshot" or "Ledger" in the badge look; the settings' accounts section shows it too.
ui::toolkit::TextLabel* tracking_badge(bool snapshot);

}  // namespace vek::app::ui::accounts
