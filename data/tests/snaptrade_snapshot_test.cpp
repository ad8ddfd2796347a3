// One linked account's snapshot on a migrated temporary database, with the service's
// answers scripted.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/snaptrade/sync/snapshot.h"
#include "log/log.h"
#include "portfolio_fixture.h"

namespace vek::data::snaptrade {
namespace {

using namespace portfolio_testing;

// Stands in for the service: it answers from the lists a test fills in and notes each call, so a
// test can check both what was stored and what was requested, in which order.
struct ScriptedFeed final : sync::AccountFeed {
  std::vector<Balance> balance_list;
  std::vector<Position> position_list;
  std::vector<OptionsPosition> option_list;
  bool fail_positions = false;
  // Mutable because the feed's calls are const; entries pile up across snapshots until a test
  // clears them.
  mutable std::vector<std::string> asked;

  vek::Result<std::vector<Balance>, DataError> balances(std::string_view id) const override {
    asked.push_back("balances " + std::string(id));
    return balance_list;
  }
  vek::Result<std::vector<Position>, DataError> positions(std::string_view id) const override {
    // Noted before the failure below, so a refused request shows up in `asked` as well.
    asked.push_back("positions " + std::string(id));
    if (fail_positions) return vek::Err(DataError::snaptrade("500", "positions unavailable"));
    return position_list;
  }
  vek::Result<std::vector<OptionsPosition>, DataError> options(std::string_view id) const override {
    asked.push_back("options " + std::string(id));
    return option_list;
  }
};

// Without a code the currency is left unset, which is different from an empty code.
Balance cash(std::optional<std::string> code, const char* amount) {
  Balance b;
  if (code) b.currency = StCurrency{std::move(code)};
  b.cash = core::dec(amount);
  return b;
}

// Builds a dollar position. Without an average price the broker reports no cost for it; the
// default type "cs" is stored as a stock.
Position position(const std::string& ticker, const char* units, std::optional<const char*> average,
                  std::optional<std::string> description = std::nullopt, std::string type = "cs") {
  UniversalSymbol s;
  s.symbol = ticker;
  s.description = std::move(description);
  s.currency = StCurrency{"USD"};
  s.type = StSecurityType{std::move(type)};
  Position p;
  p.symbol = PositionSymbol{s, std::nullopt};
  p.units = core::dec(units);
  if (average) p.average_purchase_price = core::dec(*average);
  return p;
}

// Runs one account's snapshot from `feed` into the fixture's database. A test sets `feed` and
// `account`, calls `snap` or `run`, and reads the result back through `holdings` and `cash_of`.
// Database and account last for the whole test, so a second snapshot works on the rows of the
// first.
struct SnapTradeSnapshot : PortfolioFixture {
  ScriptedFeed feed;
  Account account;
  // Not on a whole second: what is stored is.
  const core::Instant now = at(std::chrono::year{2026} / 3 / 5, 36000s) + std::chrono::milliseconds(250);

  void SetUp() override {
    PortfolioFixture::SetUp();
    account.id = "acc-1";
    account.name = "Individual";
    account.institution_name = "Broker X";
    // Also the number by which the adoption test's uploaded account is recognised as a
    // predecessor.
    account.number = "Q6542138443";
  }
  // The amount is a fixed 1, as only the currency matters to these tests. Passing none gives a
  // total without a currency, which is not the same as an account without a total.
  void total_in(std::optional<std::string> currency) {
    account.balance = AccountBalance{AccountBalanceTotal{core::dec("1"), std::move(currency)}};
  }
  vek::Result<uint64_t, DataError> run() {
    // On success the value is the number of holdings written.
    return sync::snapshot_account(feed, *repo, account, std::nullopt, now);
  }
  void snap() {
    auto written = run();
    // A failed ASSERT leaves `snap` only, so the calling test goes on to its next line.
    ASSERT_TRUE(written.ok()) << written.error().fmt();
  }
  // "security quantity cost reported|-" per holding of the account, by id.
  std::vector<std::string> holdings(const std::string& id = "acc-1") {
    std::vector<std::string> out;
    auto list = repo::list_holdings(*repo);
    EXPECT_TRUE(list.ok());
    for (const core::Holding& h : *list) {
      if (h.account_id.str() != id) continue;
      // The cost is what the row holds; the next field is what the broker reported, or "-" if it
      // reported none. Last comes the source, which tells the synced rows from the manual ones.
      out.push_back(h.security_id.str() + " " + h.quantity.to_string() + " " +
                    h.cost_basis.amount.to_string() + " " +
                    (h.basis_reported ? h.basis_reported->amount.to_string() : "-") + " " + h.source);
    }
    // Sorted so that comparisons don't depend on the order the store lists rows in.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string cash_of(const std::string& id = "acc-1") {
    return text("SELECT cash_balance || ' ' || cash_currency FROM accounts WHERE id = ?", {id});
  }
};

TEST_F(SnapTradeSnapshot, TheAccountCurrencyKeepsItsCashAndOtherCurrenciesBecomeHoldings) {
  total_in("USD");
  // The pounds add up to zero and the Canadian dollars are zero, so neither becomes a holding. US
  // dollars stay on the account as its cash, which leaves the euros as the one row written.
  feed.balance_list = {cash("USD", "100"), cash("EUR", "50"), cash("GBP", "20"), cash("GBP", "-20"),
                       cash("CAD", "0")};
  auto written = run();
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  EXPECT_EQ(*written, 1u);
  EXPECT_EQ(cash_of(), "100 USD");
  EXPECT_EQ(holdings(), std::vector<std::string>{"snaptrade-cash-EUR 50 50 - snaptrade"});
  EXPECT_EQ(text("SELECT name || ' ' || security_type || ' ' || currency FROM securities WHERE id = ?",
                 {"snaptrade-cash-EUR"}),
            "Cash (EUR) cash EUR");
  EXPECT_EQ(feed.asked, (std::vector<std::string>{"balances acc-1", "positions acc-1", "options acc-1"}));
  // Whole seconds, UTC.
  EXPECT_EQ(text("SELECT as_of FROM holdings"), "2026-03-05T10:00:00+00:00");
  EXPECT_EQ(text("SELECT created_at FROM accounts WHERE id = 'acc-1'"), "2026-03-05T10:00:00+00:00");
}

TEST_F(SnapTradeSnapshot, WithoutATotalCurrencyTheLargestSumDecides) {
  struct Case {
    const char* name;
    // Two layers: an empty outer value means the account has no total, an empty inner one means a
    // total that names no currency.
    std::optional<std::optional<std::string>> total;  // none: no total at all
    std::vector<Balance> balances;
    const char* cash;
    std::vector<std::string> foreign;
  };
  const std::vector<Case> cases = {
      {"largest sum",
       std::nullopt,
       {cash("CAD", "10"), cash("EUR", "70"), cash("EUR", "5")},
       "75 EUR",
       {"snaptrade-cash-CAD 10 10 - snaptrade"}},
      {"blank total currency",
       std::optional<std::string>("  "),
       {cash("CAD", "10"), cash("EUR", "7")},
       "10 CAD",
       {"snaptrade-cash-EUR 7 7 - snaptrade"}},
      {"equal sums: the earlier currency",
       std::optional<std::string>(),
       {cash("CAD", "5"), cash("EUR", "5")},
       "5 EUR",
       {"snaptrade-cash-CAD 5 5 - snaptrade"}},
      {"a missing code is dollars", std::nullopt, {cash(std::nullopt, "3")}, "3 USD", {}},
      {"nothing at all", std::nullopt, {}, "0 USD", {}},
  };
  // The cases share one database and one account, so each also relies on the snapshot removing the
  // currency holdings left by the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `total_in` can only set a total, so the one from the previous case has to be cleared here.
    account.balance.reset();
    if (c.total) total_in(*c.total);
    feed.balance_list = c.balances;
    snap();
    EXPECT_EQ(cash_of(), c.cash);
    EXPECT_EQ(holdings(), c.foreign);
  }
}

TEST_F(SnapTradeSnapshot, PositionsAndOptionsAreStoredWithTheBrokersBasisOrNone) {
  total_in("USD");
  feed.balance_list = {cash("USD", "0")};
  // The first ticker needs trimming and upper case, and its description has runs of white space to
  // collapse. The last position is blank and must be skipped without failing the snapshot.
  feed.position_list = {position(" vti ", "10", "220.5", "  Vanguard\tTotal  Market ", "et"),
                        position("AAPL", "3", std::nullopt),
                        position("SPAXX", "40", "1", "Fidelity Government Money Market"), Position{}};
  OptionsPosition option;
  option.symbol = OptionBrokerageSymbol{OptionSymbol{}};
  option.symbol->option_symbol->ticker = "SPY   251219C00500000";
  option.units = core::dec("-2");
  // The average is taken as the price of a whole contract: -2 × 2890.5 = -5781.0, with no further
  // factor of 100. A short position thus has a negative cost.
  option.average_purchase_price = core::dec("2890.5");
  feed.option_list = {option};

  auto written = run();
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  // Three named positions and one option; the blank position is not counted.
  EXPECT_EQ(*written, 4u);
  EXPECT_EQ(holdings(), (std::vector<std::string>{
                            "AAPL 3 0 - snaptrade",
                            "SPAXX 40 40 40 snaptrade",  // with no cash, the sweep fund is the cash
                            "SPY   251219C00500000 -2 -5781.0 -5781.0 snaptrade",
                            "VTI 10 2205.0 2205.0 snaptrade",
                        }));
  EXPECT_EQ(text("SELECT name || '|' || security_type FROM securities WHERE id = 'VTI'"),
            "Vanguard Total Market|etf");
  // Without a description the ticker serves as the name.
  EXPECT_EQ(text("SELECT name || '|' || security_type FROM securities WHERE id = 'AAPL'"), "AAPL|stock");
  EXPECT_EQ(text("SELECT name || '|' || security_type FROM securities WHERE id = 'SPY   251219C00500000'"),
            "SPY   251219C00500000|option");

  // With cash in the account the money-market position is that cash again.
  feed.balance_list = {cash("USD", "12.5")};
  snap();
  // The fund's row goes, leaving AAPL, the option and VTI, so the option is second in sorted
  // order.
  EXPECT_EQ(holdings().size(), 3u);
  EXPECT_EQ(holdings()[1], "SPY   251219C00500000 -2 -5781.0 -5781.0 snaptrade");
}

TEST_F(SnapTradeSnapshot, ACostBeyondTheDecimalRangeIsStoredAsNoBasis) {
  // Quantity and price each fit the decimal type, but their product is about 6.3 × 10^45 and does
  // not. The position must be kept with its full quantity and no reported cost, and the one after
  // it must still be stored.
  feed.position_list = {position("BIG", "79228162514264337593543", "79228162514264337593543"),
                        position("VTI", "1", "10")};
  vek::log::Capture cap;
  snap();
  EXPECT_EQ(holdings(),
            (std::vector<std::string>{"BIG 79228162514264337593543 0 - snaptrade", "VTI 1 10 10 snaptrade"}));
  EXPECT_EQ(cap.count("position cost beyond the decimal range"), 1u);
}

TEST_F(SnapTradeSnapshot, WhatTheBrokerStopsReportingGoesButHandEnteredHoldingsStay) {
  feed.position_list = {position("VTI", "1", "10"), position("AAPL", "2", "5")};
  snap();
  add_security("BND");
  {
    auto c = conn();
    core::Holding mine;
    // Made from account and security, the same two parts that tell holdings apart.
    mine.id = core::holding_id(core::AccountId("acc-1"), core::SecurityId("BND"));
    mine.account_id = core::AccountId("acc-1");
    mine.security_id = core::SecurityId("BND");
    mine.quantity = core::dec("4");
    mine.cost_basis = usd("400");
    mine.as_of = now;
    // The source is what protects this row: removal concerns the rows the sync wrote itself.
    mine.source = "manual";
    ASSERT_TRUE(repo::upsert_holding_on(*c, mine).ok());
  }

  // AAPL is missing from this answer and so counts as closed.
  feed.position_list = {position("VTI", "1", "10")};
  vek::log::Capture cap;
  snap();
  EXPECT_EQ(holdings(), (std::vector<std::string>{"BND 4 400 - manual", "VTI 1 10 10 snaptrade"}));
  EXPECT_EQ(text("SELECT detail || '|' || actor FROM audit_log WHERE detail LIKE 'removed%'"),
            "removed 1 closed holding(s) no longer reported for account acc-1|user");
  EXPECT_EQ(cap.count("dropped holdings the broker no longer reports"), 1u);

  // An empty list is a valid answer and not a failure, so the last synced holding goes as well,
  // with an audit entry of its own.
  feed.position_list.clear();
  snap();
  EXPECT_EQ(holdings(), std::vector<std::string>{"BND 4 400 - manual"});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE detail LIKE 'removed%'"), 2);
}

TEST_F(SnapTradeSnapshot, AFailedRequestLeavesEveryRowAsItWas) {
  total_in("USD");
  feed.balance_list = {cash("USD", "100"), cash("EUR", "50")};
  feed.position_list = {position("VTI", "1", "10")};
  snap();
  // Taken after a good snapshot, so the failed one has rows, cash and audit entries that it could
  // damage.
  const auto before = holdings();
  const std::string cash_before = cash_of();
  const int64_t audits = audit_count();

  feed.balance_list = {cash("USD", "7")};
  // Set as well as the failure flag: had the empty list been used, VTI would have been removed.
  feed.position_list = {};
  feed.fail_positions = true;
  // Drops the three calls of the first snapshot.
  feed.asked.clear();
  auto failed = run();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), DataError::snaptrade("500", "positions unavailable"));
  // The new balance had already arrived when the positions failed, and the options were not asked
  // for any more. Nothing may be written until the requests have succeeded, or the cash would now
  // read 7.
  EXPECT_EQ(feed.asked, (std::vector<std::string>{"balances acc-1", "positions acc-1"}));
  EXPECT_EQ(holdings(), before);
  EXPECT_EQ(cash_of(), cash_before);
  EXPECT_EQ(audit_count(), audits);
}

TEST_F(SnapTradeSnapshot, AFailedWriteRollsTheWholeAccountBack) {
  feed.position_list = {position("VTI", "1", "10")};
  snap();
  // Lets the requests succeed and fails in the middle of writing. RAISE(ABORT) undoes just the
  // refused statement, so the rest of the snapshot comes back only if it shares one transaction.
  exec(
      "CREATE TRIGGER refuse_holding BEFORE INSERT ON holdings WHEN NEW.security_id = 'AAPL' "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  feed.balance_list = {cash("USD", "9")};
  feed.position_list = {position("AAPL", "1", "10")};
  auto failed = run();
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().fmt().find("refused by test"), std::string::npos) << failed.error().fmt();
  // VTI was no longer reported and 9 dollars were; both changes must be undone along with the
  // refused insert.
  EXPECT_EQ(holdings(), std::vector<std::string>{"VTI 1 10 10 snaptrade"});
  EXPECT_EQ(cash_of(), "0 USD");
}

TEST_F(SnapTradeSnapshot, TheServicesTransactionSyncStatusIsKeptWithItsGaps) {
  snap();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM snaptrade_account_sync"), 0) << "no status, no row";

  // The service gave a last sync date but no first transaction date, and the missing one is stored
  // as missing.
  account.sync_status =
      AccountSyncStatus{SyncStatusTransactions{true, "2024-06-28", std::nullopt}, std::nullopt};
  snap();
  auto rows = repo::list_snaptrade_account_sync(*repo);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, (std::vector<repo::SnapTradeAccountSync>{
                       {core::AccountId("acc-1"), "2024-06-28", true, std::nullopt}}));

  // A status without any values replaces the earlier row with gaps; the old date is not carried
  // over.
  account.sync_status = AccountSyncStatus{SyncStatusTransactions{}, std::nullopt};
  snap();
  rows = repo::list_snaptrade_account_sync(*repo);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, (std::vector<repo::SnapTradeAccountSync>{
                       {core::AccountId("acc-1"), std::nullopt, std::nullopt, std::nullopt}}));
  EXPECT_EQ(text("SELECT updated_at FROM snaptrade_account_sync"), "2026-03-05T10:00:00+00:00");
}

TEST_F(SnapTradeSnapshot, AnAdoptionThatFailsLeavesThePredecessorAndTheSnapshotGoesOn) {
  // An uploaded account with the same number as the linked one, which makes it the predecessor to
  // adopt.
  core::Account old = make_account("up-1", "upload");
  old.account_number = "Q6542138443";
  {
    auto c = conn();
    ASSERT_TRUE(repo::upsert_account(*repo, *c, old).ok());
  }
  // Adoption ends by deleting the old account, so refusing deletes makes it fail while the
  // snapshot's own writes still work.
  exec(
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON accounts "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  feed.position_list = {position("VTI", "1", "10")};
  vek::log::Capture cap;
  snap();
  // The failure is logged and not returned, since `snap` requires the snapshot itself to succeed.
  EXPECT_EQ(cap.count("could not adopt a predecessor account"), 1u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM accounts WHERE id = 'up-1'"), 1);
  EXPECT_EQ(holdings(), std::vector<std::string>{"VTI 1 10 10 snaptrade"});

  // With the obstacle gone, the next snapshot tries again by itself and completes the adoption.
  exec("DROP TRIGGER refuse_delete");
  snap();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM accounts WHERE id = 'up-1'"), 0) << "adopted once it can be";
  EXPECT_EQ(holdings(), std::vector<std::string>{"VTI 1 10 10 snaptrade"});
}

}  // namespace
}  // namespace vek::data::snaptrade
