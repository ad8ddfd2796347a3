#pragma once
// The one path by which the CSV readers fill a parsed statement, so that every reader
// keeps its invariants: each account and symbol listed once and sorted, the first
// non-blank description names a symbol, at most 25 warnings kept while every skipped row
// is counted, and the first recognised header row wins.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/import.h"
#include "core/money.h"

namespace vek::data::import_csv {

inline constexpr size_t kMaxWarnings = 25;

class StatementBuilder {
 public:
  StatementBuilder(std::string format, std::string file_sha256, std::string source_name);

  // Appends a transaction; its reference becomes the decimal text of the row number.
  void push_row(uint64_t row_number, core::StatementRow row, std::optional<std::string_view> description);
  void push_holding(core::StatementHolding holding, std::optional<std::string_view> description);
  // A cash balance line of an account; two lines of one account in one currency add up.
  void push_cash(const std::string& account, const core::Decimal& amount, core::Currency currency);
  // Gives each account the cash its lines state: in the statement's currency (or, when no
  // line is in it, the currency of its first line) as the account's cash balance, and in
  // every other currency as a cash position of that currency dated `as_of`, which is how an
  // account keeps money in several currencies.
  void settle_cash(core::LocalDateTime as_of);
  // A figure of the account that does not read; the account is listed, its cash untouched.
  void push_unreadable_figure(const std::string& account, std::string text);
  // One skipped row: always counted, its text kept while fewer than 25 are kept.
  void push_warning(std::string text);
  // A warning that stands for no row of its own (what keeps a header from being read).
  void push_note(std::string text);
  // Keeps the header only when none was recorded yet; true when this one was kept.
  bool record_header(core::StatementHeader header);
  bool has_header() const { return statement_.header.has_value(); }
  // The currency the file names for the whole statement.
  void state_currency(core::Currency currency) { statement_.currency = currency; }
  // Gives every row and holding of account `from` the account `to`, in the account list too.
  void rename_account(const std::string& from, const std::string& to);
  // Where the record of a row starts in the file (1-based line).
  void note_row_line(uint64_t row_number, uint64_t line);

  // The latest trade date of the rows pushed so far.
  std::optional<core::Date> latest_trade_date() const { return latest_trade_date_; }

  // The statement with its sorted account and security lists and the layout key.
  core::ParsedStatement finish(std::string layout) &&;

 private:
  void note_symbol(const std::string& symbol, std::optional<std::string_view> description);
  core::StatementAccount& details_of(const std::string& account);

  core::ParsedStatement statement_;
  std::set<std::string> accounts_;
  std::map<std::string, std::optional<std::string>> names_;  // symbol to its description
  std::optional<core::Date> latest_trade_date_;
  // Each account's cash lines summed per currency, in the order their currencies came.
  std::map<std::string, std::vector<core::Money>> cash_;
};

}  // namespace vek::data::import_csv
