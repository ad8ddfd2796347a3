/*
 * Turns one activity table into statement rows in two passes over the parsed records. The first
 * pass collects the date cells, so that one date format is settled before any row is read; the
 * second takes each record through classification, date, symbol, number checks, amount and sign. A
 * record leaves at the first step it fails, usually with a numbered warning, and nothing of it
 * reaches the draft as a row. The draft hands out the row numbers and holds both rows and
 * warnings, so the caller sees partial results rather than a failure.
 */
#include "data/import_csv/transactions.h"

#include <algorithm>
#include <charconv>

#include "core/unicode.h"
#include "data/import/figures.h"
#include "data/import_csv/actions.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/csv_record.h"
#include "data/import_csv/dates.h"

namespace vek::data::import_csv {

namespace {

constexpr std::string_view kIsoFormat = "%Y-%m-%d";

// The whole text must be digits: "12a", " 12" and a value too large for unsigned all give none,
// since from_chars skips no spaces and must stop exactly at the end.
std::optional<unsigned> whole_number(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A record with no cells counts as blank too, because all_of holds for an empty range.
bool blank_record(const std::vector<std::string>& cells) {
  return std::ranges::all_of(cells, [](const std::string& c) { return core::unicode::trim(c).empty(); });
}

std::string_view kind_word(core::TransactionKind kind) {
  switch (kind) {
    case core::TransactionKind::Buy: return "buy";
    case core::TransactionKind::Sell: return "sell";
    case core::TransactionKind::Dividend: return "dividend";
    case core::TransactionKind::Interest: return "interest";
    case core::TransactionKind::Fee: return "fee";
    case core::TransactionKind::Transfer: return "transfer";
    default: return "other";
  }
}

std::string quoted(std::string_view text) { return import::quoted_value(text); }

// The amount of a row whose amount cell does not read: none means the row is refused. Shares
// moved in or out carry the cost the file gives them, as the lots read it from the amount:
// the stated cost basis, else quantity × price, else none known (zero).
std::optional<core::Decimal> missing_amount(core::TransactionKind kind, const core::Decimal& quantity,
                                            const std::optional<core::Decimal>& price,
                                            const std::optional<core::Decimal>& cost_basis) {
  // The result is a magnitude, not yet signed; read_transactions passes it to apply_sign
  // afterwards.
  switch (kind) {
    case core::TransactionKind::Buy:
    case core::TransactionKind::Sell:
      if (!price || price->is_zero()) return std::nullopt;
      // A sale of -10 shares at 25 gives 250. A product out of range gives none, which refuses the
      // row just as a missing price does.
      return quantity.abs().checked_mul(*price);
    case core::TransactionKind::Split:
    // These kinds can stand without cash, so zero is a true amount here and not a guess.
    case core::TransactionKind::Other: return core::Decimal();
    case core::TransactionKind::Transfer:
      // With neither shares nor an amount the transfer would move nothing, so it is refused.
      if (quantity.is_zero()) return std::nullopt;
      if (cost_basis) return cost_basis->abs();
      if (price) return quantity.abs().checked_mul(price->abs()).value_or(core::Decimal());
      return core::Decimal();
    // Dividends, interest and fees are nothing but their cash, and no other cell can supply it.
    default: return std::nullopt;
  }
}

}  // namespace

std::string preferred_date_format(const core::CsvColumnMap& map, std::span<const std::string> date_cells) {
  if (map.date_format != kIsoFormat) return map.date_format;
  for (const std::string& cell : date_cells) {
    const std::string_view text = core::unicode::trim(cell);
    const size_t first = text.find('/');
    if (first == std::string_view::npos) continue;
    const size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos) continue;
    const auto a = whole_number(text.substr(0, first));
    const auto b = whole_number(text.substr(first + 1, second - first - 1));
    // Cells whose first two parts are not whole numbers, such as "Jan/5/2024", are no evidence and
    // are passed over.
    if (!a || !b) continue;
    // 03/04/2024 reads either way, so the search moves on to a later cell.
    if (*a <= 12 && *b <= 12) continue;
    // 25/12/2024 gives day first, while 12/25/2024 gives the default. Either way the first such
    // cell decides, and later ones are not looked at.
    return (*a >= 13 && *b <= 12) ? "%d/%m/%Y" : std::string(kIsoFormat);
  }
  return std::string(kIsoFormat);
}

void read_transactions(const ReaderOptions& options, const TableText& table, const ColumnAssignment& columns,
                       const std::optional<std::string>& block_account, StatementDraft& draft) {
  const std::vector<CsvRecord> records = read_records(table.text);
  if (records.empty()) return;
  // Without a header the records cannot be told from their column names, so the whole table is
  // given up with a single warning.
  if (!records[0].cells) {
    draft.builder.push_warning("unreadable header row: " + records[0].cells.error().message);
    return;
  }
  const std::vector<std::string>& header = *records[0].cells;

  // Dates come from every readable record, even ones the main loop later drops, since any of them
  // may settle the day and month order.
  std::vector<std::string> date_cells;
  if (columns.has(CsvField::Date))
    for (size_t r = 1; r < records.size(); ++r)
      if (records[r].cells) date_cells.emplace_back(field_cell(*records[r].cells, columns, CsvField::Date));
  const std::string preferred = preferred_date_format(options.column_map, date_cells);

  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    const uint64_t file_line = table.first_line + record.line - 1;
    if (!record.cells) {
      // A malformed line still takes a number, so its warning can name it like any other row.
      const uint64_t number = draft.next_row();
      draft.builder.note_row_line(number, file_line);
      draft.builder.push_warning("row " + std::to_string(number) + ": malformed line (" +
                                 record.cells.error().message + ")");
      continue;
    }
    const std::vector<std::string>& cells = *record.cells;
    // Blank lines and repeated headers are dropped before next_row, so they neither use up a
    // number nor cause a warning.
    if (blank_record(cells) || cells == header) continue;
    if (!cells.empty()) {
      // Summary lines often carry their label in the first cell whatever column that is, so it is
      // tested apart from the action column.
      const auto first = classify_action(core::unicode::trim(cells[0]));
      if (first && first->is_summary()) continue;
    }

    const uint64_t number = draft.next_row();
    draft.builder.note_row_line(number, file_line);
    auto warn = [&](const std::string& text) {
      draft.builder.push_warning("row " + std::to_string(number) + ": " + text);
    };
    // Every refusal of the row says the cash its amount would have moved: the account's
    // cash is short by it.
    const std::string_view amount_text = field_cell(cells, columns, CsvField::Amount);
    auto skip = [&](const std::string& text) { warn(text + amount_not_imported(amount_text)); };

    const std::string_view action = field_cell(cells, columns, CsvField::Action);
    const std::string_view description = field_cell(cells, columns, CsvField::Description);
    std::optional<ActionMatch> match = classify_action(action);
    // The description is tried only when the action text is not recognized, so a known action wins
    // over whatever the description says.
    if (!match && !description.empty() && description != action) match = classify_action(description);
    if (!match) {
      skip("unrecognized transaction type " + quoted(action.empty() ? description : action));
      continue;
    }
    // A summary recognized only through the action or description column is dropped silently,
    // although its number is already taken.
    if (match->is_summary()) continue;
    const core::TransactionKind kind = match->kind;
    const bool trade = kind == core::TransactionKind::Buy || kind == core::TransactionKind::Sell;

    const std::string_view date_text = field_cell(cells, columns, CsvField::Date);
    const std::optional<core::Date> trade_date = parse_date(date_text, preferred);
    if (!trade_date) {
      skip("unparseable date " + quoted(date_text));
      continue;
    }
    // Unlike the trade date, a settle date that does not parse leaves the field empty and keeps
    // the row.
    std::optional<core::Date> settle_date;
    if (columns.has(CsvField::SettleDate))
      settle_date = parse_date(field_cell(cells, columns, CsvField::SettleDate), preferred);

    const std::string_view symbol_text = field_cell(cells, columns, CsvField::Symbol);
    // The symbol column comes first, then a ticker in the action, then one in the description;
    // each is tried only if the one before gave none.
    std::optional<std::string> symbol = holding_symbol(symbol_text);
    if (!symbol) symbol = ticker_in_parens(action);
    if (!symbol) symbol = ticker_in_parens(description);
    if (!symbol) {
      if (trade) {
        // A symbol cell that holds text the reader refuses says so, not that there is none.
        if (const auto fault = symbol_fault(symbol_text))
          skip(std::string(kind_word(kind)) + " with an unreadable symbol " +
               quoted(core::unicode::trim(symbol_text)) + " (" + *fault + ")");
        else
          skip(std::string(kind_word(kind)) + " without a symbol (" + quoted(action) + ")");
        continue;
      }
      symbol = "CASH";
    }

    // A cell that holds text but no number is refused with the row: reading it as empty
    // would put a figure the file never said in its place.
    auto unreadable = [&](CsvField field, std::string_view what) {
      const std::string_view text = field_cell(cells, columns, field);
      // Empty cells and placeholders count as absent, not as unreadable, and are left to the later
      // defaults.
      const std::string_view cleaned = clean_cell(text);
      if (cleaned.empty() || is_placeholder(cleaned) || parse_number(text)) return false;
      skip("unreadable " + std::string(what) + " " + quoted(text) + " (line " + std::to_string(file_line) +
           ")" + refusal_clause(text));
      return true;
    };
    // Cost basis matters only to transfers, so unreadable text in that cell does not refuse a row
    // of another kind.
    const bool moves = kind == core::TransactionKind::Transfer;
    // The checks stop at the first bad cell, so a row with several gives one warning. They must
    // run before the parsing below, where none is taken to mean absent.
    if (unreadable(CsvField::Quantity, "quantity") || unreadable(CsvField::Price, "price") ||
        unreadable(CsvField::Amount, "amount") || (moves && unreadable(CsvField::CostBasis, "cost basis")))
      continue;

    const std::string_view quantity_text = field_cell(cells, columns, CsvField::Quantity);
    std::optional<core::Decimal> quantity = parse_number(quantity_text);
    // Only trades need a share count; for other kinds a missing quantity becomes zero.
    if (trade && (!quantity || quantity->is_zero())) {
      skip(std::string(kind_word(kind)) + " of " + *symbol + " without a share count (" +
           quoted(quantity_text) + ")");
      continue;
    }
    const std::optional<core::Decimal> price = parse_number(field_cell(cells, columns, CsvField::Price));

    std::optional<core::Decimal> amount = parse_number(amount_text);
    const std::optional<core::Decimal> cost_basis =
        moves ? parse_number(field_cell(cells, columns, CsvField::CostBasis)) : std::nullopt;
    if (!amount) amount = missing_amount(kind, quantity.value_or(core::Decimal()), price, cost_basis);
    if (!amount) {
      // Uses warn and not skip: the amount cell is known by now to be empty or a placeholder, so
      // it holds no figure to report.
      warn(std::string(kind_word(kind)) + " without an amount (" + quoted(amount_text) + ")");
      continue;
    }

    const std::string_view account = field_cell(cells, columns, CsvField::Account);
    core::StatementRow row;
    // The row's own account cell wins, then the account of the block, then the default from the
    // options.
    row.account = !account.empty() ? std::string(account) : block_account.value_or(options.default_account);
    // An empty or unrecognized currency falls back to the default without a warning.
    row.currency =
        parse_currency(field_cell(cells, columns, CsvField::Currency)).value_or(options.default_currency);
    const SignedCells signed_cells =
        apply_sign(kind, match->direction, quantity.value_or(core::Decimal()), *amount);
    row.symbol = *symbol;
    row.quantity = signed_cells.quantity;
    row.price = price.value_or(core::Decimal());
    row.amount = signed_cells.amount;
    row.trade_date = *trade_date;
    row.settle_date = settle_date;
    row.kind = kind;
    if (!description.empty() && description != action) row.memo = std::string(description);
    // Extra cells only warn; the row is still imported from the columns that were assigned.
    if (cells.size() > header.size()) warn(longer_than_header(file_line, cells.size(), header.size()));
    // The description is passed along only when it says more than the action and there is a real
    // symbol for it to describe, not "CASH".
    const bool describes = !description.empty() && description != action && *symbol != "CASH";
    draft.builder.push_row(number, std::move(row),
                           describes ? std::optional<std::string_view>(description) : std::nullopt);
  }
}

}  // namespace vek::data::import_csv
