#pragma once
// The Accounts section: the base currency block, the brokerage buttons with the link's
// progress and error lines (or the hint where linking is not configured), and the accounts
// table whose rows open the inline display-name and colour editor. Also the column chips and
// the account filter select that the Holdings section places.

#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/settings/accounts.h"
#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::settings {

using app::settings::AccountEditor;
using app::settings::AccountsInputs;
using app::settings::SettingsContext;

toolkit::View* accounts_section(const SettingsContext& ctx);
// "Portfolio", the Base currency row with its searchable picker, the note.
toolkit::View* base_currency_row(const SettingsContext& ctx);
// The trigger of the picker bound to the field.
toolkit::View* currency_picker(reactive::Signal<std::string> field);
// The table: header, then the rows (rebuilt with the rows and the open editor), or the
// empty line.
toolkit::View* accounts_table(const AccountsInputs& in, const AccountEditor& editor);
toolkit::View* account_row(const app::settings::AccountListRow& row, bool is_editing,
                           const AccountsInputs& in, const AccountEditor& editor);
toolkit::View* account_display_editor(const app::settings::AccountListRow& row, const AccountsInputs& in,
                                      const AccountEditor& editor);

// One chip per column option, selected while the list holds its id; a click toggles it.
// Rebuilt with the list.
toolkit::View* column_chips(std::vector<app::components::SelectOption> options,
                            reactive::Signal<std::vector<std::string>> columns);
// "All accounts" and the accounts, 240 px, bound to the value; a value naming no account
// shows "All accounts" and stays until another is picked.
toolkit::View* account_filter_select(reactive::Signal<std::string> value,
                                     const std::vector<app::settings::AccountListRow>& rows);

}  // namespace vek::app::ui::settings
