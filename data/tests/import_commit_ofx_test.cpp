// Real OFX statements read, planned and committed into an empty database as a new user
// would, then imported a second time.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_ofx/reader.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/transaction_listing.h"
#include "data/repo/transactions.h"
#include "import_commit_fixture.h"
#include "test_data_dir.h"

namespace vek::data::import_commit {
namespace {

using namespace import_testing;

struct OfxImportTest : ImportFixture {
  std::shared_ptr<const core::ParsedStatement> read(const std::string& name) {
    auto st = import_ofx::read_statement(std::string(VEK_TEST_DATA_DIR) + "/import/ofx/" + name);
    EXPECT_TRUE(st.ok()) << name;
    return std::make_shared<const core::ParsedStatement>(st.ok() ? std::move(*st) : core::ParsedStatement{});
  }
  CommitSummary import(const std::shared_ptr<const core::ParsedStatement>& st) {
    auto plan = prepare_plan(st, *repo, nullptr, false);
    EXPECT_TRUE(plan.ok()) << (plan.ok() ? "" : plan.error().fmt());
    if (!plan.ok()) return {};
    EXPECT_TRUE(plan->ready);
    auto done = commit_import(*repo, *plan, {}, {});
    EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().fmt());
    return done.ok() ? *done : CommitSummary{};
  }
  int64_t count_rows(const std::string& table) {
    return std::stoll(lines("SELECT COUNT(*) AS n FROM " + table).at(0));
  }
  std::string last_audit() {
    return lines("SELECT detail FROM audit_log WHERE action = 'import' AND actor = 'import' ORDER BY id DESC")
        .at(0);
  }
};

TEST_F(OfxImportTest, EachFileIntoAnEmptyDatabaseThenAgain) {
  struct Case {
    const char* file;
    std::vector<std::string> accounts;    // id|institution|nickname
    std::vector<std::string> securities;  // id|name|type
    std::vector<std::string> holdings;    // id|quantity
    uint64_t transactions;
  };
  const std::vector<Case> cases = {
      {"vanguard.ofx",
       {"01234567890|Imported|vanguard.com \u20267890"},
       {"VFIAX|Name of share|mutual_fund"},
       // The file lists the fund twice; the position is their sum.
       {"01234567890-VFIAX|244.2"},
       1},
      {"fidelity-brokerage.ofx",
       {"SomeAccountId|Imported|fidelity.com SomeAccountId"},
       {"CASH|Cash|cash", "FCASH|FIDELITY CASH|mutual_fund"},
       {},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    exec("DELETE FROM holdings");
    exec("DELETE FROM quotes_live");
    exec("DELETE FROM prices");
    exec("DELETE FROM transactions");
    exec("DELETE FROM securities");
    exec("DELETE FROM accounts");
    const auto st = read(c.file);
    const CommitSummary first = import(st);
    EXPECT_EQ(first.inserted, c.transactions);
    EXPECT_EQ(first.accounts_created, c.accounts.size());
    EXPECT_EQ(lines("SELECT id, institution, nickname FROM accounts ORDER BY id"), c.accounts);
    EXPECT_EQ(lines("SELECT id, name, security_type FROM securities ORDER BY id"), c.securities);
    EXPECT_EQ(lines("SELECT id, quantity FROM holdings ORDER BY id"), c.holdings);
    EXPECT_EQ(count_rows("transactions"), static_cast<int64_t>(c.transactions));
    EXPECT_TRUE(last_audit().starts_with("imported ofx from " + std::string(c.file) + " (sha256 " +
                                         st->file_sha256 + "): " + std::to_string(c.transactions) +
                                         " transactions inserted"))
        << last_audit();

    const CommitSummary again = import(st);
    EXPECT_EQ(again.inserted, 0u);
    EXPECT_EQ(again.merged, c.transactions);
    EXPECT_EQ(again.accounts_created, 0u);
    EXPECT_EQ(again.securities_created, 0u);
    EXPECT_EQ(again.holdings, 0u) << "the same positions again update no holding";
    EXPECT_EQ(count_rows("transactions"), static_cast<int64_t>(c.transactions));
  }
}

TEST_F(OfxImportTest, AllSharedFilesCommitAndReimportNothing) {
  for (const char* file : {"vanguard.ofx", "fidelity-brokerage.ofx", "investment_medium.ofx", "tiaacref.ofx",
                           "xml-v2-investments.ofx"}) {
    SCOPED_TRACE(file);
    const auto st = read(file);
    const CommitSummary first = import(st);
    EXPECT_EQ(first.inserted + first.merged, st->rows.size());
    const CommitSummary again = import(st);
    EXPECT_EQ(again.inserted, 0u);
    EXPECT_EQ(again.accounts_created + again.securities_created, 0u);
  }
}

// A statement whose default currency is CAD lists trades its CURRENCY aggregates put in
// USD: the plan names CAD, the rows keep USD and the account's cash is CAD, one reading.
TEST_F(OfxImportTest, AStatementsOwnCurrencyNamesThePlanAndTheAccountWhileItsRowsKeepTheirs) {
  const auto st = read("investment_medium.ofx");
  EXPECT_EQ(st->currency, core::Currency::CAD);
  auto plan = prepare_plan(st, *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan->currency, core::Currency::CAD);
  ASSERT_EQ(plan->accounts.size(), 1u);
  const auto* draft = plan->accounts[0].default_choice.as<core::import::AccountChoice::New>();
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->account.cash_currency, core::Currency::CAD);
  import(st);
  EXPECT_EQ(lines("SELECT cash_balance, cash_currency FROM accounts"),
            (std::vector<std::string>{"1.00|CAD"}));
  EXPECT_EQ(lines("SELECT DISTINCT iso_currency_code, security_id FROM transactions"),
            (std::vector<std::string>{"USD|CASH-USD"}));
}

// One file, two statements: CA-1001 in CAD, US-2002 in USD. Each statement's rows, cash
// and proposed new account keep its own currency; the file's is the first statement's.
TEST_F(OfxImportTest, EachStatementOfOneFileKeepsItsOwnCurrency) {
  const auto st = read("sgml-two-statements-two-currencies.ofx");
  EXPECT_EQ(st->currency, core::Currency::CAD);
  std::vector<std::string> rows;
  for (const core::StatementRow& r : st->rows)
    rows.push_back(r.account + "|" + std::string(core::code(r.currency)));
  EXPECT_EQ(rows, (std::vector<std::string>{"CA-1001|CAD", "CA-1001|CAD", "US-2002|USD", "US-2002|USD",
                                            "US-2002|USD"}));
  auto plan = prepare_plan(st, *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan->currency, core::Currency::CAD);
  std::vector<std::string> proposed;
  for (const core::import::PlannedAccount& a : plan->accounts) {
    const auto* draft = a.default_choice.as<core::import::AccountChoice::New>();
    ASSERT_NE(draft, nullptr) << a.key;
    proposed.push_back(a.key + "|" + std::string(core::code(draft->account.cash_currency)));
  }
  EXPECT_EQ(proposed, (std::vector<std::string>{"CA-1001|CAD", "US-2002|USD"}));
  import(st);
  EXPECT_EQ(
      lines("SELECT nickname, cash_balance, cash_currency FROM accounts ORDER BY nickname"),
      (std::vector<std::string>{"example.ca \u20261001|400.00|CAD", "example.ca \u20262002|300.50|USD"}));
  EXPECT_EQ(lines("SELECT DISTINCT a.nickname, t.iso_currency_code FROM transactions t JOIN accounts a ON "
                  "a.id = t.account_id ORDER BY 1"),
            (std::vector<std::string>{"example.ca \u20261001|CAD", "example.ca \u20262002|USD"}));
}

// A new user's statement imported offline: the account holds the cash the statement
// reports and each position is worth the statement's price, so the account's value is
// the statement's total before any quote is fetched.
TEST_F(OfxImportTest, AStatementsCashPricesNamesAndKindsAreStored) {
  const auto st = read("sgml-cash-prices-names.ofx");
  import(st);
  EXPECT_EQ(lines("SELECT id, cash_balance, cash_currency, account_type FROM accounts"),
            (std::vector<std::string>{"77001234|18073.98|USD|brokerage"}));
  EXPECT_EQ(lines("SELECT id, name, security_type, cusip FROM securities WHERE id != 'CASH' ORDER BY id"),
            (std::vector<std::string>{
                "912828ZQ6|US TREASURY NOTE 0.625% 05/15/2030|bond|912828ZQ6",
                "EXFAX|EXAMPLE 500 INDEX FUND ADMIRAL|mutual_fund|922908710",
                "INTC|INTEL CORP|stock|458140100",
            }));
  EXPECT_EQ(lines("SELECT security_id, last, source, last_fetched_at IS NULL FROM quotes_live ORDER BY 1"),
            (std::vector<std::string>{
                "912828ZQ6|108.962|statement|1",  // never taken for a fetch
                "EXFAX|450.00|statement|1",
                "INTC|31.25|statement|1",
            }));
  EXPECT_EQ(lines("SELECT kind, json_extract(amount, '$.amount'), memo FROM transactions "
                  "WHERE security_id = 'CASH' ORDER BY trade_date"),
            (std::vector<std::string>{"transfer|-20000.00|Opening deposit", "fee|25.00|LATE SETTLEMENT FEE",
                                      "fee|2.50|SERVICE CHARGE", "transfer|500.00|Transfer to bank",
                                      "transfer|100.00|<null>", "interest|-12.34|INTEREST EARNED"}));

  auto accounts = repo::list_accounts(*repo);
  auto holdings = repo::list_holdings(*repo);
  auto quotes = repo::list_live_quotes(*repo);
  ASSERT_TRUE(accounts.ok() && holdings.ok() && quotes.ok());
  core::Decimal value = accounts->at(0).cash_balance;
  for (const core::Holding& h : *holdings)
    for (const core::Quote& q : *quotes)
      if (q.security_id == h.security_id) value = *value.checked_add(*h.quantity.checked_mul(q.last));
  EXPECT_EQ(value.round_dp(2).to_string(), "32993.79");
  EXPECT_EQ(lines("SELECT security_id, quantity FROM holdings ORDER BY 1"),
            (std::vector<std::string>{"912828ZQ6|5", "EXFAX|25", "INTC|100"}));
}

// What the statement said of each row is read back by every reader of the ledger (the
// page in each sort, the recent rows, the whole ledger), and a later version of a row
// that says nothing of it, as a sync writes, keeps it.
TEST_F(OfxImportTest, EveryReaderOfTheLedgerGivesTheMemo) {
  import(read("sgml-cash-prices-names.ofx"));
  const std::vector<std::string> want{"<none>",          "INTEREST EARNED", "LATE SETTLEMENT FEE",
                                      "Opening deposit", "SERVICE CHARGE",  "Transfer to bank"};
  auto memos = [](const std::vector<core::Transaction>& rows) {
    std::vector<std::string> out;
    for (const core::Transaction& t : rows)
      if (t.security_id.str() == "CASH") out.push_back(t.memo.value_or("<none>"));
    std::sort(out.begin(), out.end());
    return out;
  };
  auto recent = repo::list_recent_transactions(*repo, 100);
  ASSERT_TRUE(recent.ok());
  EXPECT_EQ(memos(*recent), want);
  auto ledger = repo::whole_ledger(*repo);
  ASSERT_TRUE(ledger.ok());
  EXPECT_EQ(memos(**ledger), want);
  for (auto sort :
       {repo::TransactionSort::Date, repo::TransactionSort::Name, repo::TransactionSort::Account}) {
    repo::TransactionQuery q;
    q.limit = 100;
    q.sort = sort;
    auto page = repo::list_transactions_page(*repo, q);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(memos(page->rows), want) << static_cast<int>(sort);
  }

  core::Transaction again;
  for (const core::Transaction& t : *recent)
    if (t.memo == "Opening deposit") again = t;
  ASSERT_FALSE(again.id.str().empty());
  again.memo.reset();
  again.source = "snaptrade";
  ASSERT_TRUE(repo::upsert_transactions(*repo, std::span(&again, 1)).ok());
  EXPECT_EQ(lines("SELECT source, memo FROM transactions WHERE id = '" + again.id.str() + "'"),
            (std::vector<std::string>{"snaptrade|Opening deposit"}));
  auto after = repo::whole_ledger(*repo);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(memos(**after), want);
}

// A statement's price gives way to a newer quote and replaces an older one; a quote
// fetched after the import replaces it.
TEST_F(OfxImportTest, StatementPricesGiveWayToNewerQuotes) {
  seed_security("INTC");
  seed_security("EXFAX");
  auto quote = [&](const char* id, core::Date day, const char* last) {
    core::Quote q;
    q.security_id = core::SecurityId(id);
    q.ts = std::chrono::sys_days(day);
    q.last = dec(last);
    q.source = "yahoo";
    write([&](sql::Connection& c) { return repo::upsert_quote_on(c, q); });
  };
  quote("INTC", import_testing::day(2024, 7, 1), "33.00");  // newer than the statement
  quote("EXFAX", import_testing::day(2024, 6, 1), "400.00");
  import(read("sgml-cash-prices-names.ofx"));
  EXPECT_EQ(lines("SELECT security_id, last, source FROM quotes_live WHERE security_id IN ('INTC', 'EXFAX') "
                  "ORDER BY 1"),
            (std::vector<std::string>{"EXFAX|450.00|statement", "INTC|33.00|yahoo"}));
  quote("EXFAX", import_testing::day(2024, 7, 2), "460.00");
  EXPECT_EQ(lines("SELECT last, source FROM quotes_live WHERE security_id = 'EXFAX'"),
            (std::vector<std::string>{"460.00|yahoo"}));
}

// A statement's price dated after a security's last bar is that day's bar as well as its
// quote, so the pages valuing it today and its history read one price; the market's own bar
// of that day replaces it, and the next refresh goes on from the market's last bar. A
// statement older than the market's last bar changes neither.
TEST_F(OfxImportTest, AStatementsPriceAfterTheLastBarIsThatDaysBar) {
  seed_security("INTC");
  seed_security("EXFAX");
  auto bar = [](const char* id, const char* ts, const char* close, const char* source) {
    core::PriceBar b;
    b.security_id = core::SecurityId(id);
    b.ts = core::parse_rfc3339(ts).value();
    b.open = b.high = b.low = b.close = dec(close);
    b.volume = 100;
    b.source = source;
    return b;
  };
  const std::vector<core::PriceBar> market = {bar("INTC", "2024-06-27T20:00:00Z", "30.50", "yahoo"),
                                              bar("EXFAX", "2024-06-29T20:00:00Z", "448.00", "yahoo")};
  ASSERT_TRUE(repo::store_bars(*repo, market).ok());
  import(read("sgml-cash-prices-names.ofx"));
  EXPECT_EQ(lines("SELECT security_id, ts, close, source FROM prices WHERE security_id IN ('INTC', 'EXFAX') "
                  "ORDER BY 1, 2"),
            (std::vector<std::string>{"EXFAX|2024-06-29T20:00:00+00:00|448.00|yahoo",
                                      "INTC|2024-06-27T20:00:00+00:00|30.50|yahoo",
                                      "INTC|2024-06-28T20:00:00+00:00|31.25|statement"}));
  EXPECT_EQ(lines("SELECT security_id, last, source FROM quotes_live WHERE security_id IN ('INTC', 'EXFAX') "
                  "ORDER BY 1"),
            (std::vector<std::string>{"INTC|31.25|statement"}));
  auto newest = [&](const char* id) {
    auto conn = repo->connection();
    EXPECT_TRUE(conn.ok());
    auto at = repo::newest_market_bar_ts(conn->conn(), core::SecurityId(id));
    EXPECT_TRUE(at.ok());
    return at.ok() && *at ? core::format_rfc3339_z(**at) : std::string("none");
  };
  EXPECT_EQ(newest("INTC"), "2024-06-27T20:00:00Z");
  const std::vector<core::PriceBar> that_day = {bar("INTC", "2024-06-28T21:00:00Z", "31.10", "yahoo")};
  ASSERT_TRUE(repo::store_bars(*repo, that_day).ok());
  EXPECT_EQ(lines("SELECT ts, close, source FROM prices WHERE security_id = 'INTC' AND ts >= '2024-06-28' "
                  "ORDER BY ts"),
            (std::vector<std::string>{"2024-06-28T21:00:00+00:00|31.10|yahoo"}));
  EXPECT_EQ(newest("INTC"), "2024-06-28T21:00:00Z");
}

// An account is known by its broker and its id: another broker's statement under the same
// account id is another account, while an account with no broker recorded still matches.
TEST_F(OfxImportTest, AccountsAreToldApartByBroker) {
  std::string text;
  {
    std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/import/ofx/sgml-cash-prices-names.ofx",
                     std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto parse = [&](const std::string& broker) {
    std::string changed = text;
    changed.replace(changed.find("first-broker.example"), std::string("first-broker.example").size(), broker);
    auto st = import_ofx::parse_document(changed, broker + ".ofx", *core::start_of_day(day(2024, 7, 1)));
    EXPECT_TRUE(st.ok());
    return std::make_shared<const core::ParsedStatement>(st.ok() ? std::move(*st) : core::ParsedStatement{});
  };
  import(parse("first-broker.example"));
  auto plan = prepare_plan(parse("second-broker.example"), *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  ASSERT_EQ(plan->accounts.size(), 1u);
  EXPECT_EQ(plan->accounts[0].match_reason, std::nullopt);
  ASSERT_TRUE(commit_import(*repo, *plan, {}, {}).ok());
  const auto accounts = lines("SELECT broker_id, cash_balance FROM accounts ORDER BY broker_id");
  EXPECT_EQ(accounts,
            (std::vector<std::string>{"first-broker.example|18073.98", "second-broker.example|18073.98"}));
  // Each is named by its broker and the last digits of its number.
  EXPECT_EQ(
      lines("SELECT nickname FROM accounts ORDER BY broker_id"),
      (std::vector<std::string>{"first-broker.example \u20261234", "second-broker.example \u20261234"}));
  EXPECT_EQ(lines("SELECT a.broker_id, count(*) FROM holdings h JOIN accounts a ON a.id = h.account_id "
                  "GROUP BY a.broker_id ORDER BY 1"),
            (std::vector<std::string>{"first-broker.example|3", "second-broker.example|3"}));
  // The same broker's next statement goes to its account, by id.
  auto again = prepare_plan(parse("FIRST-BROKER.EXAMPLE"), *repo, nullptr, false);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->accounts.at(0).match_reason, std::optional<std::string>("id"));

  // An account whose broker was never recorded (typed in by hand) is matched as before,
  // and takes the statement's broker from then on.
  exec("DELETE FROM holdings");
  exec("DELETE FROM transactions");
  exec("DELETE FROM accounts");
  seed_account("77001234");
  import(parse("third-broker.example"));
  EXPECT_EQ(lines("SELECT id, broker_id FROM accounts"),
            (std::vector<std::string>{"77001234|third-broker.example"}));
}

// A cash balance or a price the file writes unreadably changes nothing stored: the
// account keeps its cash, the security its quote, and the rest of the statement is written.
TEST_F(OfxImportTest, UnreadableFiguresLeaveTheStoredOnesAsTheyWere) {
  std::string text;
  {
    std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/import/ofx/sgml-cash-prices-names.ofx",
                     std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto replace = [&](std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace("<AVAILCASH>18073.98", "<AVAILCASH>18,O73.98");
  replace("<UNITPRICE>31.25", "<UNITPRICE>3l.25");
  replace("<MKTVAL>3125.00", "<MKTVAL>3,125.00");
  seed_account("77001234", [](core::Account& a) { a.cash_balance = core::dec("500.00"); });
  seed_security("INTC");
  core::Quote stored;
  stored.security_id = core::SecurityId("INTC");
  stored.ts = std::chrono::sys_days(day(2024, 1, 2));
  stored.last = core::dec("20.00");
  stored.source = "yahoo";
  ASSERT_TRUE(repo::upsert_quote(*repo, stored).ok());
  auto st = import_ofx::parse_document(text, "damaged.ofx", *core::start_of_day(day(2024, 7, 1)));
  ASSERT_TRUE(st.ok());
  import(std::make_shared<const core::ParsedStatement>(std::move(*st)));
  EXPECT_EQ(lines("SELECT id, cash_balance FROM accounts"), (std::vector<std::string>{"77001234|500.00"}));
  EXPECT_EQ(lines("SELECT security_id, last FROM quotes_live ORDER BY 1"),
            (std::vector<std::string>{"912828ZQ6|108.962", "EXFAX|450.00", "INTC|20.00"}));
  EXPECT_EQ(lines("SELECT security_id, quantity FROM holdings ORDER BY 1"),
            (std::vector<std::string>{"912828ZQ6|5", "EXFAX|25", "INTC|100"}));
}

TEST_F(OfxImportTest, ARetirementPlanStatementProposesA401k) {
  const std::string text =
      "<OFX><INVSTMTRS><CURDEF>USD<INVACCTFROM><BROKERID>plan.example<ACCTID>K-9</INVACCTFROM>"
      "<INVTRANLIST><INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240105<TRNAMT>100<FITID>1</STMTTRN>"
      "</INVBANKTRAN></INVTRANLIST><INV401KBAL><TOTAL>100</INV401KBAL></INVSTMTRS></OFX>";
  auto st =
      import_ofx::parse_document(text, "plan.ofx", *core::start_of_day(import_testing::day(2024, 2, 1)));
  ASSERT_TRUE(st.ok());
  import(std::make_shared<const core::ParsedStatement>(std::move(*st)));
  EXPECT_EQ(lines("SELECT id, account_type, nickname FROM accounts"),
            (std::vector<std::string>{"K-9|401k|plan.example K-9"}));
}

}  // namespace
}  // namespace vek::data::import_commit
