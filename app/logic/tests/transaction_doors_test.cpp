// The Transactions page's row and list_transactions' record of each kind over one stored
// ledger: where the window shows no figure the agent gives none (null), never a 0 that
// reads as a trade at no price, and each amount is the one cash effect both list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent/tools/transactions.h"
#include "app/logic/tests/doors_fixture.h"
#include "app/logic/window/display/transaction_row.h"
#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/repo/transaction_listing.h"
#include "data/tests/book_rows.h"

namespace vek::app::services::snapshot {
namespace {

struct Row {
  const char* id;
  const char* security;
  const char* kind;
  const char* quantity;
  const char* price;
  const char* stored;
  // What the window shows: "—" is no figure.
  const char* window_quantity;
  const char* window_price;
  const char* window_amount;
  // What the agent gives: nullopt is null.
  std::optional<std::string> agent_quantity;
  std::optional<std::string> agent_price;
  std::optional<std::string> agent_amount;
};

std::string transaction(const Row& r, const std::string& day) {
  namespace rows = data::book_rows;
  return "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
         "settle_date, source, fees, subtype, iso_currency_code) VALUES (" +
         rows::q(r.id) + ", 'a1', " + rows::q(r.security) + ", " + rows::q(r.kind) + ", " +
         rows::q(r.quantity) + ", " + rows::money(r.price, "USD") + ", " + rows::money(r.stored, "USD") +
         ", " + rows::q(day) + ", NULL, 'manual', NULL, NULL, 'USD')";
}

const std::string kNone = "\u2014";

const std::vector<Row>& ledger() {
  static const std::vector<Row> rows = {
      {"buy", "AAPL", "buy", "10", "150.25", "1502.50", "10", "$150.25", "-$1,502.50", "10", "150.25",
       "-1502.50"},
      {"sell", "AAPL", "sell", "-4", "160", "-640.00", "-4", "$160.00", "+$640.00", "-4", "160", "640.00"},
      // A price finer than cents is shown to its last stored digit, as the agent gives it.
      {"buy_fine", "AAPL", "buy", "3", "227.125", "681.38", "3", "$227.125", "-$681.38", "3", "227.125",
       "-681.38"},
      {"dividend", "AAPL", "dividend", "0", "0", "-12.34", kNone.c_str(), kNone.c_str(), "+$12.34",
       std::nullopt, std::nullopt, "12.34"},
      {"interest", "CASH", "interest", "0", "0", "-0.87", kNone.c_str(), kNone.c_str(), "+$0.87",
       std::nullopt, std::nullopt, "0.87"},
      {"fee", "CASH", "fee", "0", "0", "4.95", kNone.c_str(), kNone.c_str(), "-$4.95", std::nullopt,
       std::nullopt, "-4.95"},
      {"deposit", "CASH", "transfer", "0", "0", "-500.00", kNone.c_str(), kNone.c_str(), "+$500.00",
       std::nullopt, std::nullopt, "500.00"},
      {"shares_in", "AAPL", "transfer", "21", "51.65", "1084.65", "21", "$51.65", kNone.c_str(), "21",
       "51.65", std::nullopt},
      {"other", "CASH", "other", "0", "0", "19.99", kNone.c_str(), kNone.c_str(), "-$19.99", std::nullopt,
       std::nullopt, "-19.99"},
      {"split", "AAPL", "split", "6", "0", "0.00", "6", kNone.c_str(), kNone.c_str(), "6", std::nullopt,
       std::nullopt},
      // Cash in lieu a file stored on the split itself: no balance counts it, so neither door
      // shows it as money.
      {"split_cash", "AAPL", "split", "2", "0", "-3.00", "2", kNone.c_str(), kNone.c_str(), "2", std::nullopt,
       std::nullopt},
  };
  return rows;
}

struct TransactionDoors : DoorsFixture {
  void SetUp() override {
    DoorsFixture::SetUp();
    namespace rows = data::book_rows;
    exec(rows::account("a1", "1000", "USD"));
    exec(rows::security("AAPL", "USD", "Apple"));
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES ('CASH', NULL, "
        "'Cash', 'cash', 'USD', 'manual')");
    int day = 1;
    for (const Row& r : ledger()) {
      const std::string date = "2026-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      exec(transaction(r, date));
      ++day;
    }
  }
};

TEST_F(TransactionDoors, EveryKindShowsTheSameFiguresAndNoneWhereTheWindowShowsNone) {
  data::repo::TransactionQuery query;
  query.limit = 100;
  auto page = data::repo::list_transactions_page(*repo, query);
  ASSERT_TRUE(page) << page.error().fmt();
  auto accounts = data::repo::list_accounts(*repo);
  auto securities = data::repo::list_securities(*repo);
  ASSERT_TRUE(accounts && securities);
  window::AccountsById by_account;
  for (const core::Account& a : *accounts) by_account.emplace(a.id.str(), &a);
  window::SecuritiesById by_security;
  for (const core::Security& s : *securities) by_security.emplace(s.id.str(), &s);
  std::map<std::string, state::TransactionRow> shown;
  for (const core::Transaction& t : page->rows)
    shown.emplace(t.id.str(), window::build_transaction_row(t, by_account, by_security, core::FxRates{},
                                                            core::Currency::USD));

  const auto source = agent_source(core::Currency::USD);
  auto listed = agent::tools::list_transactions_body(source.pool, {});
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->transactions.size(), ledger().size());
  ASSERT_EQ(shown.size(), ledger().size());
  for (const Row& r : ledger()) {
    SCOPED_TRACE(r.id);
    const state::TransactionRow& row = shown.at(r.id);
    EXPECT_EQ(row.quantity_text, r.window_quantity);
    EXPECT_EQ(row.price_text, r.window_price);
    EXPECT_EQ(row.amount_text, r.window_amount);
    const auto agent = std::find_if(listed->transactions.begin(), listed->transactions.end(),
                                    [&](const auto& t) { return t.id == r.id; });
    ASSERT_NE(agent, listed->transactions.end());
    EXPECT_EQ(agent->quantity, r.agent_quantity);
    EXPECT_EQ(agent->price, r.agent_price);
    EXPECT_EQ(agent->amount, r.agent_amount);
    // No figure in one door is no figure in the other.
    EXPECT_EQ(row.quantity_text == kNone, !agent->quantity.has_value());
    EXPECT_EQ(row.price_text == kNone, !agent->price.has_value());
    EXPECT_EQ(row.amount_text == kNone, !agent->amount.has_value());
  }
}

}  // namespace
}  // namespace vek::app::services::snapshot
