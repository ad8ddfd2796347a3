#pragma once
// The transactions table's cells: one builder per column, in column order. Rows arrive with
// their texts formatted; a cell picks the text, its colour and weight, and masks the
// quantity and the amount while amounts are hidden (in place, without a rebuild).

#include <QWidget>
#include <vector>

#include "app/logic/pages/transactions/columns.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/ui/kit/components/table/data_row.h"

namespace vek::app::ui::transactions {

using TransactionCell = ui::components::table::CellBuilder<app::transactions::TransactionRow>;

// The eight builders for `columns` (transaction_columns()); the account cell follows
// `accounts`, the amount cell's currency pill the base currency.
std::vector<TransactionCell> transaction_cells(const app::transactions::TransactionColumns& columns,
                                               const state::PortfolioState& portfolio,
                                               reactive::Signal<std::vector<core::Account>> accounts);

QWidget* date_cell(const app::transactions::TransactionRow& row,
                   const app::components::table::ColumnLook& column);
QWidget* account_cell(const app::transactions::TransactionRow& row,
                      const app::components::table::ColumnLook& column,
                      reactive::Signal<std::vector<core::Account>> accounts);
QWidget* type_cell(const app::transactions::TransactionRow& row,
                   const app::components::table::ColumnLook& column);
QWidget* symbol_cell(const app::transactions::TransactionRow& row,
                     const app::components::table::ColumnLook& column);
QWidget* name_cell(const app::transactions::TransactionRow& row,
                   const app::components::table::ColumnLook& column);
QWidget* quantity_cell(const app::transactions::TransactionRow& row,
                       const app::components::table::ColumnLook& column);
QWidget* price_cell(const app::transactions::TransactionRow& row,
                    const app::components::table::ColumnLook& column);
QWidget* amount_cell(const app::transactions::TransactionRow& row,
                     const app::components::table::ColumnLook& column, reactive::Signal<core::Currency> base);

}  // namespace vek::app::ui::transactions
