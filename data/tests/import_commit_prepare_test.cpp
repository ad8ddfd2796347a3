// Plan preparation on a migrated temporary database with a symbol search that answers
// from a table.
#include <gtest/gtest.h>

#include "data/import_commit/prepare.h"
#include "import_commit_fixture.h"
#include "log/log.h"

namespace vek::data::import_commit {
namespace {

using namespace import_testing;
using core::Currency;
using core::import::ImportPlan;
using core::import::SecurityChoice;

// Checks the plan that prepare_plan makes from a parsed statement and the stored data, before
// anything is committed. Each test seeds accounts, securities and records through the fixture,
// builds a statement in memory, and reads the proposals back from the plan. They cover the
// statement's currency, which stored account each statement account goes to, which security each
// symbol becomes, and the stored signatures, holdings and cash securities the plan carries along.
// Symbol searches go to a fake that records its queries, so the tests can also tell which symbols
// were never looked up.
SecurityChoice created(std::string name, core::SecurityType type = core::SecurityType::Stock,
                       Currency currency = Currency::USD) {
  return SecurityChoice::create({std::move(name), type, currency});
}

struct PrepareTest : ImportFixture {
  // Gives an empty plan after recording the failure, so a test goes on to its own checks instead
  // of reading a value that is not there. By default it is online with no search source, so a plan
  // has to come out without one.
  ImportPlan prepare(std::shared_ptr<const core::ParsedStatement> st,
                     yahoo::SymbolSearchSource* search = nullptr, bool online = true) {
    auto plan = prepare_plan(std::move(st), *repo, search, online);
    EXPECT_TRUE(plan.ok()) << (plan.ok() ? "" : plan.error().fmt());
    return plan.ok() ? std::move(*plan) : ImportPlan{};
  }
  // The result points into the plan passed in, so that plan must outlive it; a temporary would
  // leave it dangling. A missing symbol is reported with ADD_FAILURE, since the ASSERT macros
  // cannot be used in a function that returns a value, and the static empty entry keeps the
  // returned reference valid.
  static const core::import::PlannedSecurity& security(const ImportPlan& plan, const std::string& symbol) {
    for (const auto& s : plan.securities)
      if (s.key == symbol) return s;
    static const core::import::PlannedSecurity kNone;
    ADD_FAILURE() << "no planned security " << symbol;
    return kNone;
  }
};

TEST_F(PrepareTest, StatementCurrencyByCountThenOrder) {
  // The rows differ in currency alone, so nothing else can decide the outcome.
  auto r = [](Currency c) { return row("A", "X", "1", "1", day(2024, 1, 1), core::TransactionKind::Buy, c); };
  struct Case {
    const char* name;
    std::vector<core::StatementRow> rows;
    std::vector<core::StatementHolding> holdings;
    Currency want;
  };
  // Rows and holdings are counted together: one GBP row against two CHF holdings gives CHF. In the
  // first tie EUR and USD have two each, and USD wins although EUR comes first in the file. A
  // statement with neither rows nor holdings is USD.
  const std::vector<Case> cases = {
      {"empty", {}, {}, Currency::USD},
      {"tie goes to currency order",
       {r(Currency::EUR), r(Currency::USD), r(Currency::EUR), r(Currency::USD)},
       {},
       Currency::USD},
      {"holdings count too",
       {r(Currency::GBP)},
       {holding("A", "X", "1", Currency::CHF), holding("A", "Y", "1", Currency::CHF)},
       Currency::CHF},
      {"tie without USD", {r(Currency::JPY), r(Currency::EUR)}, {}, Currency::EUR},
  };
  for (const Case& c : cases) EXPECT_EQ(statement_currency(*statement(c.rows, c.holdings)), c.want) << c.name;
}

TEST_F(PrepareTest, AccountsMatchedOrDrafted) {
  seed_account("U1234567", [](core::Account& a) { a.display_name = "Main"; });
  seed_account("snap", [](core::Account& a) {
    a.tracking = core::Tracking::Snapshot;
    // Shares its last four digits with the reference "acct 5678" below, and nothing else that an
    // earlier rule could use.
    a.account_number = "000-5678";
    a.linked_via = core::LinkSource::SnapTrade;
  });
  // The two NEW1 rows are identical on purpose: both must be counted, not folded into one.
  auto st =
      statement({row("U1234567", "AAPL", "1", "10"), row("acct 5678", "AAPL", "2", "20"),
                 row("NEW1", "AAPL", "3", "30", day(2024, 3, 1), core::TransactionKind::Buy, Currency::EUR),
                 row("NEW1", "AAPL", "3", "30", day(2024, 3, 1), core::TransactionKind::Buy, Currency::EUR)},
                {holding("NEW1", "AAPL", "9", Currency::EUR)});
  const ImportPlan plan = prepare(st);

  ASSERT_EQ(plan.known_accounts.size(), 2u);
  EXPECT_EQ(plan.known_accounts[0].label, "Main");
  EXPECT_EQ(plan.known_accounts[1].label, "snap");
  EXPECT_TRUE(plan.known_accounts[1].is_snapshot());
  EXPECT_TRUE(plan.known_accounts[1].linked);

  ASSERT_EQ(plan.accounts.size(), 3u);
  // The accounts come sorted by key, not in the order of the rows: NEW1, then U1234567, then "acct
  // 5678", as capitals sort before small letters.
  EXPECT_EQ(plan.accounts[0].key, "NEW1");
  // An ASSERT, because the pointer is followed a few lines below and would be null for any other
  // kind of choice.
  ASSERT_TRUE(plan.accounts[0].default_choice.as<core::import::AccountChoice::New>());
  // A new account is named by its broker and number; a number of no four digits reads whole.
  core::AccountInput drafted = core::Account::new_imported("NEW1", Currency::EUR);
  drafted.name = "Imported NEW1";
  EXPECT_EQ(plan.accounts[0].default_choice.as<core::import::AccountChoice::New>()->account, drafted);
  EXPECT_EQ(plan.accounts[0].match_reason, std::nullopt);
  EXPECT_EQ(plan.accounts[0].transactions, 2u);
  EXPECT_EQ(plan.accounts[0].positions, 1u);
  EXPECT_EQ(plan.accounts[1].key, "U1234567");
  EXPECT_EQ(plan.accounts[1].default_choice,
            core::import::AccountChoice::existing(core::AccountId("U1234567")));
  EXPECT_EQ(plan.accounts[1].match_reason, "id");
  EXPECT_EQ(plan.accounts[2].default_choice, core::import::AccountChoice::existing(core::AccountId("snap")));
  EXPECT_EQ(plan.accounts[2].match_reason, "last4");
  // A trade into the snapshot-tracked account needs the user.
  EXPECT_EQ(plan.needs_attention, 1u);
}

// A newcomer adds an account by hand, then imports its statement: the statement's account,
// which no rule matches, goes to the one account still waiting for a statement, not to a
// second account the import would make. Anything that makes the guess unsure makes none.
TEST_F(PrepareTest, AnUnmatchedStatementAccountGoesToTheOneAccountWaitingForItsFirst) {
  // Seeded once, outside the loop, which never clears securities; the records that the cases add
  // all refer to it.
  seed_security("AAPL");
  const auto txn = [](const char* account) {
    // The id is made from the account's, so "old" gets "t-old".
    return stored_buy(std::string("t-") + account, account, "manual");
  };
  using Edit = std::function<void(core::Account&)>;
  // One stored situation and one statement, with the account the statement should be sent to.
  struct Case {
    const char* name;
    // Ids with a change to each seeded account; an empty function leaves it as seeded.
    std::vector<std::pair<const char*, Edit>> accounts;
    std::function<void(PrepareTest&)> more;  // records or brokers of the stored accounts
    // The loop checks the last of these keys. In the case with U1234567 and X-98765, the first
    // finds its account by id, which leaves "mine" as the only one for the second.
    std::vector<std::string> statement_accounts;
    // Attached to the last statement account; when empty, the statement says nothing of the type
    // and any type may match.
    std::optional<core::AccountType> stated_type;
    const char* want;        // the account the first statement account goes to; null: a new one
    bool positions = false;  // the statement holds positions, not transactions
    bool switches = false;   // the commit switches the account to the ledger
  };
  // The first case is the plain one: one unmatched key and one empty account with the same
  // currency. The refusals add something to it that casts doubt, such as a record, a second
  // candidate, another currency, a number, a broker or a link. Type counts only when the statement
  // names one: the same seeded account is taken when the statement is silent and refused when it
  // says 401k.
  const Case cases[] = {
      {"the one account added by hand", {{"mine", {}}}, {}, {"X-98765"}, {}, "mine"},
      {"of the type the statement names",
       {{"mine", [](core::Account& a) { a.account_type = core::AccountType::Plan401k; }}},
       {},
       {"X-98765"},
       core::AccountType::Plan401k,
       "mine"},
      {"beside accounts already filled",
       {{"old", {}}, {"mine", {}}},
       [&](PrepareTest& f) { f.seed_transaction(txn("old"), "sig-old"); },
       {"X-98765"},
       {},
       "mine"},
      {"the others matched: the one left over",
       {{"U1234567", {}}, {"mine", {}}},
       {},
       {"U1234567", "X-98765"},
       {},
       "mine"},
      {"it holds a transaction",
       {{"mine", {}}},
       [&](PrepareTest& f) { f.seed_transaction(txn("mine"), "sig-mine"); },
       {"X-98765"},
       {},
       nullptr},
      {"it holds a holding",
       {{"mine", {}}},
       [](PrepareTest& f) { f.seed_holding("mine", "AAPL", "manual"); },
       {"X-98765"},
       {},
       nullptr},
      {"two accounts wait", {{"one", {}}, {"two", {}}}, {}, {"X-98765"}, {}, nullptr},
      {"two statement accounts unmatched", {{"mine", {}}}, {}, {"X-98765", "Y-12345"}, {}, nullptr},
      {"another currency",
       {{"mine", [](core::Account& a) { a.cash_currency = Currency::EUR; }}},
       {},
       {"X-98765"},
       {},
       nullptr},
      {"another type than the statement names",
       {{"mine", {}}},
       {},
       {"X-98765"},
       core::AccountType::Plan401k,
       nullptr},
      {"a number of its own",
       {{"mine", [](core::Account& a) { a.account_number = "555-0000"; }}},
       {},
       {"X-98765"},
       {},
       nullptr},
      {"a broker's statement filled it before",
       {{"mine", {}}},
       [](PrepareTest& f) { f.exec("UPDATE accounts SET broker_id = 'other' WHERE id = 'mine'"); },
       {"X-98765"},
       {},
       nullptr},
      // An empty account kept by snapshots takes a statement's transactions by switching to
      // the ledger, its positions as it is; one with anything in it is never switched.
      {"kept by snapshots, for transactions",
       {{"mine", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; }}},
       {},
       {"X-98765"},
       {},
       "mine",
       false,
       true},
      {"kept by snapshots, for positions alone",
       {{"mine", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; }}},
       {},
       {"X-98765"},
       {},
       "mine",
       true},
      {"kept by snapshots, with a holding",
       {{"mine", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; }}},
       [](PrepareTest& f) { f.seed_holding("mine", "AAPL", "manual"); },
       {"X-98765"},
       {},
       nullptr},
      {"kept by snapshots, with a dated position",
       {{"mine", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; }}},
       [](PrepareTest& f) {
         // Written straight into holding_snapshots, leaving holdings empty, so the account counts
         // as filled only if the dated positions are looked at as well.
         f.exec(
             "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, "
             "currency, source, created_at) VALUES ('mine', 'AAPL', '2024-03-31', '1', '10', 'USD', "
             "'manual', '2024-03-31T00:00:00Z')");
       },
       {"X-98765"},
       {},
       nullptr},
      {"linked to a brokerage",
       {{"mine", [](core::Account& a) { a.linked_via = core::LinkSource::SnapTrade; }}},
       {},
       {"X-98765"},
       {},
       nullptr},
  };
  for (const Case& c : cases) {
    // Rows that name an account are removed before the accounts themselves. Nothing may stay from
    // the case before, because one leftover empty account would be a second candidate and turn an
    // expected match into none.
    exec("DELETE FROM transactions");
    exec("DELETE FROM holdings");
    exec("DELETE FROM holding_snapshots");
    exec("DELETE FROM accounts");
    for (const auto& [id, edit] : c.accounts) seed_account(id, edit);
    // Runs after the accounts are seeded, since the records and updates refer to them.
    if (c.more) c.more(*this);
    std::vector<core::StatementRow> rows;
    std::vector<core::StatementHolding> positions;
    for (const std::string& key : c.statement_accounts) {
      // Positions or transactions, never both, because a snapshot account takes the first as it is
      // and needs a switch to the ledger for the second.
      if (c.positions)
        positions.push_back(holding(key, "AAPL", "3"));
      else
        rows.push_back(row(key, "AAPL", "1", "10"));
    }
    // Copied into a statement that can still be changed, so account details can be added before
    // the plan takes it as const.
    auto st = std::make_shared<core::ParsedStatement>(*statement(rows, positions));
    if (c.stated_type) {
      core::StatementAccount stated;
      stated.key = c.statement_accounts.back();
      stated.account_type = c.stated_type;
      st->account_details.push_back(stated);
    }
    const ImportPlan plan = prepare(st);
    const std::string key = c.statement_accounts.back();
    const auto planned = std::find_if(plan.accounts.begin(), plan.accounts.end(),
                                      [&](const core::import::PlannedAccount& a) { return a.key == key; });
    // Stops here if the key is missing, since the iterator is dereferenced below.
    ASSERT_NE(planned, plan.accounts.end()) << c.name;
    if (c.want) {
      EXPECT_EQ(planned->default_choice, core::import::AccountChoice::existing(core::AccountId(c.want)))
          << c.name;
      // This reason marks a guess made by elimination, apart from those given by the matching
      // rules, such as "id" or "last4".
      EXPECT_EQ(planned->match_reason, "waiting") << c.name;
      // The review's rows: ready, none refused for the account's tracking.
      const ImportPlan built = ImportPlan::build(plan, plan.decisions);
      // Checked both ways: a snapshot account given transactions must be listed, and one given
      // positions alone must not.
      EXPECT_EQ(built.ledger_switches.contains(c.want), c.switches) << c.name;
      EXPECT_EQ(built.needs_attention, 0u) << c.name;
    } else {
      EXPECT_TRUE(planned->default_choice.as<core::import::AccountChoice::New>()) << c.name;
      EXPECT_EQ(planned->match_reason, std::nullopt) << c.name;
    }
  }
}

TEST_F(PrepareTest, SecurityProposalsInTheirOrder) {
  seed_security("AAPL");
  // The id differs from the symbol and the ticker is in small letters, so BRK.B can be found only
  // by a ticker comparison that ignores case.
  seed_security("BRKB", [](core::Security& s) { s.ticker = "brk.b"; });
  // Neither the id nor the ticker equals IBM, which leaves the CUSIP as the only link. The
  // statement writes it with spaces around it, so it also has to be trimmed.
  seed_security("IBM-ID", [](core::Security& s) {
    s.ticker = "IBM.OLD";
    s.cusip = "459200101";
  });
  FakeSymbolSearch search;
  // The first hit is for another symbol and must be passed over. The second equals VTI apart from
  // case, and its name is stored without the surrounding spaces.
  search.answers["VTI"] = {{"VTIX", "Other", "NMS", "ETF"}, {"vti", "  Vanguard Total  ", "PCX", "ETF"}};
  search.answers["NOPE"] = {{"NOPEX", "Something", "NMS", "EQUITY"}};
  search.answers["QQQM"] = {{"QQQM", "", "NMS", "FUTURE"}};
  // AAPL appears in one row and one holding, which makes its count 2. SAP has no entry in the
  // search table, so its proposal rests on the file alone, with the currency of its row.
  auto st = statement({row("A", "AAPL", "1", "10"), row("A", "BRK.B", "1", "10"), row("A", "IBM", "1", "10"),
                       row("A", "VTI", "1", "10"), row("A", "NOPE", "1", "10"), row("A", "QQQM", "1", "10"),
                       row("A", "SAP", "1", "10", day(2024, 3, 1), core::TransactionKind::Buy, Currency::EUR),
                       row("A", "CASH", "0", "5")},
                      {holding("A", "AAPL", "5")},
                      {{"IBM", "Intl Business", " 459200101 "}, {"NOPE", "Nope Corp", std::nullopt}});
  const ImportPlan plan = prepare(st, &search);

  // The statement's securities come first, then its tickers; cash is no security.
  std::vector<std::string> keys;
  for (const auto& s : plan.securities) keys.push_back(s.key);
  // The tickers after IBM and NOPE are in alphabetical order, not that of the rows, where VTI came
  // before QQQM.
  EXPECT_EQ(keys, (std::vector<std::string>{"IBM", "NOPE", "AAPL", "BRK.B", "QQQM", "SAP", "VTI"}));

  EXPECT_EQ(security(plan, "AAPL").default_choice, SecurityChoice::existing(core::SecurityId("AAPL")));
  EXPECT_EQ(security(plan, "AAPL").match_source, "ticker");
  EXPECT_EQ(security(plan, "AAPL").row_count, 2u);
  EXPECT_EQ(security(plan, "BRK.B").default_choice, SecurityChoice::existing(core::SecurityId("BRKB")));
  EXPECT_EQ(security(plan, "BRK.B").match_source, "ticker");
  EXPECT_EQ(security(plan, "IBM").default_choice, SecurityChoice::existing(core::SecurityId("IBM-ID")));
  EXPECT_EQ(security(plan, "IBM").match_source, "cusip");

  const auto& vti = security(plan, "VTI");
  EXPECT_EQ(vti.default_choice, created("Vanguard Total", core::SecurityType::Etf));
  EXPECT_EQ(vti.match_source, "lookup");
  // An ASSERT, as the candidate is dereferenced on the next line.
  ASSERT_TRUE(vti.lookup_candidate);
  EXPECT_EQ(vti.lookup_candidate->name, "Vanguard Total");
  // No hit under the query's own symbol: the file's description names it.
  EXPECT_EQ(security(plan, "NOPE").default_choice, created("Nope Corp"));
  // A name taken from the file is no match, so no source is given and the security is proposed as
  // new.
  EXPECT_EQ(security(plan, "NOPE").match_source, std::nullopt);
  EXPECT_FALSE(security(plan, "NOPE").lookup_candidate);
  // A nameless hit is named by its symbol; a type the service gives but we do not know is Stock.
  EXPECT_EQ(security(plan, "QQQM").default_choice, created("QQQM"));
  EXPECT_EQ(security(plan, "SAP").default_choice, created("SAP", core::SecurityType::Stock, Currency::EUR));
  // Symbols stored already were never sent.
  EXPECT_EQ(search.queries, (std::vector<std::string>{"NOPE", "QQQM", "SAP", "VTI"}));
}

TEST_F(PrepareTest, OfflineOrFailedSearchFallsBackToTheFile) {
  FakeSymbolSearch search;
  search.answers["MSFT"] = {{"MSFT", "Microsoft", "NMS", "EQUITY"}};
  // AMD's lookup fails while MSFT's answers, to show that one failure does not spoil the other.
  search.failing = {"AMD"};
  auto st = statement({row("A", "AMD", "1", "10"), row("A", "MSFT", "1", "10")}, {},
                      {{"AMD", "Advanced Micro", std::nullopt}});
  {
    // Each block has its own capture, so the records of one run cannot be counted in the other.
    log::Capture capture;
    const ImportPlan plan = prepare(st, &search, /*online=*/false);
    // The source is passed in but must stay unused while offline. AMD then takes the file's
    // description, and MSFT, which has none, its own symbol.
    EXPECT_TRUE(search.queries.empty());
    EXPECT_EQ(security(plan, "AMD").default_choice, created("Advanced Micro"));
    EXPECT_EQ(security(plan, "MSFT").default_choice, created("MSFT"));
    // Working offline is no failure, so nothing is logged.
    EXPECT_TRUE(capture.records().empty());
  }
  {
    log::Capture capture;
    const ImportPlan plan = prepare(st, &search, /*online=*/true);
    EXPECT_EQ(search.queries, (std::vector<std::string>{"AMD", "MSFT"}));
    // The failure is logged once and the plan still succeeds, with AMD named as it was offline.
    EXPECT_EQ(capture.count("yahoo lookup_symbol failed"), 1u);
    EXPECT_EQ(security(plan, "AMD").default_choice, created("Advanced Micro"));
    EXPECT_EQ(security(plan, "MSFT").match_source, "lookup");
  }
}

TEST_F(PrepareTest, StoredRowsForDuplicatesAndCash) {
  seed_account("A");
  seed_account("B");
  seed_security("AAPL");
  // Two cash securities in EUR, so the plan has to choose. This one has the id an import would
  // give and the source "upload"; the other was seeded without that source.
  seed_security("CASH-EUR", [](core::Security& s) {
    s.security_type = core::SecurityType::Cash;
    s.currency = Currency::EUR;
    s.source = "upload";
  });
  seed_security("EURCASH", [](core::Security& s) {
    s.security_type = core::SecurityType::Cash;
    s.currency = Currency::EUR;
  });
  const auto txn = [](const char* id, const char* account, const char* source) {
    return stored_buy(id, account, source);
  };
  // The sync's row counts by the signature its values give, not by the column.
  seed_transaction(txn("s1", "A", "snaptrade"), "snaptrade:s1");
  seed_transaction(txn("p1", "B", "plaid"), "plaid:p1");
  // Rows that came from files count by the key stored with them, the reverse of the synced rows
  // above. The "#2" stays part of the key, so both are kept as separate entries.
  seed_transaction(txn("f1", "A", "csv"), "file-key");
  seed_transaction(txn("f2", "B", "ofx"), "file-key#2");
  // Of the two holdings only A-AAPL is expected in the plan; B's is a manual one, in an account
  // the statement does not name.
  seed_holding("A", "AAPL", "snaptrade");
  seed_holding("B", "AAPL", "manual");

  // Two of the four rows are in USD and one each in EUR and GBP, which makes USD the statement's
  // currency.
  auto st = statement({row("A", "CASH", "0", "5"),
                       row("A", "CASH", "0", "5", day(2024, 3, 1), core::TransactionKind::Buy, Currency::EUR),
                       row("A", "CASH", "0", "5", day(2024, 3, 1), core::TransactionKind::Buy, Currency::GBP),
                       row("A", "AAPL", "1", "10")});
  const ImportPlan plan = prepare(st);

  // Computed from the same values that were seeded, so the expected keys follow the signature
  // function and do not spell out its format.
  const auto sig_a = core::transaction::signature(txn("s1", "A", "snaptrade"));
  const auto sig_b = core::transaction::signature(txn("p1", "B", "plaid"));
  EXPECT_EQ(plan.existing_signature_counts,
            (std::unordered_map<std::string, uint64_t>{{sig_a, 1}, {sig_b, 1}}));
  EXPECT_EQ(plan.existing_signature_keys, (std::unordered_set<std::string>{"file-key", "file-key#2"}));
  EXPECT_EQ(plan.existing_holding_ids, (std::unordered_set<std::string>{"A-AAPL"}));
  // USD is the statement's currency and nothing holds "CASH" yet; EUR prefers the security
  // not written by an import; GBP gets the id the commit will create.
  EXPECT_EQ(plan.cash_securities,
            (std::map<Currency, core::SecurityId>{{Currency::USD, core::SecurityId("CASH")},
                                                  {Currency::EUR, core::SecurityId("EURCASH")},
                                                  {Currency::GBP, core::SecurityId("CASH-GBP")}}));
}

TEST_F(PrepareTest, BareCashIdTakenGivesTheCurrencyId) {
  // A stock already owns the id CASH, so cash cannot use it even in the statement's own currency,
  // and the plan falls back to CASH-USD.
  seed_security("CASH", [](core::Security& s) { s.security_type = core::SecurityType::Stock; });
  const ImportPlan plan = prepare(statement({row("A", "CASH", "0", "5")}));
  EXPECT_EQ(plan.cash_securities,
            (std::map<Currency, core::SecurityId>{{Currency::USD, core::SecurityId("CASH-USD")}}));
}

TEST_F(PrepareTest, FailedReadIsTheError) {
  // Makes one of the reads fail. The plan must then come back as an error that names the table,
  // not as a plan that treats the account as having no holdings.
  exec("DROP TABLE holdings");
  // Calls prepare_plan directly, because the fixture's prepare() would report the expected error
  // as a test failure.
  auto plan = prepare_plan(statement({row("A", "X", "1", "1")}), *repo, nullptr, false);
  ASSERT_FALSE(plan.ok());
  EXPECT_NE(plan.error().fmt().find("holdings"), std::string::npos) << plan.error().fmt();
}

}  // namespace
}  // namespace vek::data::import_commit
