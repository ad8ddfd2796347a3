#pragma once
// The transactions table's eight columns (width rule, alignment, first sort direction and
// sort key) and what its cells decide without widgets: the tones of kinds and signs, the
// account's colour, the amount's colour and whether a currency pill follows it.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/currency.h"
#include "core/decimal.h"
#include "core/perf_flows.h"
#include "core/records.h"
#include "core/theme/color.h"

namespace vek::app::transactions {

using state::TransactionRow;
using TransactionColumns = std::vector<components::table::TableColumn<TransactionRow>>;

// Date, Account, Type, Symbol, Name, Qty, Price, Amount; every one sortable, Date and the
// three numbers descending on the first click. Amount sorts by the currency's code, then
// the cash effect, as the listing does.
// The amount column holds a six-figure amount beside its currency pill without cutting it.
// The numbers are as wide as their widest figure; the account and the name give way to
// these widths (cut with an ellipsis) before a figure would pass the table's edge.
inline constexpr double kAmountWidth = 150;
inline constexpr double kAccountLeast = 72;
inline constexpr double kNameLeast = 80;
TransactionColumns transaction_columns();
// The narrowest row before the table scrolls sideways, before any row is measured: the
// figures at their width, the account and the name at their least. Figures measured wider
// widen it.
double least_row_width(const TransactionColumns& columns);

// The cash effect the Amount column sorts by, money in positive (transfers and other kinds
// as the stored amount negated).
core::Decimal signed_amount(const TransactionRow& row);
// Kind Other whose subtype, upper-cased, holds SWEEP.
bool is_sweep(const TransactionRow& row);

// The Name cell's text: the security's name, else what the statement said of the row
// (a cash row's "Opening deposit").
const std::string& name_cell_text(const TransactionRow& row);
// Its tooltip: the memo, which the cell may cut or not show beside a name; none without one.
std::optional<std::string> name_cell_tooltip(const TransactionRow& row);

// The type label's tone by kind.
components::CellTone kind_tone(core::TransactionKind kind);
// +1 positive, -1 negative, anything else primary. Reads the active theme.
core::theme::Color sign_color(int sign);
// The amount's colour: by its sign, primary for a cash sweep; the neutral secondary text
// while amounts are hidden (reads the switch).
core::theme::Color amount_color(const TransactionRow& row);

// The colour key of the account with that id, when it has one.
std::optional<std::string> account_color_key(std::string_view account_id,
                                             const std::vector<core::Account>& accounts);
// The account dot's colour: the key's tag colour, else a category colour by the id.
core::theme::Color account_dot_color(std::string_view account_id, const std::vector<core::Account>& accounts);

// Whether the Amount cell shows a figure: a split and shares moved in or out move no cash
// and show "—" and sort after the others.
inline bool shows_amount(const TransactionRow& row) {
  return core::performance::lists_amount(row.kind, row.moves_shares);
}
// A pill with the currency code follows the amount when it is not in the base currency; the
// code names the amount's currency, so a row without one has no pill.
inline bool shows_currency_pill(const TransactionRow& row, core::Currency base) {
  return shows_amount(row) && row.currency != base;
}

// Looks of the cells, each in its column's width rule; they read the active theme.
// A one-text cell: the table's cell text in the colour, strong when `bold`.
theme::StyleRecord text_cell_style(const components::table::ColumnLook& column, core::theme::Color colour,
                                   bool bold);
// The amount's label: right-aligned, strong, in amount_color.
theme::StyleRecord signed_cell_style(const components::table::ColumnLook& column, const TransactionRow& row);
// The account cell's row: the dot and the short name centred, 8 px apart, TextSecondary.
theme::StyleRecord account_cell_style(const components::table::ColumnLook& column);
// The short name: fills the cell, cut with an ellipsis.
theme::StyleRecord account_name_style();
// The amount and its currency pill: right-justified, centred, 4 px apart.
theme::StyleRecord amount_with_pill_style(const components::table::ColumnLook& column);
// The amount's label inside that row: its text look without a width of its own.
theme::StyleRecord amount_label_style(const TransactionRow& row);

inline constexpr double kAccountDotDiameter = 8;

}  // namespace vek::app::transactions
