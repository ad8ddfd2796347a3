// A statement's cash rows reach the portfolio's cash: an account whose cash no balance
// states takes it from its deposits, withdrawals and trades, over the real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/tools/holdings.h"
#include "agent/tools/portfolio.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/performance/flows.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/reader.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"
#include "test_data_dir.h"

namespace vek::app::services::snapshot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::Currency;
using core::dec;
using std::chrono::December;

// A €20,000 deposit, a buy of 10 MSFT for €4,000 (no quote) and a €500 withdrawal.
const fs::path kMemoCashRows = fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" /
                               "data" / "import" / "csv" / "memo-cash-rows.csv";

struct StatementCash : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  data::history::SparklineCache cache;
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

// The agent reads the same database on its own pool: the account's cash, the summary's and
// the account's share of the allocation are the window's €15,500, not the stored zero.
TEST_F(StatementCash, TheAgentsCashIsTheWindows) {
  const state::PortfolioSnapshot s = build();
  ASSERT_EQ(cash_of(s, account), dec("15500"));
  // The agent takes the base currency from the settings, as the window does.
  std::ofstream(config.path() / "user.toml") << "[general]\nbase_currency = \"EUR\"\n";
  auto pool = agent::bridge::open_read_only_pool(dir.file("vek.db"));
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  const agent::tools::PortfolioSource source{*pool, config.path(), [] { return core::now_utc(); }, {}};
  agent::tools::GetPortfolioParams params;
  params.include = std::vector<std::string>{"summary", "accounts"};
  params.allocation = std::vector<std::string>{"account"};
  auto got = agent::tools::get_portfolio_body(source, params);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->summary);
  EXPECT_EQ(got->summary->cash, s.totals.cash);
  EXPECT_EQ(got->summary->total_value, s.totals.value);
  ASSERT_TRUE(got->accounts);
  ASSERT_EQ(got->accounts->size(), 1u);
  EXPECT_EQ(got->accounts->front().cash_balance, dec("15500"));
  EXPECT_EQ(got->accounts->front().cash_currency, "EUR");
  ASSERT_EQ(got->allocation.size(), 1u);
  ASSERT_EQ(got->allocation[0].slices.size(), 1u);
  EXPECT_EQ(got->allocation[0].slices.front().value, dec("15500"));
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

// A history export of two accounts and no cash rows of their own but a transfer in: account
// …678 sold 10 VOO for $1,370.12 and earned $0.55 of interest with no deposit recorded, and
// …234 took in $101,000 and spent $100,975.73 on SCHB. Each account's proceeds and income
// are its cash, and the window's total, the agent's and the performance figures agree.
struct StatementCashHistory : data::store_testing::StoreFixture {
  data::testing::TempDir config;

  // Reads one of the import tests' statements and commits it, as the import review does.
  void import_statement(const std::string& name) {
    const fs::path file = fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" /
                          "data" / "import" / "csv" / name;
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto parsed = std::make_shared<const core::ParsedStatement>(
        data::import_csv::parse_statement({}, text, name, std::string(64, '0')));
    auto plan = data::import_commit::prepare_plan(parsed, *repo, nullptr, false);
    ASSERT_TRUE(plan.ok()) << plan.error().fmt();
    auto done = data::import_commit::commit_import(*repo, *plan, {}, nullptr);
    ASSERT_TRUE(done.ok()) << done.error().fmt();
  }
  // The window's snapshot in `base` on 30 December 2026, this fixture's day.
  auto snapshot_on_30_december(Currency base) {
    data::history::SparklineCache cache;
    const BuildEnvironment env{2026y / December / 30d,
                               data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
    return build_portfolio_snapshot(*repo, cache, "SPY", base, env);
  }
};

TEST_F(StatementCashHistory, ASaleAndInterestWithoutADepositAreCashTheWindowTheAgentAndThePerformanceCount) {
  ASSERT_NO_FATAL_FAILURE(import_statement("schwab-history-two-accounts.csv"));

  auto s = snapshot_on_30_december(Currency::USD);
  ASSERT_TRUE(s.ok()) << s.error().message;
  std::map<std::string, core::Decimal> cash;
  for (const state::AccountSummary& a : s->accounts) cash[a.display_name] = a.cash;
  std::vector<std::string> names;
  for (const auto& [name, amount] : cash) names.push_back(name + " " + amount.to_string());
  EXPECT_EQ(names, (std::vector<std::string>{"Schwab 234 24.27", "Schwab 678 1370.67"}));
  EXPECT_EQ(s->totals.cash, dec("1394.94"));
  EXPECT_EQ(s->texts.cash, "$1,394.94");
  // Nothing is priced offline: the value is the cash.
  EXPECT_EQ(s->totals.value, dec("1394.94"));

  // The agent's summary reads the same database on its own pool.
  auto pool = agent::bridge::open_read_only_pool(dir.file("vek.db"));
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  const agent::tools::PortfolioSource source{*pool, config.path(), [] { return core::now_utc(); }, {}};
  agent::tools::GetPortfolioParams params;
  params.include = std::vector<std::string>{"summary", "accounts"};
  auto got = agent::tools::get_portfolio_body(source, params);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->summary);
  EXPECT_EQ(got->summary->cash, s->totals.cash);
  EXPECT_EQ(got->summary->total_value, s->totals.value);

  // The money put in, as the performance figures count it: the transfer in, and no part of
  // the buy (the transfer paid it); the sale's proceeds and the interest are not taken out.
  const std::vector<state::TransactionRow> rows(s->transaction_rows.begin(), s->transaction_rows.end());
  ASSERT_EQ(rows.size(), 4u) << "the promotional award is not read";
  const auto flows =
      performance::window_flows(performance::flow_rows(rows, *s->outside_money, core::Currency::USD), {},
                                true, true, Currency::USD, 0, 4e9, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(flows.net_contributions, dec("101000"));
}

// An activity statement of a euro account that also holds US dollars: €1,234.56 and
// $8,488.91 of cash as the period ends. Both are kept, each in its own currency, and the
// window and the agent count both at the day's rate.
TEST_F(StatementCashHistory, CashInTwoCurrenciesIsKeptToTheCentInEach) {
  ASSERT_NO_FATAL_FAILURE(import_statement("ibkr-activity-two-currencies.csv"));

  EXPECT_EQ(lines("SELECT id, cash_balance, cash_currency FROM accounts"),
            std::vector<std::string>{"U7654321|1234.56|EUR"});
  EXPECT_EQ(
      lines("SELECT h.quantity, json_extract(h.cost_basis, '$.amount'), "
            "json_extract(h.cost_basis, '$.currency'), s.security_type, s.currency, substr(h.as_of, 1, 10) "
            "FROM holdings h JOIN securities s ON s.id = h.security_id WHERE s.security_type = 'cash'"),
      std::vector<std::string>{"8488.91|8488.91|USD|cash|USD|2024-06-28"});

  // One euro buys $1.25 on the day: the dollars are €6,791.128.
  exec(
      "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
      "('EUR', '2026-12-29', '1.25', '2026-12-29T00:00:00Z')");
  auto s = snapshot_on_30_december(Currency::EUR);
  ASSERT_TRUE(s.ok()) << s.error().message;
  ASSERT_EQ(s->accounts.size(), 1u);
  EXPECT_EQ(s->accounts[0].cash, dec("8025.688"));
  EXPECT_EQ(s->totals.cash, dec("8025.688"));
  EXPECT_EQ(s->texts.cash, "€8,025.69");

  std::ofstream(config.path() / "user.toml") << "[general]\nbase_currency = \"EUR\"\n";
  auto pool = agent::bridge::open_read_only_pool(dir.file("vek.db"));
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  const agent::tools::PortfolioSource source{*pool, config.path(), [] { return core::now_utc(); }, {}};
  agent::tools::GetPortfolioParams params;
  params.include = std::vector<std::string>{"summary"};
  auto got = agent::tools::get_portfolio_body(source, params);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->summary);
  // To the cent the window shows.
  EXPECT_EQ(got->summary->cash, dec("8025.69"));
}

// The same statement's 5 AAPL cost $501 and no transactions give their trade date: in euros
// they cost what $501 was on the statement's date (€417.50 at $1.20), not at today's $1.25
// (€400.80). The window's cost and note and the agent's cost and its rate's word agree.
TEST_F(StatementCashHistory, AStatementsCostIsAtItsDatesRateWhereNoTradeDateIsKnown) {
  ASSERT_NO_FATAL_FAILURE(import_statement("ibkr-activity-two-currencies.csv"));
  exec(
      "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
      "('EUR', '2024-06-28', '1.20', '2024-06-28T00:00:00Z'), "
      "('EUR', '2026-12-29', '1.25', '2026-12-29T00:00:00Z')");
  auto s = snapshot_on_30_december(Currency::EUR);
  ASSERT_TRUE(s.ok()) << s.error().message;
  const auto aapl = std::find_if(s->positions.begin(), s->positions.end(),
                                 [](const state::PositionRow& p) { return p.security_id == "AAPL"; });
  ASSERT_NE(aapl, s->positions.end());
  EXPECT_EQ(aapl->cost_text, "€417.50");
  EXPECT_EQ(aapl->cost_rate, core::CostRate::AsOf);
  const auto rows = window::holding_rows(s->positions);
  const auto row =
      std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.security_id == "AAPL"; });
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(row->basis_note, state::kCostAtAsOfRate);

  std::ofstream(config.path() / "user.toml") << "[general]\nbase_currency = \"EUR\"\n";
  auto pool = agent::bridge::open_read_only_pool(dir.file("vek.db"));
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  const agent::tools::PortfolioSource source{*pool, config.path(), [] { return core::now_utc(); }, {}};
  auto got = agent::tools::list_holdings_body(source, {});
  ASSERT_TRUE(got) << got.error().message;
  const auto held = std::find_if(got->holdings.begin(), got->holdings.end(),
                                 [](const auto& h) { return h.security_id == "AAPL"; });
  ASSERT_NE(held, got->holdings.end());
  EXPECT_EQ(held->cost_basis_base, dec("417.50"));
  ASSERT_TRUE(held->cost_basis_base_rate);
  EXPECT_EQ(held->cost_basis_base_rate->text, "as_of");
}

}  // namespace
}  // namespace vek::app::services::snapshot
