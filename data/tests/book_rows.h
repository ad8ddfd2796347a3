#pragma once
// The SQL of a small stored book's rows (accounts, securities, holdings, quotes, trades and
// rates), for tests that write one straight into vek.db and read it through the window and
// the agent alike.

#include <string>

namespace vek::data::book_rows {

inline std::string q(const std::string& text) { return "'" + text + "'"; }

inline std::string money(const std::string& amount, const std::string& currency) {
  return "'{\"amount\":\"" + amount + "\",\"currency\":\"" + currency + "\"}'";
}

// A manual brokerage account whose ledger is followed.
inline std::string account(const std::string& id, const std::string& cash, const std::string& currency) {
  return "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, "
         "cash_balance, "
         "cash_currency, source, display_name, color, tracking, account_number) VALUES (" +
         q(id) + ", 'Bank', 'brokerage', NULL, 'manual', '2024-01-02T10:00:00Z', " + q(cash) + ", " +
         q(currency) + ", 'manual', NULL, NULL, 'ledger', NULL)";
}

// A held stock whose ticker is its id.
inline std::string security(const std::string& id, const std::string& currency, const std::string& name) {
  return "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) "
         "VALUES (" +
         q(id) + ", " + q(id) + ", NULL, " + q(name) + ", 'stock', " + q(currency) +
         ", 'manual', 'held', NULL)";
}

// `reported`: the broker's basis as SQL (money(...)), or NULL.
inline std::string holding(const std::string& account, const std::string& security,
                           const std::string& quantity, const std::string& cost, const std::string& currency,
                           const std::string& reported = "NULL") {
  return "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
         "basis_reported) "
         "VALUES (" +
         q(account + "-" + security) + ", " + q(account) + ", " + q(security) + ", " + q(quantity) + ", " +
         money(cost, currency) + ", '2026-06-29T21:00:00Z', 'manual', " + reported + ")";
}

inline std::string quote(const std::string& security, const std::string& last) {
  return "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) "
         "VALUES (" +
         q(security) + ", '2026-06-29T21:00:00Z', " + q(last) + ", NULL, NULL, '0', 'yahoo', NULL)";
}

// `kind` as stored ("buy", "sell"); `day` YYYY-MM-DD.
inline std::string trade(const std::string& id, const std::string& account, const std::string& security,
                         const std::string& kind, const std::string& day, const std::string& quantity,
                         const std::string& amount, const std::string& currency) {
  return "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
         "settle_date, source, fees, subtype, iso_currency_code) VALUES (" +
         q(id) + ", " + q(account) + ", " + q(security) + ", " + q(kind) + ", " + q(quantity) + ", " +
         money("1", currency) + ", " + money(amount, currency) + ", " + q(day) +
         ", NULL, 'manual', NULL, NULL, " + q(currency) + ")";
}

// Dollars per unit of `currency` from `day` on.
inline std::string rate(const std::string& currency, const std::string& day, const std::string& usd) {
  return "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (" + q(currency) + ", " +
         q(day) + ", " + q(usd) + ", '2026-06-29T21:00:00Z')";
}

}  // namespace vek::data::book_rows
