#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/services/workers/perf.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/state/notes_reads.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::services::snapshot {
namespace {

using namespace std::chrono_literals;
using core::Currency;
using std::chrono::days;
using std::chrono::January;
using std::chrono::June;
using std::chrono::sys_days;

const core::Date kToday = 2025y / June / 30d;

struct SnapshotRebuild : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  data::history::SparklineCache cache;

  BuildEnvironment environment() {
    return {kToday, data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  }
  state::PortfolioSnapshot build(const char* benchmark = "SPY") {
    auto s = build_portfolio_snapshot(*repo, cache, benchmark, Currency::USD, environment());
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    return s.ok() ? std::move(*s) : state::PortfolioSnapshot{};
  }
  void security(const char* id, const char* type, const char* currency, const char* name,
                std::optional<const char*> region = std::nullopt) {
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency, region) VALUES (?, ?, ?, ?, ?, "
        "?)",
        {id, id, name, type, currency, region ? data::sql::Value(*region) : data::sql::Value()});
  }
  void holding(const char* security, const char* quantity, const char* cost, const char* currency) {
    exec(
        "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES "
        "(?, 'acc', ?, ?, ?, '2025-06-01T00:00:00+00:00')",
        {std::string("acc-") + security, security, quantity,
         std::string("{\"amount\":\"") + cost + "\",\"currency\":\"" + currency + "\"}"});
  }
  void quote(const char* security, const char* last, const char* change, const char* previous) {
    exec(
        "INSERT INTO quotes_live (security_id, ts, last, day_change, source, previous_close) VALUES "
        "(?, '2025-06-30T20:00:00+00:00', ?, ?, 'yahoo', ?)",
        {security, last, change, previous});
  }
  void dividend(const char* id, const char* date, const char* amount, const char* currency) {
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) "
        "VALUES (?, 'acc', 'VTI', 'dividend', '0', '{\"amount\":\"0\",\"currency\":\"USD\"}', ?, ?, "
        "'manual')",
        {id, std::string("{\"amount\":\"") + amount + "\",\"currency\":\"" + currency + "\"}", date});
  }
};

TEST_F(SnapshotRebuild, AnEmptyDatabaseGivesAnEmptyPicture) {
  exec("DELETE FROM accounts");
  exec("DELETE FROM securities");
  const uint64_t runs = perf::stage(perf::PerfStage::PortfolioSnapshotRebuild).count();
  auto rebuilt = rebuild_portfolio_snapshot(*repo, cache, " spy ", Currency::USD, environment());
  ASSERT_TRUE(rebuilt.ok());
  EXPECT_EQ(perf::stage(perf::PerfStage::PortfolioSnapshotRebuild).count(), runs + 1);
  const state::PortfolioSnapshot& s = *rebuilt;
  EXPECT_EQ(s.benchmark_symbol, " spy ");
  EXPECT_TRUE(s.positions.empty());
  EXPECT_TRUE(s.accounts.empty());
  EXPECT_TRUE(s.allocation.empty());
  EXPECT_TRUE(s.transaction_rows.empty());
  EXPECT_EQ(s.texts.cost, "—");
  EXPECT_EQ(s.texts.unrealized_gain, "—");
  EXPECT_EQ(s.texts.gain_pct, "—");
  ASSERT_TRUE(s.series.contains("total"));
  ASSERT_TRUE(s.series.contains("__investment__"));
  EXPECT_TRUE(s.series.at("total").empty());
  EXPECT_TRUE(s.series.at("__investment__").empty());
  EXPECT_EQ(s.currencies_in_use, std::vector<Currency>{Currency::USD});
}

// The window keeps the later of two notes reads (notes_reads.h): a snapshot's counts as
// read when its build began.
TEST_F(SnapshotRebuild, ItsNotesAreStampedBetweenTheReadsBeforeAndAfterIt) {
  const uint64_t before = state::stamp_notes_read();
  const state::PortfolioSnapshot s = build();
  EXPECT_GT(s.notes_read_at, before);
  EXPECT_LT(s.notes_read_at, state::stamp_notes_read());
}

TEST_F(SnapshotRebuild, ASmallPortfolioIsValuedAndPlaced) {
  add_account("acc");
  exec("UPDATE accounts SET cash_balance = '100', display_name = 'Main' WHERE id = 'acc'");
  security("VTI", "etf", "USD", "Total Market");
  security("SAP", "stock", "EUR", "SAP SE", "Germany");
  security("SPAXX", "mutual_fund", "USD", "Government Money Market");
  exec(
      "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
      "('EUR', '2025-01-01', '1.1', '2025-01-01T00:00:00+00:00')");
  holding("VTI", "10", "1500", "USD");
  holding("SAP", "2", "200", "EUR");
  holding("SPAXX", "50", "50", "USD");
  quote("VTI", "200", "2", "198");
  quote("SAP", "120", "-1", "121");
  dividend("d-in", "2024-06-30", "4", "USD");     // exactly 365 days back: counted
  dividend("d-out", "2024-06-29", "8", "USD");    // 366 days back: not
  dividend("d-jpy", "2025-03-01", "500", "JPY");  // no rate: left out and listed
  data::testing::write_bytes(config / "classifications.toml",
                             "[[map]]\nmatch = { ticker = \"VTI\" }\ncustom = \"Core Holdings\"\n"
                             "[[map]]\nmatch = { security_kind = \"stock\" }\n"
                             "region_weights = [{ region = \"Japan\", weight = 0 }]\n");

  const state::PortfolioSnapshot s = build();
  // 100 cash + 10 × 200 + 2 × 120 EUR at 1.1 + 50 in the money-market fund.
  EXPECT_EQ(s.totals.value, core::Decimal(2414));
  EXPECT_EQ(s.totals.cash, core::Decimal(150));
  EXPECT_EQ(s.totals.cost_basis, core::Decimal(1720));
  EXPECT_EQ(s.totals.unrealized_gain, core::Decimal(544));
  EXPECT_EQ(s.totals.day_change, core::Decimal::parse("17.8").value());
  EXPECT_EQ(s.texts.total_value, "$2,414.00");
  EXPECT_EQ(s.texts.cash, "$150.00");
  EXPECT_EQ(s.texts.cost, "$1,720.00");
  EXPECT_EQ(s.texts.day_change, "+$17.80 (+0.74%)");
  EXPECT_EQ(s.texts.unrealized_gain, "+$544.00 (+31.63%)");
  EXPECT_EQ(s.texts.gain_pct, "+31.63%");

  ASSERT_EQ(s.positions.size(), 2u);  // the money-market fund is cash, not a row
  const state::PositionRow& vti = s.positions[0];
  EXPECT_EQ(vti.symbol, "VTI");
  EXPECT_EQ(vti.account_name, "Main");
  EXPECT_EQ(vti.value_text, "$2,000.00");
  EXPECT_EQ(vti.gain_text, "+$500.00");
  EXPECT_EQ(vti.gain_pct_text, "+33.33%");
  EXPECT_EQ(vti.day_change_pct_text, "+1.01%");
  EXPECT_EQ(vti.weight_text, "82.9%");
  const state::PositionRow& sap = s.positions[1];
  EXPECT_EQ(sap.price_currency, Currency::EUR);
  EXPECT_EQ(sap.local_value_text, "€240.00");
  EXPECT_EQ(sap.value_text, "$264.00");
  EXPECT_EQ(sap.day_change_text, "-$2.20");
  EXPECT_EQ(sap.weight_text, "10.9%");
  ASSERT_EQ(s.accounts.size(), 1u);
  EXPECT_EQ(s.accounts[0].cash_text, "$150.00");

  EXPECT_EQ(s.realized.annual_income, core::Decimal(4));
  // The figure names its window: the 365 days to today, whatever the last dividend's date.
  EXPECT_EQ(s.realized.annual_income_window,
            "Dividends dated Jun 30, 2024 to Jun 30, 2025, each at its day's rate");
  EXPECT_EQ(s.realized.income_excluded_ids, std::vector<std::string>{"d-jpy"});
  EXPECT_EQ(s.realized.total_gain_text, "+$544.00");

  // Allocation: the rule's group for VTI, the zero-weight rule falls through for SAP to its
  // own region, the fund is cash, and the account's cash balance comes last.
  ASSERT_EQ(s.allocation.size(), 4u);
  EXPECT_EQ(s.allocation[0].custom_group, (state::CustomGroupRef{"core_holdings", "Core Holdings"}));
  ASSERT_TRUE(s.allocation[0].region_weights);
  EXPECT_EQ(*s.allocation[0].region_weights,
            (std::vector<core::RegionWeight>{{"United States", core::Decimal::parse("1.0").value()}}));
  EXPECT_EQ(*s.allocation[1].region_weights,
            (std::vector<core::RegionWeight>{{"Germany", core::Decimal(1)}}));
  EXPECT_EQ(s.allocation[1].value, core::Decimal(264));
  EXPECT_EQ(s.allocation[2].asset_class_code, 0);
  EXPECT_EQ(s.allocation[3].id, "__account_cash__acc");
  EXPECT_EQ(s.allocation[3].value, core::Decimal(100));

  EXPECT_EQ(s.currencies_in_use, (std::vector<Currency>{Currency::USD, Currency::EUR}));
  EXPECT_EQ(s.quote_rows.at("SAP").change_text, "-€1.00");
  // The day change as a fraction of the previous close: -1 / 121.
  EXPECT_EQ(s.quote_rows.at("SAP").day_change_fraction, core::Decimal(-1).checked_div(core::Decimal(121)));
  EXPECT_EQ(s.transaction_rows.size(), 3u);
  EXPECT_EQ(s.transaction_rows[0].id, "d-jpy");
}

// XAES splits 2:1 on the quote's day and the stored previous close is the one before it:
// the day's move is a dime, not half the position.
TEST_F(SnapshotRebuild, ASplitOnTheLastDayIsNoLossInTheDayChangeOrTheMovers) {
  add_account("acc");
  security("VTI", "etf", "USD", "Total Market");
  security("XAES", "stock", "USD", "Split Co");
  holding("VTI", "10", "1500", "USD");
  holding("XAES", "100", "3000", "USD");
  quote("VTI", "200", "2", "198");
  quote("XAES", "34.24", "-34.44", "68.68");
  exec(
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) VALUES ('split', 'acc', 'XAES', 'split', '2', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
      "'{\"amount\":\"0\",\"currency\":\"USD\"}', '2025-06-30', 'yahoo-splits')");

  const state::PortfolioSnapshot s = build();
  // 10 × 2 and 100 × (34.24 − 68.68 / 2).
  EXPECT_EQ(s.totals.day_change, core::Decimal(10));
  EXPECT_EQ(s.texts.day_change, "+$10.00 (+0.18%)");
  const auto xaes = std::find_if(s.positions.begin(), s.positions.end(),
                                 [](const state::PositionRow& p) { return p.symbol == "XAES"; });
  ASSERT_NE(xaes, s.positions.end());
  EXPECT_EQ(xaes->day_change_text, "-$10.00");
  EXPECT_EQ(xaes->day_change_pct_text, "-0.29%");
  EXPECT_EQ(s.quote_rows.at("XAES").change_text, "-$0.10");
  EXPECT_EQ(s.quote_rows.at("XAES").change_pct_text, "-0.29%");
  // The movers card ranks VTI's +1.01 % above XAES's −0.29 %.
  const std::vector<overview_grid::HoldingsWidgetRow> movers =
      overview_grid::ranked_holdings(s.positions, "movers");
  ASSERT_EQ(movers.size(), 2u);
  EXPECT_EQ(movers[0].symbol, "VTI");
  EXPECT_EQ(movers[1].symbol, "XAES");
  ASSERT_TRUE(movers[1].day_change);
  EXPECT_NEAR(*movers[1].day_change, -0.29, 0.01);
}

// An account kept by hand whose money sits partly in a money-market fund: the window counts
// the cash its rows leave, the fund's part in the fund and the rest beside it, not the fund
// alone.
TEST_F(SnapshotRebuild, AMoneyMarketFundHoldsAPartOfTheCashTheRowsLeave) {
  add_account("acc");
  security("VTI", "etf", "USD", "Total Market");
  security("SPAXX", "mutual_fund", "USD", "Government Money Market");
  auto row = [&](const char* id, const char* security, const char* kind, const char* quantity,
                 const char* amount) {
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) VALUES (?, 'acc', ?, ?, ?, '{\"amount\":\"0\",\"currency\":\"USD\"}', ?, "
        "'2025-06-02', 'manual')",
        {id, security, kind, quantity, std::string("{\"amount\":\"") + amount + "\",\"currency\":\"USD\"}"});
  };
  row("in", "VTI", "transfer", "0", "-1000");
  row("vti", "VTI", "buy", "3", "300");
  row("fund", "SPAXX", "buy", "400", "400");
  holding("VTI", "3", "300", "USD");
  holding("SPAXX", "400", "400", "USD");
  quote("VTI", "100", "0", "100");

  const state::PortfolioSnapshot s = build();
  // 1,000 in, 300 of it in VTI; of the 700 left, 400 in the fund and 300 beside it.
  EXPECT_EQ(s.totals.value, core::Decimal(1000));
  EXPECT_EQ(s.totals.cash, core::Decimal(700));
  EXPECT_EQ(s.texts.total_value, "$1,000.00");
  EXPECT_EQ(s.texts.cash, "$700.00");
  ASSERT_EQ(s.accounts.size(), 1u);
  EXPECT_EQ(s.accounts[0].value_text, "$1,000.00");
  EXPECT_EQ(s.accounts[0].cash_text, "$700.00");
  EXPECT_TRUE(s.outside_money->rows.empty()) << "the deposit paid for both";
}

// One row a script or a sync client wrote by hand (a plain number where the stored form is
// JSON) fails its whole read. The build fails with it, naming the read and the row in a plain
// sentence, with the decoder's own words kept apart for the log, where an empty input gave a
// total of cash alone and no income as if they were right.
TEST_F(SnapshotRebuild, AMalformedRowFailsTheBuildNamingTheReadAndTheRow) {
  struct Case {
    const char* name;
    const char* insert;
    std::string message;
    std::string in_detail;
  };
  const Case cases[] = {
      {"a holding's plain cost",
       "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES "
       "('h-bad', 'acc', 'BND', '5', '123.45', '2025-06-01T00:00:00+00:00')",
       "The holdings could not be read: the holding of account acc, security BND holds a value Vek cannot "
       "read.",
       "\"123.45\""},
      {"a transaction's plain quantity",
       "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
       "source) VALUES ('t-bad', 'acc', 'VTI', 'buy', 'x', '1', '1', '2025-06-02', 'manual')",
       "The transactions could not be read: the transaction t-bad of account acc holds a value Vek cannot "
       "read.",
       "\"x\""},
      {"a quote's plain last price", "UPDATE quotes_live SET last = 'n/a' WHERE security_id = 'VTI'",
       "The quotes could not be read: a stored value is in a form Vek cannot read.", "\"n/a\""},
  };
  add_account("acc");
  security("VTI", "etf", "USD", "Total Market");
  security("BND", "bond", "USD", "Bonds");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM transactions");
    exec("DELETE FROM holdings");
    exec("DELETE FROM quotes_live");
    holding("VTI", "10", "1500", "USD");
    quote("VTI", "200", "2", "198");
    dividend("d-1", "2025-06-01", "4", "USD");
    ASSERT_TRUE(build_portfolio_snapshot(*repo, cache, "SPY", Currency::USD, environment()).ok());

    exec(c.insert);
    auto built = build_portfolio_snapshot(*repo, cache, "SPY", Currency::USD, environment());
    ASSERT_FALSE(built.ok()) << "the build gave a picture without the row's read";
    EXPECT_EQ(built.error().message, c.message);
    EXPECT_NE(built.error().detail.find(c.in_detail), std::string::npos) << built.error().detail;
    EXPECT_NE(built.error().logged().find(built.error().detail), std::string::npos);
  }
}

// The rows are the largest part of a snapshot: a rebuild over the same ledger hands out the
// very list it kept, and one over a changed ledger a new list whose unchanged rows read as
// before.
TEST_F(SnapshotRebuild, TheTransactionRowsAreOneListKeptAndHandedOut) {
  add_account("acc");
  security("VTI", "etf", "USD", "Total Market");
  dividend("d-1", "2025-03-01", "4", "USD");
  dividend("d-2", "2025-04-01", "5", "USD");
  const state::PortfolioSnapshot first = build();
  ASSERT_EQ(first.transaction_rows.size(), 2u);

  quote("VTI", "200", "2", "198");  // a commit that leaves the ledger alone
  const state::PortfolioSnapshot again = build();
  EXPECT_TRUE(again.transaction_rows.shares(first.transaction_rows));

  dividend("d-3", "2025-05-01", "6", "USD");
  const state::PortfolioSnapshot grown = build();
  ASSERT_EQ(grown.transaction_rows.size(), 3u);
  EXPECT_FALSE(grown.transaction_rows.shares(first.transaction_rows));
  EXPECT_EQ(grown.transaction_rows[0].id, "d-3");
  EXPECT_EQ(grown.transaction_rows[1], first.transaction_rows[0]);
  EXPECT_EQ(grown.transaction_rows[2], first.transaction_rows[1]);
  EXPECT_TRUE(build().transaction_rows.shares(grown.transaction_rows));

  // A change to a security that no row shows makes the rows again, equal: the same list.
  exec("UPDATE securities SET region = 'US' WHERE id = 'VTI'");
  EXPECT_TRUE(build().transaction_rows.shares(grown.transaction_rows));
  // One the rows show is a new list.
  exec("UPDATE securities SET name = 'Whole Market', ticker = 'VTX' WHERE id = 'VTI'");
  const state::PortfolioSnapshot renamed_security = build();
  EXPECT_FALSE(renamed_security.transaction_rows.shares(grown.transaction_rows));
  // A row shows its account by name only: the cash each dividend moved kept the rows, and a
  // new name is read on every row.
  exec("UPDATE accounts SET nickname = 'Renamed' WHERE id = 'acc'");
  const state::PortfolioSnapshot renamed = build();
  EXPECT_FALSE(renamed.transaction_rows.shares(renamed_security.transaction_rows));
  for (size_t i = 0; i < renamed.transaction_rows.size(); ++i)
    EXPECT_EQ(renamed.transaction_rows[i].account_label, "Renamed") << i;
}

// A 2:1 split the ledger records thirty bars before the newest: the sparkline, like the
// security page's chart, is in today's shares, and the snapshot carries the ledger's splits
// that the window's price series are read across.
TEST_F(SnapshotRebuild, ASparklineReadsAcrossTheLedgersSplits) {
  add_account("acc");
  security("XAES", "stock", "USD", "Split Co");
  security("VTI", "etf", "USD", "Total Market");
  for (int i = 0; i < 150; ++i) {
    const auto ts = sys_days(2025y / January / 1d) + days(i);
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
        "VALUES ('XAES', ?, '1', '1', '1', ?, 0, 'yahoo'), ('VTI', ?, '1', '1', '1', ?, 0, 'yahoo')",
        {core::format_rfc3339_offset(core::Instant(ts)), i < 120 ? "200" : "101",
         core::format_rfc3339_offset(core::Instant(ts)), i < 120 ? "200" : "101"});
  }
  const core::Date split_day{sys_days(2025y / January / 1d) + days(120)};
  exec(
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) VALUES ('split', 'acc', 'XAES', 'split', '2', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
      "'{\"amount\":\"0\",\"currency\":\"USD\"}', ?, 'yahoo-splits')",
      {core::format_date(split_day)});

  const state::PortfolioSnapshot s = build();
  const auto& line = s.sparklines->at("XAES");
  ASSERT_GT(line.size(), 30u) << "the split inside the line";
  EXPECT_EQ(line.front().value, 100);
  EXPECT_EQ(line.back().value, 101);
  EXPECT_EQ(s.sparklines->at("VTI").front().value, 200) << "no split of its own";
  EXPECT_EQ(s.split_days,
            (core::split_day::SplitDays{{core::SecurityId("XAES"), {{split_day, core::Decimal(2)}}}}));
}

TEST_F(SnapshotRebuild, BarsAreReadAgainOnlyWhenPricesOrSecuritiesChange) {
  security("VTI", "etf", "USD", "Total Market");
  for (int i = 0; i < 150; ++i) {
    const auto ts = sys_days(2025y / January / 1d) + days(i);
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
        "VALUES ('VTI', ?, '1', '1', '1', ?, 0, 'yahoo')",
        {core::format_rfc3339_offset(core::Instant(ts)), std::to_string(i)});
  }
  auto closes = [&](const state::PortfolioSnapshot& s) {
    std::vector<double> out;
    for (const auto& p : s.sparklines->at("VTI")) out.push_back(p.value);
    return out;
  };
  const auto first = closes(build());
  ASSERT_EQ(first.size(), data::history::kSparklinePoints);
  EXPECT_EQ(first.front(), 30);  // the 120 newest of 150, oldest first
  EXPECT_EQ(first.back(), 149);

  // A bar written behind the repository's back is not seen while the generation stands.
  exec("UPDATE prices SET close = '999' WHERE security_id = 'VTI' AND close = '149'");
  EXPECT_EQ(closes(build()).back(), 149);
  repo->bump_price_generation();
  EXPECT_EQ(closes(build()).back(), 999);
  // So is a new security.
  exec("UPDATE prices SET close = '998' WHERE security_id = 'VTI' AND close = '999'");
  security("BND", "bond", "USD", "Bonds");
  EXPECT_EQ(closes(build()).back(), 998);
}

}  // namespace
}  // namespace vek::app::services::snapshot
