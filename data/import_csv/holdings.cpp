/*
 * Sorts the rows of a positions table into holdings, cash figures and warnings on the draft's
 * builder. Each record after the header passes a fixed chain of tests: malformed, blank, cash, no
 * symbol, no quantity, zero quantity. The first that applies ends the row, and what is left
 * becomes a holding. Cash is tested before the symbol, since a cash line may have no real symbol
 * and would otherwise be dropped or warned about there.
 */
#include "data/import_csv/holdings.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"
#include "data/import/figures.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/csv_record.h"

namespace vek::data::import_csv {

namespace {

// Words of a symbol or description cell that mark a line that is no position.
constexpr std::array<std::string_view, 6> kNotAPosition = {"cash",    "pending",      "total",
                                                           "account", "money market", "settlement"};

// Differs from the list above: "sweep" is only here, while "pending", "account" and "settlement"
// are by themselves no sign of cash.
constexpr std::array<std::string_view, 3> kCashWords = {"cash", "money market", "sweep"};

// Matches anywhere in the text, so "Total Return Fund" counts too. It is asked only about rows
// that already lack a symbol or a quantity; a fund with both is kept whatever its name.
bool names_no_position(std::string_view text) {
  const std::string lower = core::unicode::ascii_lower(text);
  return std::ranges::any_of(kNotAPosition,
                             [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

// A line of cash or of the money-market fund or sweep that holds it, not of a total.
bool names_cash(std::string_view text) {
  const std::string lower = core::unicode::ascii_lower(text);
  // Checked first because "Total cash" holds a cash word as well and would add the same money a
  // second time.
  if (lower.find("total") != std::string::npos) return false;
  return std::ranges::any_of(kCashWords,
                             [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

bool all_blank(const std::vector<std::string>& cells) {
  return std::ranges::all_of(cells, [](const std::string& c) { return core::unicode::trim(c).empty(); });
}

}  // namespace

void read_holdings(const ReaderOptions& options, const TableText& table, const ColumnAssignment& columns,
                   const std::optional<std::string>& block_account, StatementDraft& draft) {
  const std::vector<CsvRecord> records = read_records(table.text);
  const size_t header_cells = !records.empty() && records[0].cells ? records[0].cells->size() : 0;
  uint64_t number = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    // Counts malformed and blank records too, so the number in a warning is the record's place
    // below the header.
    ++number;
    const CsvRecord& record = records[r];
    if (!record.cells) {
      draft.builder.push_warning("holdings row " + std::to_string(number) + ": malformed line (" +
                                 record.cells.error().message + ")");
      continue;
    }
    const std::vector<std::string>& cells = *record.cells;
    if (all_blank(cells)) continue;

    const std::string_view symbol_text = field_cell(cells, columns, CsvField::Symbol);
    const std::string_view description = field_cell(cells, columns, CsvField::Description);
    const std::optional<std::string> symbol = holding_symbol(symbol_text);
    const std::string_view account = field_cell(cells, columns, CsvField::Account);
    // The row's own account wins, then the one named for the block, then the default.
    const std::string account_key =
        !account.empty() ? std::string(account) : block_account.value_or(options.default_account);
    const core::Currency currency =
        parse_currency(field_cell(cells, columns, CsvField::Currency)).value_or(options.default_currency);
    const std::string_view value_text = field_cell(cells, columns, CsvField::Value);
    const std::string_view quantity_text = field_cell(cells, columns, CsvField::Quantity);
    const std::optional<core::Decimal> quantity = parse_number(quantity_text);
    // Tells a quantity left out (blank or a placeholder) from one that is there but cannot be
    // read; the cash test and the warning below depend on the difference.
    const bool unstated = clean_cell(quantity_text).empty() || is_placeholder(clean_cell(quantity_text));
    // The account's cash: a line that names cash, or one of a money-market fund or sweep
    // that states a value and no quantity.
    const bool cash_line =
        names_cash(symbol_text) || ((symbol_text.empty() || unstated) && names_cash(description));
    // A money market fund with a symbol, no quantity and a value of 1,200.50 is cash of 1200.50.
    // The same fund with a quantity of 500 gets past this test and becomes a holding of 500, so
    // one row is never both.
    if (cash_line && (!symbol || unstated)) {
      if (auto value = parse_number(value_text))
        draft.builder.push_cash(account_key, *value, currency);
      else if (!clean_cell(value_text).empty() && !is_placeholder(clean_cell(value_text)))
        draft.builder.push_unreadable_figure(account_key, import::unreadable_cash_text(value_text));
      continue;
    }
    if (!symbol) {
      if (symbol_text.empty() || names_no_position(symbol_text) || names_no_position(description)) continue;
      draft.builder.push_warning("holdings row " + std::to_string(number) + ": " +
                                 import::quoted_value(symbol_text) + " is not a symbol");
      continue;
    }
    // Said before the quantity is read: a shifted row may well lose it, and a position
    // without one is otherwise dropped without a word.
    if (cells.size() > header_cells)
      draft.builder.push_warning(
          "holdings row " + std::to_string(number) + ": " +
          longer_than_header(table.first_line + record.line - 1, cells.size(), header_cells));
    if (!quantity) {
      // A shifted row has been said already; a summary line is none to say.
      if (cells.size() <= header_cells && !names_no_position(symbol_text) && !names_no_position(description))
        draft.builder.push_warning("holdings row " + std::to_string(number) + ": " + *symbol +
                                   (unstated ? " has no quantity"
                                             : " has an unreadable quantity " +
                                                   import::quoted_value(quantity_text) +
                                                   refusal_clause(quantity_text)));
      continue;
    }
    // Comes after the warning for a row longer than its header, so a shifted row that reads as
    // zero has still been named.
    if (quantity->is_zero()) continue;

    core::StatementHolding holding;
    holding.symbol = *symbol;
    holding.quantity = *quantity;
    // A blank or unreadable cost basis becomes zero, and its sign is dropped. Quantity and market
    // value keep theirs, so a short position stays negative.
    holding.cost_basis =
        parse_number(field_cell(cells, columns, CsvField::CostBasis)).value_or(core::Decimal()).abs();
    holding.account = account_key;
    holding.currency = currency;
    holding.market_value = parse_number(field_cell(cells, columns, CsvField::Value));
    if (auto price = parse_number(field_cell(cells, columns, CsvField::Price))) holding.price = price->abs();
    draft.builder.push_holding(std::move(holding), description.empty()
                                                       ? std::nullopt
                                                       : std::optional<std::string_view>(description));
  }
}

}  // namespace vek::data::import_csv
