#pragma once
// The context menu of a transactions row: what it offers for the clicked transaction (open
// its security, narrow the page's filters to its symbol, account, kind or dates, copy it,
// tag it, write a note on it, clear every filter) and the writes each entry makes.

#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/pages/transactions/page_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/notes_state.h"
#include "app/logic/window/state/subject_state.h"

namespace vek::app::transactions {

// A symbol that, trimmed, is not empty, and is not exactly "Cash".
bool has_security(const TransactionRow& row);
// Thirty calendar days either side of the trade date.
core::TimeRange around_range(core::Date trade_date);
// Date, account, type, symbol, quantity, price and the signed amount (money in positive),
// tab-separated, unquoted, without a line end.
std::string copy_row_text(const TransactionRow& row);

// The entries for the row, in order, with their actions bound to the page and the window.
std::vector<state::ContextMenuItem> row_menu_entries(const TransactionsPageState& page,
                                                     const state::AppState& s, const TransactionRow& row,
                                                     std::shared_ptr<platform::Clipboard> clipboard);
// Sets the menu's entries, then its anchor at the pointer, which opens it there.
void row_context_menu(const TransactionsPageState& page, const state::AppState& s, const TransactionRow& row,
                      state::WindowPoint pointer, std::shared_ptr<platform::Clipboard> clipboard);

// The entry actions, for the menu and for tests.
void open_row_security(const state::NavigationState& nav, const state::SubjectState& subject,
                       const TransactionRow& row);
void only_kind(const TransactionsPageState& page, core::TransactionKind kind);
void only_around(const TransactionsPageState& page, core::Date trade_date);
void add_row_note(const state::NavigationState& nav, const state::NotesState& notes,
                  const TransactionRow& row);
// The copy's own notices, then "Copied" when it succeeded.
void copy_row(platform::Clipboard& clipboard, const std::string& text);

}  // namespace vek::app::transactions
