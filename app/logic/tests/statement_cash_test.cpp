// A statement's cash rows reach the portfolio's cash: an account whose cash no balance
// states takes it from its deposits, withdrawals and trades, over the real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/logic/services/workers/cash_history.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/reader.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::main::snapshot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Currency;
using core::dec;
using std::chrono::December;
using std::chrono::July;

// A €20,000 deposit, a buy of 10 MSFT for €4,000 (no quote) and a €500 withdrawal.
const fs::path kMemoCashRows = fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" /
                               "data" / "import" / "csv" / "memo-cash-rows.csv";

struct StatementCash : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  SparklineCache cache;
  std::string account;  // the account the statement made

  void SetUp() override {
    StoreFixture::SetUp();
    exec("DELETE FROM accounts");
    std::ifstream in(kMemoCashRows, std::ios::binary);
    ASSERT_TRUE(in) << kMemoCashRows;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    data::import_csv::ReaderOptions options;
    options.default_currency = Currency::EUR;
    auto parsed = std::make_shared<const core::ParsedStatement>(
        data::import_csv::parse_statement(options, text, "memo-cash-rows.csv", std::string(64, '0')));
    ASSERT_EQ(parsed->rows.size(), 3u);
    auto plan = data::import_commit::prepare_plan(parsed, *repo, nullptr, false);
    ASSERT_TRUE(plan.ok()) << plan.error().fmt();
    auto done = data::import_commit::commit_import(*repo, *plan, {}, nullptr);
    ASSERT_TRUE(done.ok()) << done.error().fmt();
    const auto ids = lines("SELECT id FROM accounts");
    ASSERT_EQ(ids.size(), 1u);
    account = ids[0];
  }

  state::PortfolioSnapshot build() {
    const BuildEnvironment env{2026y / December / 30d,
                               data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
    auto s = build_portfolio_snapshot(*repo, cache, "SPY", Currency::EUR, env);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    return s.ok() ? std::move(*s) : state::PortfolioSnapshot{};
  }

  static core::Decimal cash_of(const state::PortfolioSnapshot& s, const std::string& id) {
    auto it = std::find_if(s.accounts.begin(), s.accounts.end(),
                           [&](const state::AccountSummary& a) { return a.account_id == id; });
    return it == s.accounts.end() ? core::Decimal(-1) : it->cash;
  }
};

TEST_F(StatementCash, AnImportedStatementsCashReachesCashHoldingsAndTheTotal) {
  const state::PortfolioSnapshot s = build();
  // 20,000 in, 4,000 spent on the buy, 500 out.
  EXPECT_EQ(cash_of(s, account), dec("15500"));
  EXPECT_EQ(s.totals.cash, dec("15500"));
  EXPECT_EQ(s.texts.cash, "€15,500.00");
  // The buy has no price yet: it adds no value and is counted as unpriced.
  EXPECT_EQ(s.totals.value, dec("15500"));
  EXPECT_EQ(s.totals.unpriced_positions, 1u);
  EXPECT_TRUE(std::any_of(s.allocation.begin(), s.allocation.end(), [&](const state::AllocationInput& a) {
    return a.id == "__account_cash__" + account;
  })) << "the cash joins the allocation";
  // The stored account is left as it was: its cash is read from the rows, not written.
  EXPECT_EQ(lines("SELECT cash_balance FROM accounts"), std::vector<std::string>{"0"});
  ASSERT_EQ(s.account_records.size(), 1u);
  EXPECT_TRUE(s.account_records[0].cash_balance.is_zero());
}

TEST_F(StatementCash, AStatedBalanceIsTheCashAndIsNotCountedTwice) {
  exec("UPDATE accounts SET cash_balance = '1234.50'");
  const state::PortfolioSnapshot s = build();
  EXPECT_EQ(cash_of(s, account), dec("1234.50"));
  EXPECT_EQ(s.totals.cash, dec("1234.50"));
  EXPECT_EQ(s.totals.value, dec("1234.50"));
}

TEST_F(StatementCash, ATransferBetweenTwoAccountsMovesCashAndLeavesTheTotal) {
  const core::Decimal before = build().totals.value;
  exec(
      "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, cash_balance, "
      "cash_currency, source, display_name, color, tracking, account_number) "
      "SELECT 'second', institution, account_type, 'Second', linked_via, created_at, '0', cash_currency, "
      "source, 'Second', color, tracking, NULL FROM accounts WHERE id = ?",
      {account});
  // The same €3,000 leaves the first account and arrives in the second, booked as the
  // statement booked its withdrawal and its deposit.
  const char* copy =
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) SELECT ?, ?, security_id, kind, quantity, price, ?, '2026-07-04', source FROM transactions "
      "WHERE json_extract(amount, '$.amount') + 0 = ?";
  exec(copy, {"move-out", account, "{\"amount\":\"3000\",\"currency\":\"EUR\"}", 500});
  exec(copy, {"move-in", "second", "{\"amount\":\"-3000\",\"currency\":\"EUR\"}", -20000});
  EXPECT_EQ(lines("SELECT account_id FROM transactions WHERE id LIKE 'move-%' ORDER BY id"),
            (std::vector<std::string>{"second", account}));
  const state::PortfolioSnapshot s = build();
  EXPECT_EQ(cash_of(s, account), dec("12500"));
  EXPECT_EQ(cash_of(s, "second"), dec("3000"));
  EXPECT_EQ(s.totals.cash, dec("15500"));
  EXPECT_EQ(s.totals.value, before);
}

// Which accounts take their cash from their rows, over one small ledger: €1,000 in, a
// €300 buy, a €20 dividend, a €5 fee.
TEST(LedgerCash, OnlyAnAccountWhoseCashNoBalanceStatesTakesItFromItsRows) {
  using core::TransactionKind;
  core::valuation::SecurityMap securities;
  core::Security cash;
  cash.id = core::SecurityId("CASH");
  cash.name = "Cash";
  cash.security_type = core::SecurityType::Cash;
  cash.currency = Currency::EUR;
  securities.insert_or_assign(cash.id, cash);
  auto row = [](TransactionKind kind, const char* security, const char* amount, Currency currency) {
    core::Transaction t;
    t.account_id = core::AccountId("a");
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = kind == TransactionKind::Buy ? dec("3") : core::Decimal();
    t.amount = {dec(amount), currency};
    t.trade_date = 2026y / July / 1d;
    return t;
  };
  const std::vector<core::Transaction> ledger = {
      row(TransactionKind::Transfer, "CASH", "-1000", Currency::EUR),
      row(TransactionKind::Buy, "MSFT", "300", Currency::EUR),
      row(TransactionKind::Dividend, "MSFT", "-20", Currency::EUR),
      row(TransactionKind::Fee, "", "5", Currency::EUR),
  };
  struct Case {
    const char* what;
    std::function<void(core::Account&, std::vector<core::Transaction>&, std::vector<core::Holding>&)> change;
    const char* cash;
  };
  const std::vector<Case> cases = {
      {"a statement's account", [](auto&, auto&, auto&) {}, "715"},
      {"a stated balance is kept", [](auto& a, auto&, auto&) { a.cash_balance = dec("50"); }, "50"},
      {"a brokerage's account keeps its own",
       [](auto& a, auto&, auto&) { a.linked_via = core::LinkSource::SnapTrade; }, "0"},
      {"a snapshot account", [](auto& a, auto&, auto&) { a.tracking = core::Tracking::Snapshot; }, "0"},
      {"a cash-like holding holds the cash",
       [](auto&, auto&, auto& h) {
         core::Holding held;
         held.account_id = core::AccountId("a");
         held.security_id = core::SecurityId("CASH");
         held.quantity = dec("1");
         held.cost_basis = {dec("900"), Currency::EUR};
         h.push_back(held);
       },
       "0"},
      {"no deposit or withdrawal: the trades are funded elsewhere",
       [](auto&, auto& t, auto&) { t.erase(t.begin()); }, "0"},
      {"more spent than came in", [](auto&, auto& t, auto&) { t[1].amount.amount = dec("2000"); }, "0"},
      {"a row in another currency is not this cash",
       [](auto&, auto& t, auto&) { t[1].amount.currency = Currency::USD; }, "1015"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::Account account;
    account.id = core::AccountId("a");
    account.cash_currency = Currency::EUR;
    core::Account other;
    other.id = core::AccountId("b");
    other.cash_balance = dec("7");
    std::vector<core::Transaction> rows = ledger;
    std::vector<core::Holding> holdings;
    c.change(account, rows, holdings);
    const std::vector<core::Account> accounts = {account, other};
    const auto out = with_ledger_cash(accounts, holdings, rows, securities);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].cash_balance, dec(c.cash));
    EXPECT_EQ(out[1], other) << "an account without rows is as stored";
  }
}

}  // namespace
}  // namespace vek::app::main::snapshot
