/*
 * Gathers rows, holdings, cash lines and warnings into one statement. Accounts and symbol names
 * collect on the side in sorted containers, and finish turns them into the statement's lists. Cash
 * lines also wait apart, so settle_cash has to run before finish or they never reach the
 * statement.
 */
#include "data/import_csv/statement_builder.h"

#include <algorithm>
#include <utility>

#include "core/unicode.h"
#include "data/import_commit/prepare.h"

namespace vek::data::import_csv {

StatementBuilder::StatementBuilder(std::string format, std::string file_sha256, std::string source_name) {
  statement_.format = std::move(format);
  statement_.file_sha256 = std::move(file_sha256);
  statement_.source_name = std::move(source_name);
}

void StatementBuilder::note_symbol(const std::string& symbol, std::optional<std::string_view> description) {
  // The lookup itself creates the entry, so a symbol without a description still gets its place in
  // the securities list.
  auto& name = names_[symbol];
  // A later row may fill a missing name but never replaces one; the name is kept as read.
  if (!name && description && !core::unicode::trim(*description).empty()) name = std::string(*description);
}

void StatementBuilder::push_row(uint64_t row_number, core::StatementRow row,
                                std::optional<std::string_view> description) {
  // Symbol, account and date are taken first, because the row is moved from at the end.
  note_symbol(row.symbol, description);
  accounts_.insert(row.account);
  if (!latest_trade_date_ || row.trade_date > *latest_trade_date_) latest_trade_date_ = row.trade_date;
  row.reference = std::to_string(row_number);
  statement_.rows.push_back(std::move(row));
}

void StatementBuilder::push_holding(core::StatementHolding holding,
                                    std::optional<std::string_view> description) {
  note_symbol(holding.symbol, description);
  accounts_.insert(holding.account);
  statement_.holdings.push_back(std::move(holding));
}

// Finds the account's details or adds them, listing the account either way. Use the reference
// before adding another account, as growth of the list may move its entries.
core::StatementAccount& StatementBuilder::details_of(const std::string& account) {
  accounts_.insert(account);
  for (core::StatementAccount& a : statement_.account_details)
    if (a.key == account) return a;
  core::StatementAccount& added = statement_.account_details.emplace_back();
  added.key = account;
  return added;
}

void StatementBuilder::push_cash(const std::string& account, const core::Decimal& amount,
                                 core::Currency currency) {
  details_of(account);
  std::vector<core::Money>& lines = cash_[account];
  for (core::Money& m : lines) {
    if (m.currency != currency) continue;
    // A sum that checked_add cannot give leaves the earlier amount standing.
    if (auto sum = m.amount.checked_add(amount)) m.amount = *sum;
    return;
  }
  lines.push_back({amount, currency});
}

void StatementBuilder::settle_cash(core::LocalDateTime as_of) {
  // Settled once, before the loop adds cash positions to the statement it is read from.
  const core::Currency own = import_commit::statement_currency(statement_);
  for (auto& [account, lines] : cash_) {
    if (lines.empty()) continue;
    auto main =
        std::find_if(lines.begin(), lines.end(), [&](const core::Money& m) { return m.currency == own; });
    // With own currency USD, lines of EUR 50 and USD 200 make 200 USD the account's cash and EUR
    // 50 a CASH holding; with EUR 50 and GBP 20 alone, EUR is the balance.
    if (main == lines.end()) main = lines.begin();
    core::StatementAccount& a = details_of(account);
    a.cash = main->amount;
    a.cash_currency = main->currency;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
      if (it == main) continue;
      core::StatementHolding cash;
      cash.account = account;
      cash.symbol = "CASH";
      cash.quantity = it->amount;
      // Cost and market value both equal the amount, so the position shows no gain.
      cash.cost_basis = it->amount;
      cash.currency = it->currency;
      cash.as_of = as_of;
      cash.market_value = it->amount;
      push_holding(std::move(cash), std::nullopt);
    }
  }
  // Emptied so that a second call does not add the same positions again.
  cash_.clear();
}

void StatementBuilder::push_unreadable_figure(const std::string& account, std::string text) {
  details_of(account).unreadable_figures.push_back(std::move(text));
}

void StatementBuilder::push_warning(std::string text) {
  ++statement_.skipped;
  push_note(std::move(text));
}

// Notes and warnings share one limit: 30 warnings keep 25 texts, with more_warnings at 5 and
// skipped at 30.
void StatementBuilder::push_note(std::string text) {
  if (statement_.warnings.size() < kMaxWarnings)
    statement_.warnings.push_back(std::move(text));
  else
    ++statement_.more_warnings;
}

bool StatementBuilder::record_header(core::StatementHeader header) {
  if (statement_.header) return false;
  statement_.header = std::move(header);
  return true;
}

void StatementBuilder::rename_account(const std::string& from, const std::string& to) {
  // An account not listed changes nothing. Lines still waiting in cash_ keep their old key.
  if (accounts_.erase(from) == 0) return;
  accounts_.insert(to);
  for (core::StatementRow& row : statement_.rows)
    if (row.account == from) row.account = to;
  for (core::StatementHolding& holding : statement_.holdings)
    if (holding.account == from) holding.account = to;
  for (core::StatementAccount& a : statement_.account_details)
    if (a.key == from) a.key = to;
}

void StatementBuilder::note_row_line(uint64_t row_number, uint64_t line) {
  statement_.row_lines[row_number] = line;
}

// Moves the names and the statement out, so the builder is spent afterwards.
core::ParsedStatement StatementBuilder::finish(std::string layout) && {
  statement_.accounts.assign(accounts_.begin(), accounts_.end());
  statement_.securities.clear();
  statement_.securities.reserve(names_.size());
  for (auto& [symbol, name] : names_)
    statement_.securities.push_back(core::StatementSecurity{symbol, std::move(name), std::nullopt});
  statement_.layout = std::move(layout);
  return std::move(statement_);
}

}  // namespace vek::data::import_csv
