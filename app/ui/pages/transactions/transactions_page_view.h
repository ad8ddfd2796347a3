#pragma once
// The transactions page: its state and rules, made once when the page host builds the page
// and kept for the run; the title, the toolbar of filters and actions, the summary strip,
// the table of the current page's rows (grouped under account headers or flat, with its
// row menu and empty states) and the pager.

#include <QWidget>

#include "app/logic/pages/transactions/page_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::transactions {

// The page's root; it holds the page's state for the views and tests that act on it.
class TransactionsPageView final : public ui::toolkit::View {
 public:
  TransactionsPageView();
  const app::transactions::TransactionsPageState& page_state() const { return page_; }
  void set_page_state(app::transactions::TransactionsPageState page) { page_ = std::move(page); }

 private:
  app::transactions::TransactionsPageState page_;
};

QWidget* transactions_page(const state::AppState& s);

// The table over the page's signals: eight columns, rows keyed by transaction id, grouped
// by account while `flat` is off.
ui::toolkit::View* transactions_table(const app::transactions::TransactionsPageState& page,
                                      const state::AppState& s);

}  // namespace vek::app::ui::transactions
