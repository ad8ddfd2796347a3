/*
 * Reads a statement made of many sections in one pass, carrying the account, base currency, dates
 * and section headers from line to line in one state object. A header line stores its section's
 * keys, and the data lines after it are read by those keys, so a header has to come before its
 * data. Trades, cash rows and ending cash go to the draft at once. Open positions wait in the
 * state until the last line, because their date and account may be stated after them; then they
 * are pushed, the cash is dated and the account renamed.
 */
#include "data/import_csv/ibkr.h"

#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/import.h"
#include "core/unicode.h"
#include "data/import/figures.h"
#include "data/import_csv/actions.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/csv_record.h"
#include "data/import_csv/dates.h"
#include "data/import_csv/layout.h"

namespace vek::data::import_csv {

namespace {

// An open position held back until the whole text is read. Its account is the one known when its
// line was read, which may still be the default. An empty price or value means the statement gave
// none that could be read.
struct IbkrPosition {
  std::string account;
  std::string symbol;
  core::Decimal quantity;
  core::Decimal cost_basis;
  core::Currency currency = core::Currency::USD;
  std::optional<core::Decimal> close_price;
  std::optional<core::Decimal> value;
};

struct IbkrCashSection {
  std::string_view name;
  std::string_view date_key;
};
// Both reads_section and the dispatch in read_ibkr go through this table, so a section added here
// is picked up by both. Unless read_ibkr_cash also gets a case for it, its rows become transfers
// under "CASH".
constexpr IbkrCashSection kCashSections[] = {{"Dividends", "date"},
                                             {"Withholding Tax", "date"},
                                             {"Fees", "date"},
                                             {"Interest", "date"},
                                             {"Deposits & Withdrawals", "settle date"}};

struct IbkrState {
  std::string account;
  core::Currency currency = core::Currency::USD;
  // The latest header of each section, by section name; a repeated header replaces the earlier one
  // for the lines that follow. The transparent comparison lets a string_view be looked up without
  // building a string.
  std::map<std::string, std::vector<std::string>, std::less<>> headers;
  std::vector<IbkrPosition> positions;
  // The statement's own dates: the last day of its period, and the day it was made.
  std::optional<core::Date> period_end;
  std::optional<core::Date> generated;
};

// One data line seen through its section's keys. Both spans only point at the stored header and
// the current record, so a line must not be kept past the loop step that made it.
struct IbkrLine {
  std::span<const std::string> keys;
  std::span<const std::string> cells;
  std::string_view operator[](std::string_view key) const {
    return core::unicode::trim(cell_by_header(keys, cells, key));
  }
};

// A data line with more cells than its section's header is still read by its keys.
void warn_if_longer(const IbkrLine& line, uint64_t number, uint64_t file_line, StatementDraft& draft) {
  if (line.cells.size() <= line.keys.size()) return;
  draft.builder.push_warning("row " + std::to_string(number) + ": " +
                             longer_than_header(file_line, line.cells.size(), line.keys.size()));
}

// Blank and unreadable cells both come out as zero. Where the difference matters, as for a
// position's quantity, parse_number is called directly.
core::Decimal number_or_zero(std::string_view cell) { return parse_number(cell).value_or(core::Decimal()); }

void read_ibkr_trade(const IbkrLine& line, uint64_t file_line, IbkrState& state, StatementDraft& draft) {
  if (line["datadiscriminator"] != "Order") return;
  const std::string category = core::unicode::ascii_lower(line["asset category"]);
  // Taken after the discriminator test and before the others: lines that are no order use up no
  // number, while a refused trade keeps one that its warning can name.
  const uint64_t number = draft.next_row();
  draft.builder.note_row_line(number, file_line);
  // An exchange between currencies or a contract for difference is no holding's trade;
  // the row is named so its cash moves are not missed without a word.
  if (category.starts_with("forex") || category.starts_with("cfd")) {
    draft.builder.push_warning(
        "row " + std::to_string(number) + ": " + (category.starts_with("forex") ? "forex" : "CFD") +
        " trade " + std::string(line["symbol"]) + " of " + std::string(line["date/time"]) + " (quantity " +
        std::string(line["quantity"]) + ", proceeds " + std::string(line["proceeds"]) + " " +
        std::string(line["currency"]) + ") is not imported");
    return;
  }
  const auto symbol = core::import::normalize_symbol_cell(line["symbol"]);
  if (!symbol) {
    draft.builder.push_warning("row " + std::to_string(number) + ": trade without a symbol" +
                               amount_not_imported(line["proceeds"]));
    return;
  }
  // A cell such as "2024-01-15, 10:30:00" fits no format whole, so parse_date goes on to the text
  // before the comma and reads January 15, 2024.
  const auto date = parse_date(line["date/time"]);
  if (!date) {
    draft.builder.push_warning("row " + std::to_string(number) + ": unparseable trade date" +
                               amount_not_imported(line["proceeds"]));
    return;
  }
  const core::Decimal quantity = number_or_zero(line["quantity"]);
  const core::Decimal price = number_or_zero(line["t price"]);
  // The commission is part of the amount: proceeds of -1500 and a commission of -1 give -1501. The
  // sum is empty when it does not fit a Decimal.
  const auto amount = number_or_zero(line["proceeds"]).checked_add(number_or_zero(line["comm/fee"]));
  if (!amount) {
    draft.builder.push_warning("row " + std::to_string(number) + ": trade amount out of range");
    return;
  }
  // The sign of the quantity alone decides: -100 is a sell, 100 a buy, and zero counts as a buy.
  const core::TransactionKind kind =
      quantity.is_negative() ? core::TransactionKind::Sell : core::TransactionKind::Buy;
  const SignedCells signed_cells = apply_sign(kind, CashDirection::Unknown, quantity, *amount);
  warn_if_longer(line, number, file_line, draft);
  core::StatementRow row;
  row.account = state.account;
  row.symbol = *symbol;
  row.quantity = signed_cells.quantity;
  row.price = price;
  row.amount = signed_cells.amount;
  row.trade_date = *date;
  row.kind = kind;
  row.currency = parse_currency(line["currency"]).value_or(state.currency);
  draft.builder.push_row(number, std::move(row), std::nullopt);
}

void read_ibkr_cash(const IbkrCashSection& section, const IbkrLine& line, uint64_t file_line,
                    IbkrState& state, StatementDraft& draft) {
  // Unlike a trade, a cash line has no fallback to the base currency: a total line would then pass
  // as one more payment. The test stands before next_row, so such lines use up no row number.
  const auto currency = core::parse_currency(clean_cell(line["currency"]));
  if (!currency) return;  // a placeholder or a total line
  const uint64_t number = draft.next_row();
  draft.builder.note_row_line(number, file_line);
  const auto date = parse_date(line[section.date_key]);
  if (!date) {
    draft.builder.push_warning("row " + std::to_string(number) + ": unparseable date in " +
                               std::string(section.name) + amount_not_imported(line["amount"]));
    return;
  }
  const core::Decimal amount = number_or_zero(line["amount"]);
  // These defaults are what deposits and withdrawals keep. That section mixes money in and money
  // out, so no direction is stated for it.
  std::string symbol = "CASH";
  core::TransactionKind kind = core::TransactionKind::Transfer;
  CashDirection direction = CashDirection::Unknown;
  if (section.name == "Dividends" || section.name == "Withholding Tax" || section.name == "Fees") {
    symbol = symbol_before_paren(line["description"]).value_or("CASH");
    kind = section.name == "Dividends" ? core::TransactionKind::Dividend : core::TransactionKind::Fee;
    direction = section.name == "Dividends" ? CashDirection::In : CashDirection::Out;
  } else if (section.name == "Interest") {
    // Interest charged comes as a negative amount: a fee.
    kind = amount.is_negative() ? core::TransactionKind::Fee : core::TransactionKind::Interest;
    direction = amount.is_negative() ? CashDirection::Out : CashDirection::In;
  }
  const SignedCells signed_cells = apply_sign(kind, direction, core::Decimal(), amount);
  warn_if_longer(line, number, file_line, draft);
  core::StatementRow row;
  row.account = state.account;
  row.symbol = std::move(symbol);
  row.quantity = signed_cells.quantity;
  row.amount = signed_cells.amount;
  row.trade_date = *date;
  row.kind = kind;
  row.currency = *currency;
  draft.builder.push_row(number, std::move(row), std::nullopt);
}

// Each currency's cash as the period ends; the base-currency summary adds the others up
// at the statement's rates and is no money of its own.
void read_ibkr_cash_report(const IbkrLine& line, IbkrState& state, StatementDraft& draft) {
  if (line["currency summary"] != "Ending Cash") return;
  // The base-currency summary ends here because its cell is no currency code. A fallback to the
  // base currency would count all the cash twice.
  const auto currency = core::parse_currency(clean_cell(line["currency"]));
  if (!currency) return;
  const std::string_view total = line["total"];
  if (const auto amount = parse_number(total))
    draft.builder.push_cash(state.account, *amount, *currency);
  else if (!clean_cell(total).empty() && !is_placeholder(clean_cell(total)))
    draft.builder.push_unreadable_figure(state.account, import::unreadable_cash_text(total));
}

void read_ibkr_position(const IbkrLine& line, IbkrState& state) {
  if (line["datadiscriminator"] != "Summary") return;
  const auto symbol = core::import::normalize_symbol_cell(line["symbol"]);
  const auto quantity = parse_number(line["quantity"]);
  if (!symbol || !quantity) return;
  // Filled by position, so the order must follow the fields of IbkrPosition. Quantity and cost
  // basis share a type, as do close price and value, and a swap would still compile.
  state.positions.push_back({state.account, *symbol, *quantity, number_or_zero(line["cost basis"]),
                             parse_currency(line["currency"]).value_or(state.currency),
                             parse_number(line["close price"]), parse_number(line["value"])});
}

// "January 1, 2024 - March 31, 2024" ends on its second date; a one-day statement names
// that day alone.
void read_ibkr_statement_field(const IbkrLine& line, IbkrState& state) {
  const std::string_view name = line["field name"];
  const std::string_view value = line["field value"];
  if (name == "Period") {
    // The spaces around the dash keep the hyphens of an ISO date from splitting it. In "January 1,
    // 2024 - March 31, 2024" the separator is found at 15, and the text from 18 on is "March 31,
    // 2024".
    const size_t dash = value.rfind(" - ");
    const std::string_view last = dash == std::string_view::npos ? value : value.substr(dash + 3);
    if (const auto day = parse_date(last)) state.period_end = day;
  } else if (name == "WhenGenerated") {
    if (const auto day = parse_date(value)) state.generated = day;
  }
}

// The positions hold as the statement's period closes; without a period, as it was made.
// Never later than now, so a day the clock has not reached does not date them ahead.
core::LocalDateTime positions_as_of(const IbkrState& state) {
  const core::Instant now = core::now_utc();
  const std::optional<core::Date> day = state.period_end ? state.period_end : state.generated;
  // A day before today in UTC gives its last second, 86399 seconds after midnight: a period ending
  // March 31, 2024 gives 23:59:59 UTC on that day. Today, a later day or no day at all leaves the
  // present moment.
  core::Instant as_of = now;
  // Compared as dates first: a day far in the future does not fit the clock's range.
  if (day && *day < core::utc_date(now))
    as_of = core::Instant(std::chrono::sys_days(*day)) + std::chrono::seconds(86399);
  return core::LocalDateTime(as_of.time_since_epoch());
}

// The sections whose lines become rows, holdings or the account's facts.
bool reads_section(std::string_view section) {
  // Decides only whether a data line without a header is worth a warning; a section newly handled
  // in read_ibkr belongs here too.
  if (section == "Trades" || section == "Open Positions" || section == "Account Information" ||
      section == "Cash Report")
    return true;
  for (const IbkrCashSection& cash : kCashSections)
    if (section == cash.name) return true;
  return false;
}

std::string joined(std::span<const std::string> cells) {
  std::string out;
  for (const std::string& cell : cells) {
    const std::string_view text = core::unicode::trim(cell);
    if (text.empty()) continue;
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

}  // namespace

void read_ibkr(std::string_view text, const std::string& default_account, core::Currency default_currency,
               StatementDraft& draft) {
  IbkrState state{default_account, default_currency, {}, {}, {}, {}};
  for (const CsvRecord& record : read_records(text)) {
    if (!record.cells) {
      draft.builder.push_warning("unreadable line: " + record.cells.error().message);
      continue;
    }
    const std::vector<std::string>& cells = *record.cells;
    // Everything below needs the section and the type; with exactly two cells the columns are an
    // empty span.
    if (cells.size() < 2) continue;
    // A byte order mark at the start of the text would stick to the first section name and keep it
    // from matching.
    std::string_view section = core::unicode::trim(cells[0]);
    while (section.starts_with("\xEF\xBB\xBF")) section.remove_prefix(3);
    const std::string_view type = core::unicode::trim(cells[1]);
    const std::span<const std::string> columns = std::span(cells).subspan(2);

    if (type == "Header") {
      std::vector<std::string> keys = normalize_headers(columns);
      // Recorded to show how the columns were understood; the lines themselves are read by the
      // section's keys, not by this assignment.
      if (section == "Trades" || section == "Open Positions")
        draft.builder.record_header(
            layout::describe_header(layout::assign_columns(keys, core::CsvColumnMap::defaults()), keys));
      state.headers[std::string(section)] = std::move(keys);
      continue;
    }
    // Total lines repeat sums of the data lines and would be counted twice.
    if (type != "Data") continue;
    const auto header = state.headers.find(section);
    if (header == state.headers.end()) {
      if (reads_section(section)) {
        const uint64_t number = draft.next_row();
        draft.builder.note_row_line(number, record.line);
        draft.builder.push_warning("row " + std::to_string(number) + ": " + std::string(section) +
                                   " line without its section's header line (" + joined(columns) +
                                   ") is not imported");
      }
      continue;
    }
    const IbkrLine line{header->second, columns};

    if (section == "Account Information") {
      const std::string_view name = line["field name"];
      const std::string_view value = line["field value"];
      if (name == "Base Currency") {
        if (const auto c = parse_currency(value)) {
          state.currency = *c;
          draft.builder.state_currency(*c);
        }
      } else if (name == "Account" && !value.empty()) {
        state.account = std::string(value);
      }
    } else if (section == "Statement") {
      read_ibkr_statement_field(line, state);
    } else if (section == "Trades") {
      read_ibkr_trade(line, record.line, state, draft);
    } else if (section == "Open Positions") {
      read_ibkr_position(line, state);
    } else if (section == "Cash Report") {
      read_ibkr_cash_report(line, state, draft);
    } else {
      for (const IbkrCashSection& cash : kCashSections)
        if (section == cash.name) read_ibkr_cash(cash, line, record.line, state, draft);
    }
  }

  const core::LocalDateTime as_of = positions_as_of(state);
  for (IbkrPosition& p : state.positions) {
    core::StatementHolding holding;
    // With a default of "main" and an account line naming "A1" further down, a position saved
    // under "main" goes out under "A1". One saved under another name keeps it.
    holding.account = p.account == default_account ? state.account : p.account;
    holding.symbol = std::move(p.symbol);
    holding.quantity = p.quantity;
    holding.cost_basis = p.cost_basis.abs();
    holding.as_of = as_of;
    holding.currency = p.currency;
    // The close and value the statement prices the position at, as of its date.
    if (p.close_price) holding.price = p.close_price->abs();
    holding.market_value = p.value;
    draft.builder.push_holding(std::move(holding), std::nullopt);
  }
  draft.builder.settle_cash(as_of);
  // Rows and cash pushed before the account line carry the default name, so the rename has to wait
  // until everything has been pushed.
  if (state.account != default_account) draft.builder.rename_account(default_account, state.account);
}

}  // namespace vek::data::import_csv
