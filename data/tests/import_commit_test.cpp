// The import commit on a migrated temporary database: what it writes, what it merges,
// the audit trail, the stale-plan and unfinished-plan refusals, and that a failure at any
// write leaves the database as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/ledger_cash.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "import_commit_fixture.h"

namespace vek::data::import_commit {
namespace {

using namespace import_testing;
using core::Currency;
using core::import::AccountChoice;
using core::import::ImportDecisions;
using core::import::ImportPlan;
using core::import::RowKind;
using core::import::SecurityChoice;

// Each test plans with plan(), commits with commit() or commit_ok(), then reads the database
// through lines() and the progress through events. The helpers return values, so they use EXPECT,
// because googletest allows ASSERT only in void functions. After a failed helper the test goes on
// with an empty plan or summary, so the first failure printed is the one to read.
struct CommitTest : ImportFixture {
  ImportPlan plan(std::shared_ptr<const core::ParsedStatement> st) {
    // No symbol search is handed over here, so a plan made this way asks nothing outside the
    // database. The two-connection test calls prepare_plan itself because it needs look-ups.
    auto p = prepare_plan(std::move(st), *repo, nullptr, false);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().fmt());
    return p.ok() ? std::move(*p) : ImportPlan{};
  }
  repo::RepoResult<CommitSummary> commit(const ImportPlan& base, const ImportDecisions& decisions = {}) {
    // Progress is kept for the latest commit only. A test that compares texts() or events has to
    // do so before it commits again.
    events.clear();
    return commit_import(*repo, base, decisions, [this](const ImportProgress& e) { events.push_back(e); });
  }
  CommitSummary commit_ok(const ImportPlan& base, const ImportDecisions& decisions = {}) {
    auto r = commit(base, decisions);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
    return r.ok() ? *r : CommitSummary{};
  }
  // The audit rows the commit itself writes (the stores add their own per row).
  std::vector<std::string> import_audit() {
    // Ordering by id gives the order in which the entries were written, which the tests compare as
    // well as the wording. The actor condition keeps out entries with the action 'import' that
    // somebody other than the import is recorded for.
    return lines(
        "SELECT action, detail, actor FROM audit_log WHERE action IN ('import_decision', 'snapshot_written') "
        "OR (action = 'import' AND actor = 'import') ORDER BY id");
  }
  // Started and Finished have no text and drop out here, so an index into texts() is not an index
  // into events. In a commit with one matched account, texts()[0] is the account and events[0] is
  // Started.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (auto t = progress_text(e)) out.push_back(*t);
    return out;
  }
  // The table name is pasted into the SQL, so pass only literal names. COUNT(*) returns one row
  // even for an empty table, which is why at(0) finds something.
  int64_t scalar_count(const std::string& table) {
    return std::stoll(lines("SELECT COUNT(*) AS n FROM " + table).at(0));
  }
  std::vector<ImportProgress> events;
};

// Builds the expected summary in the member order of CommitSummary. The sixth member is fixed at
// 0, so every comparison made through this helper also demands a zero there.
CommitSummary summary(uint64_t accounts, uint64_t securities, uint64_t inserted, uint64_t merged,
                      uint64_t excluded, uint64_t holdings, uint64_t kept) {
  return {accounts, securities, inserted, merged, excluded, 0, holdings, kept};
}

// Two rows alike in every field are two real trades, not one repeated. The first takes the plain
// signature and the second the same with "#2", so a second import counts the occurrences in the
// same way and finds both: 2 inserted the first time, 0 inserted and 2 merged the second.
TEST_F(CommitTest, IdenticalRowsThenReimport) {
  seed_account("A");
  seed_security("AAPL");
  auto st = statement({row("A", "AAPL", "1", "10"), row("A", "AAPL", "1", "10")});
  // The ledger's position is the one holding the rows move.
  EXPECT_EQ(commit_ok(plan(st)), summary(0, 0, 2, 0, 0, 1, 0));
  const std::string sig =
      core::transaction::signature(core::AccountId("A"), day(2024, 3, 1), core::TransactionKind::Buy,
                                   core::SecurityId("AAPL"), dec("1"), dec("10"));
  // The id is made of the format, the file's hash and the row's place counted from 1, so the two
  // equal rows still get different ids.
  EXPECT_EQ(lines("SELECT id, signature, source FROM transactions ORDER BY id"),
            (std::vector<std::string>{"csv-abc123-1|" + sig + "|csv", "csv-abc123-2|" + sig + "#2|csv"}));

  // The same file again: every row finds its key.
  EXPECT_EQ(commit_ok(plan(st)), summary(0, 0, 0, 2, 0, 0, 0));
  EXPECT_EQ(scalar_count("transactions"), 2);
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"Matched account A to A", "1 security matched, 0 created",
                                      "0 new transactions, 2 already present", "0 holdings updated"}));
  // Finished comes last and carries the same summary the call returns, so a listener needs no
  // other source for the totals.
  EXPECT_EQ(events.back(), ImportProgress{ImportProgress::Finished{summary(0, 0, 0, 2, 0, 0, 0)}});
  EXPECT_EQ(events.front(),
            (ImportProgress{ImportProgress::Started{"export.csv", "csv", "generic", 2, 0, 1}}));
}

// A statement writes a sale's shares negative; stored, they are positive as every other
// sale's, and only a transfer keeps its sign (which way the shares moved).
TEST_F(CommitTest, StoredQuantitiesFollowOneRule) {
  seed_account("A");
  seed_security("AAPL");
  using K = core::TransactionKind;
  // The rows fall on three successive days, so ordering by trade_date below gives them back in
  // statement order. The sale of -2 is stored as 2, while the transfer of -1 stays -1.
  auto st = statement({row("A", "AAPL", "5", "50"), row("A", "AAPL", "-2", "-20", day(2024, 3, 2), K::Sell),
                       row("A", "AAPL", "-1", "0", day(2024, 3, 3), K::Transfer)});
  commit_ok(plan(st));
  EXPECT_EQ(lines("SELECT kind, quantity FROM transactions ORDER BY trade_date"),
            (std::vector<std::string>{"buy|5", "sell|2", "transfer|-1"}));
}

// A row from the brokerage sync stands for one occurrence of the trade, not for all rows like it.
// With one stored and three in the statement, one statement row merges and two are inserted. Their
// suffixes start at "#2" because the synced row already counts as the first occurrence.
TEST_F(CommitTest, SyncedRowAbsorbsOneStatementRow) {
  seed_account("A");
  seed_security("AAPL");
  const core::Transaction t = stored_buy("st-1", "A", "snaptrade", "1", "10", day(2024, 3, 1));
  seed_transaction(t, "snaptrade:st-1");
  auto st =
      statement({row("A", "AAPL", "1", "10"), row("A", "AAPL", "1", "10"), row("A", "AAPL", "1", "10")});
  EXPECT_EQ(commit_ok(plan(st)), summary(0, 0, 2, 1, 0, 1, 0));
  const std::string sig = core::transaction::signature(t);
  EXPECT_EQ(lines("SELECT signature FROM transactions WHERE source = 'csv' ORDER BY signature"),
            (std::vector<std::string>{sig + "#2", sig + "#3"}));
}

// Covers the ways a statement account finds its home: a number inside a nickname, the last digits
// after a mask, an account that already has another number, a proposed new account, and new
// accounts the user has edited. A recorded number fills an empty field and does not replace one:
// acc1 gains U1234567, but acc3 keeps old-1.
TEST_F(CommitTest, AccountsMatchedRecordedAndCreated) {
  seed_account("acc1", [](core::Account& a) { a.nickname = "Roth IRA (U1234567)"; });
  seed_account("acc2", [](core::Account& a) {
    a.nickname = "Joint xx5678";
    a.display_name = "Joint";
  });
  seed_account("acc3", [](core::Account& a) {
    a.account_number = "old-1";
    a.nickname = "Old (Z-77777)";
  });
  seed_account("TAKEN1");
  seed_security("AAPL");
  auto st = statement({row("U1234567", "AAPL", "1", "10"), row("5678", "AAPL", "1", "11"),
                       row("Z-77777", "AAPL", "1", "12"), row("NEW1", "AAPL", "1", "13"),
                       row("NEW2", "AAPL", "1", "14"), row("NEW3", "AAPL", "1", "15")});
  ImportDecisions d;
  // An edited name is stored as the display name and leaves the nickname empty, whereas the
  // untouched proposal for NEW1 is stored as the nickname "Imported NEW1". The emptied institution
  // comes back as "Imported".
  core::AccountInput renamed = core::Account::new_imported("NEW2", Currency::USD);
  renamed.name = "My broker";
  renamed.institution = "";
  d.account_overrides["NEW2"] = AccountChoice::create(renamed);
  core::AccountInput clash = core::Account::new_imported("NEW3", Currency::USD);
  // Without its spaces this number equals the id of an account that already exists. The new
  // account is expected under a generated id, with the number stored as typed, spaces included.
  clash.account_number = " TAKEN1 ";
  d.account_overrides["NEW3"] = AccountChoice::create(clash);

  EXPECT_EQ(commit_ok(plan(st), d), summary(3, 0, 6, 0, 0, 6, 0));
  // SQLite compares text by bytes, so capitals sort before small letters: TAKEN1 comes before acc1
  // although it was seeded last, and NEW1 and NEW2 come before "manual-". That keeps the account
  // with the generated id at index 6 whatever its digits are.
  const auto accounts = lines(
      "SELECT id, institution, source, nickname, display_name, account_number FROM accounts ORDER BY "
      "created_at, id");
  ASSERT_EQ(accounts.size(), 7u);
  EXPECT_EQ(accounts[0], "TAKEN1|Broker|manual|<null>|<null>|<null>");
  EXPECT_EQ(accounts[1], "acc1|Broker|manual|Roth IRA (U1234567)|<null>|U1234567");
  EXPECT_EQ(accounts[2],
            "acc2|Broker|manual|Joint xx5678|Joint|<null>");  // four characters are never recorded
  EXPECT_EQ(accounts[3], "acc3|Broker|manual|Old (Z-77777)|<null>|old-1");
  EXPECT_EQ(accounts[4], "NEW1|Imported|upload|Imported NEW1|<null>|NEW1");
  EXPECT_EQ(accounts[5], "NEW2|Imported|upload|<null>|My broker|NEW2");
  const std::string manual = accounts[6].substr(0, accounts[6].find('|'));
  // The generated id is "manual-", 7 characters, followed by 12 lower-case hex digits, hence 19.
  // The digits differ from run to run, so only their length and alphabet are checked.
  EXPECT_EQ(manual.size(), 19u);
  EXPECT_TRUE(manual.starts_with("manual-")) << manual;
  EXPECT_EQ(manual.find_first_not_of("0123456789abcdef", 7), std::string::npos) << manual;
  EXPECT_EQ(accounts[6].substr(manual.size()), "|Imported|upload|<null>|NEW3| TAKEN1 ");

  // Accounts are reported in the order of their statement keys, not of the rows: "5678" sorts
  // first although its row is the second. The name shown prefers the display name over the
  // nickname, so acc2 appears as Joint.
  EXPECT_EQ(
      texts(),
      (std::vector<std::string>{
          "Matched account 5678 to Joint", "Created account NEW1 (no brokerage link)",
          "Created account NEW2 (no brokerage link)", "Created account NEW3 (no brokerage link)",
          "Matched account U1234567 to Roth IRA (U1234567)", "Matched account Z-77777 to Old (Z-77777)",
          "1 security matched, 0 created", "6 new transactions, 0 already present", "6 holdings updated"}));
  // Only what the user changed is audited as a decision. NEW1 was created as proposed and has no
  // entry of its own, so three accounts are created but the overrides number 2.
  EXPECT_EQ(
      import_audit(),
      (std::vector<std::string>{
          "import|recorded account number U1234567 for account acc1 from export.csv|import",
          "import_decision|import export.csv: account NEW2 -> new account \"My broker\" (ledger)|user",
          "import_decision|import export.csv: account NEW3 -> new account \"NEW3\" (ledger)|user",
          "import|imported csv from export.csv (sha256 abc123): 6 transactions inserted, 0 merged with "
          "synced "
          "rows, 0 skipped, 6 holdings, 0 holdings left to the provider snapshot, 3 accounts created, 0 "
          "securities created; overrides: 2|import"}));
}

// A symbol no security may take leaves its row out with a warning; the other rows import.
TEST_F(CommitTest, BadTickersLeaveTheirRowsOutAndTheRestImports) {
  seed_account("A");
  // The symbols are a control character, a text of 10,000 letters, an emoji, a zero-width space,
  // and 33 letters, one above the limit of 32. The first literal is split because "\x01B" would be
  // read as one hex escape and lose the letter B.
  const std::vector<std::string> bad = {
      "A\x01"
      "B",
      std::string(10'000, 'X'), "\xF0\x9F\x98\x80", "AB\xE2\x80\x8B", std::string(33, 'Y')};
  std::vector<core::StatementRow> rows = {row("A", "AAPL", "1", "10")};
  for (const std::string& symbol : bad) rows.push_back(row("A", symbol, "1", "10"));
  auto st = statement(rows, {holding("A",
                                     "\x7F"
                                     "Z",
                                     "3"),
                             holding("A", "MSFT", "2")});

  const ImportPlan p = plan(st);
  ASSERT_TRUE(p.statement);
  // Five rows and one position are left out, 6 in all, each with its own warning. Row numbers in
  // warnings count from 1 and include the good rows, so the first bad symbol, behind the AAPL row,
  // is "Row 2". The position's warning follows those of the rows, at index 5.
  EXPECT_EQ(p.file_skipped, bad.size() + 1);
  const std::vector<std::string>& warnings = p.statement->warnings;
  ASSERT_EQ(warnings.size(), bad.size() + 1);
  EXPECT_EQ(warnings[0],
            "Row 2 left out: a ticker holds only letters, digits and printable signs such as . - ^ = (no "
            "control characters or emoji)");
  EXPECT_EQ(warnings[1], "Row 3 left out: a ticker is at most 32 characters; this one has 10000");
  // A position has no row number, so its warning names the account. The 35 characters compared end
  // just inside the reason, which shows that a reason follows without fixing its wording.
  EXPECT_EQ(warnings[5].substr(0, 35), "A position of account A left out: a");
  EXPECT_EQ(p.securities.size(), 2u);

  commit_ok(p);
  EXPECT_EQ(lines("SELECT id FROM securities ORDER BY id"), (std::vector<std::string>{"AAPL", "MSFT"}));
  EXPECT_EQ(scalar_count("transactions"), 1);
}

// A later statement reporting a position already held dates the holding again, but the
// shares arrived when the first statement gave them: their arrival stays on that day.
TEST_F(CommitTest, ALaterStatementLeavesThePositionsArrivalDay) {
  seed_account("A");
  // Makes a statement with one position on a given day. The shared statement is const, so the
  // date's file hash is set on a copy. Each call takes its own hash because the two statements
  // stand for two different files.
  auto dated = [](const char* quantity, core::Date on, const char* file) {
    core::StatementHolding h = holding("A", "MSFT", quantity);
    h.as_of = *core::start_of_day(on);
    auto st = std::make_shared<core::ParsedStatement>(*statement({}, {h}));
    st->file_sha256 = file;
    return std::shared_ptr<const core::ParsedStatement>(std::move(st));
  };
  // Works the arrival out from the stored accounts and holdings, with no transactions passed in,
  // so the day can come only from what the commit stored for the holding. A failed read, or
  // anything but exactly one arrival, gives nullopt, which no expected day equals.
  auto arrival_day = [&]() -> std::optional<core::Date> {
    auto accounts = repo::list_accounts(*repo);
    auto held = repo::list_holdings(*repo);
    auto securities = repo::list_securities(*repo);
    EXPECT_TRUE(accounts.ok() && held.ok() && securities.ok());
    if (!accounts.ok() || !held.ok() || !securities.ok()) return std::nullopt;
    core::valuation::SecurityMap by_id;
    for (const auto& s : *securities) by_id.insert_or_assign(s.id, s);
    const auto arrived = core::ledger_cash::arrivals(*accounts, *held, {}, by_id);
    if (arrived.size() != 1) return std::nullopt;
    return arrived.front().day;
  };
  commit_ok(plan(dated("5", day(2024, 3, 31), "first")));
  EXPECT_EQ(arrival_day(), day(2024, 3, 31));
  commit_ok(plan(dated("5", day(2024, 6, 30), "second")));
  // The holding's own date moves to June with the second statement while the arrival stays in
  // March. The two days must be kept apart: dating the arrival by as_of would make the shares seem
  // to come in anew with every statement.
  EXPECT_EQ(lines("SELECT substr(as_of, 1, 10) FROM holdings"), std::vector<std::string>{"2024-06-30"});
  EXPECT_EQ(arrival_day(), day(2024, 3, 31));
}

// A statement account the rules refuse to create (its key becomes its name) leaves its rows
// and positions out, each with a warning; the other accounts import.
TEST_F(CommitTest, AStatementAccountTheRulesRefuseLeavesItsRowsOut) {
  seed_account("A");
  struct Case {
    const char* name;
    std::string key;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a bell", "Main\x07", "account name contains control characters (U+0007)"},
      {"an escape sequence", "Joint\x1b[31m", "account name contains control characters (U+001B)"},
      {"a right-to-left override",
       "Main \xE2\x80\xAE"
       "kcab",
       "account name contains text direction characters (U+202E)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that refer to a security go before the securities themselves. Accounts are not cleared,
    // so A stays for all cases, and the later count of one account shows that the refused key
    // created none.
    for (const char* table : {"transactions", "holdings", "securities"})
      exec(std::string("DELETE FROM ") + table);
    // AAPL is named by a good row and by a refused one, MSFT only by refused entries. AAPL must
    // therefore stay in the plan and MSFT must vanish from it. Two rows and one position are left
    // out, which gives the 3 expected below.
    auto st =
        statement({row("A", "AAPL", "1", "10"), row(c.key, "MSFT", "2", "20"), row(c.key, "AAPL", "1", "10")},
                  {holding(c.key, "MSFT", "2")});
    const ImportPlan p = plan(st);
    ASSERT_TRUE(p.statement);
    EXPECT_EQ(p.file_skipped, 3u);
    EXPECT_EQ(p.statement->left_out, 3u) << "they read well: the review does not call them unreadable";
    EXPECT_EQ(p.statement->warnings,
              (std::vector<std::string>{"Row 2 left out: " + c.why, "Row 3 left out: " + c.why,
                                        "A position of symbol MSFT left out: " + c.why}));
    ASSERT_EQ(p.accounts.size(), 1u);
    EXPECT_EQ(p.securities.size(), 1u) << "MSFT is named by left-out rows only";

    commit_ok(p);
    EXPECT_EQ(scalar_count("accounts"), 1);
    EXPECT_EQ(scalar_count("transactions"), 1);
    EXPECT_EQ(lines("SELECT id FROM securities"), std::vector<std::string>{"AAPL"});
  }
}

// An account the import creates follows the rules of one typed in the window; a refused one
// writes nothing of the import.
TEST_F(CommitTest, NewAccountsFollowTheAccountRules) {
  seed_security("AAPL");
  struct Case {
    const char* name;
    std::function<void(core::AccountInput&)> edit;
    // For a refused account this is a part of the message to look for, not the whole of it.
    std::string error;  // empty: created
  };
  const std::vector<Case> cases = {
      {"zero-width spaces only", [](auto& a) { a.name = "\xE2\x80\x8B\xE2\x80\x8B"; },
       "account NEW: account name has no visible characters"},
      {"a right-to-left override",
       [](auto& a) {
         a.name =
             "Main \xE2\x80\xAE"
             "kcab";
       },
       "account name"},
      {"a control character in the institution", [](auto& a) { a.institution = "Bank\x07"; }, "institution"},
      {"5,000 digits of number", [](auto& a) { a.account_number = std::string(5'000, '7'); },
       "account number"},
      {"a plain rename", [](auto& a) { a.name = "My broker"; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accounts are emptied too, so the count after each case speaks of that case alone. AAPL stays
    // seeded, which leaves the account as the one new thing the import has to create.
    for (const char* table : {"transactions", "holdings", "accounts"})
      exec(std::string("DELETE FROM ") + table);
    ImportDecisions d;
    core::AccountInput draft = core::Account::new_imported("NEW", Currency::USD);
    c.edit(draft);
    d.account_overrides["NEW"] = AccountChoice::create(draft);
    auto r = commit(plan(statement({row("NEW", "AAPL", "1", "10")})), d);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
      EXPECT_EQ(scalar_count("accounts"), 1);
      continue;
    }
    // Here the user's own edit breaks the rules, so the whole commit fails. That differs from a
    // bad key in the file, which costs only its rows and a warning when the plan is made.
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().fmt().find(c.error), std::string::npos) << r.error().fmt();
    EXPECT_EQ(scalar_count("accounts"), 0);
    EXPECT_EQ(scalar_count("transactions"), 0);
  }

  // A statement key too long to be a number still names the account; it is kept as no number.
  const std::string long_key = "Joint brokerage account of the household";
  // The account of the last case is still in the table, so the query picks this one by its name.
  // The key of 40 characters goes into the nickname, and the number stays null rather than being
  // cut short.
  commit_ok(plan(statement({row(long_key, "AAPL", "1", "10")})));
  EXPECT_EQ(lines("SELECT account_number FROM accounts WHERE nickname LIKE '%household%'"),
            (std::vector<std::string>{"<null>"}));
}

// The symbol CASH means a different security for each currency. Dollars get CASH, euros get
// CASH-EUR, and pounds go to GBPCASH because a cash security in that currency already exists,
// whatever its id. Four rows in three currencies thus create two securities.
TEST_F(CommitTest, CashSecuritiesByCurrency) {
  seed_account("A");
  seed_security("GBPCASH", [](core::Security& s) {
    s.security_type = core::SecurityType::Cash;
    s.currency = Currency::GBP;
  });
  auto cash = [](Currency c, const char* amount) {
    return row("A", "CASH", "0", amount, day(2024, 3, 1), core::TransactionKind::Interest, c);
  };
  auto st = statement({cash(Currency::USD, "1"), cash(Currency::USD, "2"), cash(Currency::EUR, "3"),
                       cash(Currency::GBP, "4")},
                      {holding("A", "CASH", "50", Currency::EUR)});
  // The four interest rows carry a quantity of 0 and move no position. The one holding written is
  // the 50 euros the statement reports.
  EXPECT_EQ(commit_ok(plan(st)), summary(0, 2, 4, 0, 0, 1, 0));
  EXPECT_EQ(lines("SELECT id, name, ticker, security_type, currency, source FROM securities ORDER BY id"),
            (std::vector<std::string>{"CASH|Cash|CASH|cash|USD|upload",
                                      "CASH-EUR|Cash (EUR)|CASH-EUR|cash|EUR|upload",
                                      "GBPCASH|GBPCASH Inc.|GBPCASH|cash|GBP|manual"}));
  EXPECT_EQ(lines("SELECT security_id FROM transactions ORDER BY id"),
            (std::vector<std::string>{"CASH", "CASH", "CASH-EUR", "GBPCASH"}));
  EXPECT_EQ(lines("SELECT id, quantity, source FROM holdings"),
            (std::vector<std::string>{"A-CASH-EUR|50|upload"}));
}

// Each row takes another path: VTI is created with the name and CUSIP given in the statement, XYZ
// as the user's choice says, JUNK is skipped and ABC goes to the existing OLD. That makes 2
// securities created, 3 rows inserted and 1 excluded.
TEST_F(CommitTest, NewSecuritiesFromChoices) {
  seed_account("A");
  seed_security("OLD");
  auto st = statement({row("A", "VTI", "1", "10"), row("A", "XYZ", "1", "10"), row("A", "JUNK", "1", "10"),
                       row("A", "ABC", "1", "10")},
                      {}, {{"VTI", "Vanguard Total", " 922908769"}});
  ImportDecisions d;
  // The choice gives no value for its first member, and the stored name falls back to the symbol.
  // Type and currency come from the choice, so XYZ is held in euros although its row is not.
  d.security_overrides["XYZ"] =
      SecurityChoice::create({std::nullopt, core::SecurityType::Bond, Currency::EUR});
  d.security_overrides["JUNK"] = SecurityChoice::skip();
  d.security_overrides["ABC"] = SecurityChoice::existing(core::SecurityId("OLD"));
  EXPECT_EQ(commit_ok(plan(st), d), summary(0, 2, 3, 0, 1, 3, 0));
  EXPECT_EQ(lines("SELECT id, ticker, name, cusip, security_type, currency, source, kind FROM securities "
                  "ORDER BY id"),
            (std::vector<std::string>{"OLD|OLD|OLD Inc.|<null>|stock|USD|manual|held",
                                      "VTI|VTI|Vanguard Total| 922908769|stock|USD|upload|held",
                                      "XYZ|XYZ|XYZ|<null>|bond|EUR|upload|held"}));
  // The ids jump from 2 to 4 because the number is the row's place in the statement, not a count
  // of rows written. Skipping JUNK therefore does not change the ids of the rows after it.
  EXPECT_EQ(lines("SELECT id, security_id FROM transactions ORDER BY id"),
            (std::vector<std::string>{"csv-abc123-1|VTI", "csv-abc123-2|XYZ", "csv-abc123-4|OLD"}));
  EXPECT_EQ(import_audit()[0], "import_decision|import export.csv: symbol ABC -> existing security OLD|user");
  EXPECT_EQ(import_audit()[1], "import_decision|import export.csv: symbol JUNK -> skipped|user");
  EXPECT_EQ(import_audit()[2], "import_decision|import export.csv: symbol XYZ -> new security (Bond)|user");
}

// What happens to a reported position depends on how the account is tracked and on who wrote the
// holding already there. In L, a new holding is written as "upload", a manual one takes the new
// quantity but stays "manual", and a synced one is left alone. In S, the position is also stored
// as a dated snapshot. Of five positions, 4 are written and 1 is kept.
TEST_F(CommitTest, HoldingsBySnapshotLedgerAndSync) {
  seed_account("L");
  seed_account("S", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; });
  seed_security("AAPL");
  seed_security("MSFT");
  seed_security("IBM");
  seed_holding("L", "MSFT", "snaptrade");
  seed_holding("L", "IBM", "manual");
  auto st = statement({}, {holding("L", "AAPL", "3"), holding("L", "MSFT", "4"), holding("L", "IBM", "5"),
                           holding("S", "AAPL", "6"), holding("S", "IBM", "7")});
  EXPECT_EQ(commit_ok(plan(st)), summary(0, 0, 0, 0, 0, 4, 1));
  EXPECT_EQ(lines("SELECT id, quantity, source FROM holdings ORDER BY id"),
            (std::vector<std::string>{"L-AAPL|3|upload", "L-IBM|5|manual", "L-MSFT|1|snaptrade",
                                      "S-AAPL|6|snapshot", "S-IBM|7|snapshot"}));
  // Only the account tracked by snapshots gets dated rows. Their source is the file's format,
  // "csv", while the holdings made from them say "snapshot".
  EXPECT_EQ(lines("SELECT account_id, security_id, as_of, quantity, source FROM holding_snapshots ORDER BY "
                  "security_id"),
            (std::vector<std::string>{"S|AAPL|2024-03-31|6|csv", "S|IBM|2024-03-31|7|csv"}));
  EXPECT_EQ(texts().back(), "4 holdings updated (1 kept as reported by the brokerage sync)");
  EXPECT_EQ(import_audit(),
            (std::vector<std::string>{
                "snapshot_written|2 snapshot rows for account S from export.csv|import",
                "import|imported csv from export.csv (sha256 abc123): 0 transactions inserted, 0 "
                "merged with synced rows, 0 skipped, 4 holdings, 1 holdings left to the provider "
                "snapshot, 0 accounts created, 0 securities created; overrides: 0|import"}));
}

TEST_F(CommitTest, ExclusionsSkippedAndAudited) {
  seed_account("A");
  seed_security("AAPL");
  auto st = statement({row("A", "AAPL", "1", "10"), row("A", "AAPL", "2", "20"), row("A", "AAPL", "3", "30")},
                      {holding("A", "AAPL", "6")});
  ImportDecisions d;
  // The indexes count from 0, unlike the row numbers in warnings, and rows and positions are
  // numbered separately. The set is given out of order on purpose: the audit lists transactions by
  // index first, then positions.
  d.excluded_rows = {{RowKind::Position, 0}, {RowKind::Transaction, 2}, {RowKind::Transaction, 0}};
  // Three entries are excluded but the summary says 2, because it counts only transactions there.
  // The audit's "overrides: 3" includes the position. One holding is still written, the one the
  // remaining row moves.
  EXPECT_EQ(commit_ok(plan(st), d), summary(0, 0, 1, 0, 2, 1, 0));
  EXPECT_EQ(texts()[2], "1 new transaction, 0 already present, 2 excluded");
  EXPECT_EQ(
      import_audit(),
      (std::vector<std::string>{
          "import_decision|import export.csv: excluded transaction row 0|user",
          "import_decision|import export.csv: excluded transaction row 2|user",
          "import_decision|import export.csv: excluded holding row 0|user",
          "import|imported csv from export.csv (sha256 abc123): 1 transactions inserted, 0 merged with "
          "synced "
          "rows, 2 skipped, 1 holdings, 0 holdings left to the provider snapshot, 0 accounts created, 0 "
          "securities created; overrides: 3|import"}));
}

// An excluded row writes nothing: neither the new security nor the cash it alone names.
TEST_F(CommitTest, ExcludedRowsCreateNoSecurity) {
  seed_account("A");
  seed_security("AAPL");
  auto st = statement(
      {row("A", "EXCL", "1", "10"), row("A", "AAPL", "1", "10"),
       row("A", "CASH", "0", "-5", day(2024, 3, 1), core::TransactionKind::Transfer, Currency::EUR)},
      {holding("A", "ONLYHELD", "3")}, {{"EXCL", "Row to exclude", std::nullopt}});
  ImportDecisions d;
  d.excluded_rows = {{RowKind::Transaction, 0}, {RowKind::Transaction, 2}, {RowKind::Position, 0}};
  EXPECT_EQ(commit_ok(plan(st), d), summary(0, 0, 1, 0, 2, 1, 0));
  EXPECT_EQ(lines("SELECT id FROM securities ORDER BY id"), std::vector<std::string>{"AAPL"});
  // Kept rows still create theirs.
  exec("DELETE FROM transactions");
  // The choice is turned round: only the AAPL row is left out, so EXCL, CASH-EUR and ONLYHELD each
  // have a kept entry that names them, and 3 securities are created.
  d.excluded_rows = {{RowKind::Transaction, 1}};
  EXPECT_EQ(commit_ok(plan(st), d).securities_created, 3u);
  EXPECT_EQ(lines("SELECT id FROM securities ORDER BY id"),
            (std::vector<std::string>{"AAPL", "CASH-EUR", "EXCL", "ONLYHELD"}));
}

// A plan is checked against the database again at commit time, before anything is written. Each
// case changes one thing the plan relied on and expects the exact error, with no transaction,
// audit entry or security left behind.
TEST_F(CommitTest, RefusesStaleOrUnfinishedPlans) {
  struct Case {
    const char* name;
    std::string change;  // SQL run between planning and the commit
    bool drop_symbol;    // the plan lost its proposal for AAPL
    core::CoreError want;
  };
  const std::vector<Case> cases = {
      {"account deleted", "DELETE FROM accounts WHERE id = 'A'", false,
       core::CoreError::stale_plan("account A no longer exists")},
      {"tracking switched", "UPDATE accounts SET tracking = 'snapshot' WHERE id = 'A'", false,
       core::CoreError::stale_plan("account A changed tracking mode")},
      {"security deleted", "DELETE FROM securities WHERE id = 'AAPL'", false,
       core::CoreError::stale_plan("security AAPL no longer exists")},
      {"a row needs a symbol", "", true,
       core::CoreError::invalid_input("1 rows still need an account or a symbol")},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM accounts");
    exec("DELETE FROM securities");
    seed_account("A");
    seed_security("AAPL");
    // The cash row is there to catch a partial write, since committing it would create a cash
    // security, which the last check of the loop looks for. It also needs no proposal of its own:
    // with the proposals cleared, the error counts 1 row, not 2.
    ImportPlan base = plan(statement({row("A", "AAPL", "1", "10"), row("A", "CASH", "0", "5")}));
    if (c.drop_symbol) base.securities.clear();
    if (!c.change.empty()) exec(c.change);
    // Seeding and planning may leave audit entries, so the table is emptied last. Whatever it
    // holds afterwards comes from the commit.
    exec("DELETE FROM audit_log");
    auto r = commit(base);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().error, c.want) << c.name;
    EXPECT_EQ(scalar_count("transactions"), 0) << c.name;
    EXPECT_EQ(scalar_count("audit_log"), 0) << c.name;
    EXPECT_EQ(lines("SELECT id FROM securities WHERE id LIKE 'CASH%'").size(), 0u) << c.name;
  }
}

// Every table's rows as text, to compare a database with its earlier self.
std::map<std::string, std::vector<std::string>> contents(ImportFixture& f);

// Two windows or processes commit one plan through two connections to one file. The
// second refuses with a stale plan and writes nothing, whether it read the database after
// the first commit ended or before (here, while it reports its look-ups).
TEST_F(CommitTest, TheSecondOfTwoCommitsOfOnePlanIsStaleAndWritesNothing) {
  // Opens the file a second time, so the two commits share nothing but the database itself, as two
  // processes would.
  auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWrite);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  SqliteRepository other(std::move(*pool));
  struct Case {
    const char* name;
    std::shared_ptr<const core::ParsedStatement> statement;
    bool first_commits_during_the_second;
    std::string reason;
  };
  const auto rows = statement({row("A", "NEWCO", "1", "10"), row("A", "NEWCO", "2", "20")});
  const auto positions = statement({}, {holding("U9999999", "NEWCO", "1")});
  const std::vector<Case> cases = {
      {"rows, one after the other", rows, false, "the statement was imported since the plan was made"},
      {"rows, at once", rows, true, "the statement was imported since the plan was made"},
      {"a new account, one after the other", positions, false,
       "an account for U9999999 was created since the plan was made"},
      // The second read before the first wrote: the account number it chose is taken.
      {"a new account, at once", positions, true, "the database changed since the plan was made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* table : {"holdings", "transactions", "accounts", "securities", "audit_log"})
      exec(std::string("DELETE FROM ") + table);
    // A number of its own: A waits for no statement, so U9999999 gets an account made for it.
    seed_account("A", [](core::Account& a) { a.account_number = "A-000111"; });
    // NEWCO has to be a new security with a look-up to do. The cases that run both commits at once
    // hang on the LookingUp event, which would not come if the symbol were already known.
    FakeSymbolSearch search;
    search.answers["NEWCO"] = {{"NEWCO", "New Co", "NMS", "EQUITY"}};
    auto prepared = prepare_plan(c.statement, *repo, &search, true);
    ASSERT_TRUE(prepared.ok()) << prepared.error().fmt();
    const ImportPlan base = std::move(*prepared);

    std::map<std::string, std::vector<std::string>> after_first;
    auto first = [&] {
      commit_ok(base);
      after_first = contents(*this);
    };
    if (!c.first_commits_during_the_second) first();
    bool interleaved = false;
    // The first commit runs inside the second one's progress callback. SQLite admits one writer at
    // a time, so this works only while the second holds no write lock as it reports its look-ups.
    // Taking the lock earlier would make the nested commit fail.
    auto second = commit_import(other, base, {}, [&](const ImportProgress& e) {
      if (c.first_commits_during_the_second && std::holds_alternative<ImportProgress::LookingUp>(e.v)) {
        first();
        interleaved = true;
      }
    });
    // Shows that the two commits really overlapped where the case asks for it, and did not where
    // it does not.
    EXPECT_EQ(interleaved, c.first_commits_during_the_second);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().error, core::CoreError::stale_plan(c.reason));
    EXPECT_EQ(contents(*this), after_first);
  }
}

std::map<std::string, std::vector<std::string>> contents(ImportFixture& f) {
  std::map<std::string, std::vector<std::string>> out;
  // The table list is read from the database itself, so a table added later is compared without a
  // change here. SQLite's internal tables are left out.
  for (const std::string& table : f.lines("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                          "LIKE 'sqlite_%' ORDER BY name")) {
    auto rows = f.lines("SELECT * FROM \"" + table + "\"");
    // A SELECT without ORDER BY promises no order, so the rows are sorted before they are
    // compared. Duplicates stay, so a row written twice still shows as a difference.
    std::sort(rows.begin(), rows.end());
    out[table] = std::move(rows);
  }
  return out;
}

TEST_F(CommitTest, AFailedWriteLeavesNothing) {
  seed_account("L");
  seed_account("S", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; });
  seed_account("acc1", [](core::Account& a) { a.nickname = "IRA U1234567"; });
  seed_security("AAPL");
  // The commit's own end is refused by a deferred constraint broken by the last entry.
  exec("CREATE TABLE commit_breaker (account TEXT REFERENCES accounts(id) DEFERRABLE INITIALLY DEFERRED)");
  // The statement gives every kind of write something to do: NEW1 needs an account, NEWCO and the
  // cash row need securities, L takes an ordinary holding and S a snapshot. The exclusion below
  // adds a decision to audit.
  auto st = statement(
      {row("L", "AAPL", "1", "10"), row("NEW1", "NEWCO", "1", "10"), row("U1234567", "CASH", "0", "3")},
      {holding("L", "AAPL", "1"), holding("S", "AAPL", "2")});
  ImportDecisions d;
  d.excluded_rows = {{RowKind::Transaction, 0}};
  const ImportPlan base = plan(st);
  const auto before = contents(*this);

  struct Step {
    const char* name;
    const char* trigger;
    size_t events_before;  // progress events reported before the failing write
  };
  // The counts follow the order of the commit. Started and the match of L make 2 before NEW1 is
  // inserted; NEW1, S and U1234567 bring it to 5 before the securities, then come one event each
  // for securities, transactions and holdings, up to 8. Snapshots are written before the holdings
  // are reported, so they also fail at 7.
  const std::vector<Step> steps = {
      {"account", "BEFORE INSERT ON accounts", 2},
      {"security", "BEFORE INSERT ON securities", 5},
      {"transaction", "BEFORE INSERT ON transactions", 6},
      {"holding", "BEFORE INSERT ON holdings WHEN NEW.source = 'upload'", 7},
      {"snapshot", "BEFORE INSERT ON holding_snapshots", 7},
      {"audit", "BEFORE INSERT ON audit_log WHEN NEW.action = 'import_decision'", 8},
      {"commit", nullptr, 8},
  };
  for (const Step& s : steps) {
    // With no trigger of its own, the last case lets every write succeed. The closing audit entry
    // adds a row that points to no account, and as that constraint is deferred, SQLite checks it
    // only at COMMIT. The error then names the foreign key instead of 'injected'.
    if (s.trigger)
      exec(std::string("CREATE TRIGGER fail_step ") + s.trigger +
           " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    else
      exec(
          "CREATE TRIGGER fail_step AFTER INSERT ON audit_log WHEN NEW.detail LIKE 'imported %' "
          "BEGIN INSERT INTO commit_breaker VALUES ('no such account'); END");
    const auto with_trigger = contents(*this);
    auto r = commit(base, d);
    ASSERT_FALSE(r.ok()) << s.name;
    EXPECT_NE(r.error().fmt().find(s.trigger ? "injected" : "FOREIGN KEY"), std::string::npos)
        << s.name << ": " << r.error().fmt();
    EXPECT_EQ(contents(*this), with_trigger) << s.name;
    EXPECT_EQ(events.size(), s.events_before) << s.name;
    EXPECT_FALSE(std::holds_alternative<ImportProgress::Finished>(events.back().v)) << s.name;
    exec("DROP TRIGGER fail_step");
  }
  // The same plan then commits after all the failures: 1 account, 2 securities, 2 rows inserted, 1
  // excluded, and 3 holdings, which are AAPL in L, AAPL in S and NEWCO in NEW1.
  EXPECT_EQ(contents(*this), before);
  // Nothing was left half-done: the same plan commits whole afterwards.
  EXPECT_EQ(commit_ok(base, d), summary(1, 2, 2, 0, 1, 3, 0));
}

// A newcomer's empty account kept by snapshots takes a statement of transactions: the commit
// switches it to the ledger in the transaction that writes the rows, audited as the import's;
// a failed write leaves it on snapshots, and one that got anything since is not switched.
TEST_F(CommitTest, AnEmptySnapshotAccountSwitchesToItsLedgerWithTheRows) {
  // Each block starts from one empty account tracked by snapshots and a plan made for it. Nothing
  // in the account mentions X-98765; the plan proposes it for that key because it is empty. The
  // audit log is cleared before planning so later counts cover the commit alone.
  const auto fresh = [&] {
    for (const char* table : {"holding_snapshots", "holdings", "transactions", "accounts", "audit_log"})
      exec(std::string("DELETE FROM ") + table);
    seed_account("mine", [](core::Account& a) { a.tracking = core::Tracking::Snapshot; });
    seed_security("AAPL");
    exec("DELETE FROM audit_log");
    return plan(statement({row("X-98765", "AAPL", "2", "10"), row("X-98765", "CASH", "0", "-100")},
                          {holding("X-98765", "AAPL", "2")}));
  };
  const auto stored_as = [&] { return lines("SELECT id, tracking FROM accounts ORDER BY id"); };
  {
    SCOPED_TRACE("a failed write");
    const ImportPlan base = fresh();
    ASSERT_EQ(base.ledger_switches, (std::set<std::string>{"mine"}));
    // The failure is placed at the transaction rows, the very thing the switch is made for. The
    // account must still read "snapshot" afterwards, which holds only if the switch and the rows
    // share one database transaction.
    exec("CREATE TRIGGER fail_step BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'injected'); END");
    ASSERT_FALSE(commit(base).ok());
    exec("DROP TRIGGER fail_step");
    EXPECT_EQ(stored_as(), std::vector<std::string>{"mine|snapshot"});
    EXPECT_EQ(scalar_count("audit_log"), 0);
  }
  {
    SCOPED_TRACE("a dated position entered since the review");
    const ImportPlan base = fresh();
    // The row goes in by plain SQL after the plan was made, standing for a position entered
    // meanwhile. One dated position is enough for the account not to count as empty, and the
    // commit must notice it by itself.
    exec(
        "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
        "source, created_at) VALUES ('mine', 'AAPL', '2024-03-31', '1', '10', 'USD', 'manual', "
        "'2024-03-31T00:00:00Z')");
    exec("DELETE FROM audit_log");
    auto r = commit(base);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().error, core::CoreError::stale_plan("account mine is no longer empty"));
    EXPECT_EQ(stored_as(), std::vector<std::string>{"mine|snapshot"});
    EXPECT_EQ(scalar_count("transactions"), 0);
    EXPECT_EQ(scalar_count("audit_log"), 0);
    // Planned again, it is not proposed: the rows would go to an account of their own.
    EXPECT_TRUE(plan(statement({row("X-98765", "AAPL", "2", "10")})).ledger_switches.empty());
  }
  {
    SCOPED_TRACE("committed");
    const ImportPlan base = fresh();
    const CommitSummary done = commit_ok(base);
    EXPECT_EQ(done.accounts_created, 0u);
    EXPECT_EQ(done.inserted, 2u);
    EXPECT_EQ(stored_as(), std::vector<std::string>{"mine|ledger"});
    EXPECT_EQ(lines("SELECT account_id, security_id, quantity FROM transactions ORDER BY security_id"),
              (std::vector<std::string>{"mine|AAPL|2", "mine|CASH|0"}));
    // The statement buys 2 shares and also reports a position of 2. The holding ends at 2, not 4:
    // they are the same shares told twice.
    EXPECT_EQ(lines("SELECT id, quantity FROM holdings WHERE security_id = 'AAPL'"),
              std::vector<std::string>{"mine-AAPL|2"});
    EXPECT_EQ(scalar_count("holding_snapshots"), 0) << "its positions follow its ledger now";
    EXPECT_EQ(lines("SELECT detail, actor FROM audit_log WHERE action = 'account_tracking_changed'"),
              std::vector<std::string>{"account mine tracking snapshot -> ledger|import"});
  }
}

TEST(ImportCommitProgress, Texts) {
  using P = ImportProgress;
  struct Case {
    P event;
    std::optional<std::string> want;
  };
  // The noun is singular only for 1, so 0 reads "0 holdings updated". The third number of
  // TransactionsWritten is worded "skipped" and left out of the text when it is 0, while "already
  // present" is shown even then.
  const std::vector<Case> cases = {
      {{P::Started{}}, std::nullopt},
      {{P::LookingUp{1}}, "Looking up 1 new security on Yahoo Finance"},
      {{P::LookingUp{3}}, "Looking up 3 new securities on Yahoo Finance"},
      {{P::SecuritiesResolved{2, 1}}, "2 securities matched, 1 created"},
      {{P::TransactionsWritten{5, 0, 0}}, "5 new transactions, 0 already present"},
      {{P::TransactionsWritten{5, 1, 2}}, "5 new transactions, 1 already present, 2 skipped"},
      {{P::SecuritiesResolved{1, 0}}, "1 security matched, 0 created"},
      {{P::TransactionsWritten{1, 0, 0}}, "1 new transaction, 0 already present"},
      {{P::HoldingsWritten{1, 0}}, "1 holding updated"},
      {{P::HoldingsWritten{0, 0}}, "0 holdings updated"},
      {{P::Finished{}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_text(c.event), c.want);
}

// The zone is the process's; the case sets it for its own span and puts it back.
TEST(ImportCommitLocalTime, GapsMoveForwardRepeatsTakeTheEarlier) {
  // The value is copied into a string at once, because setenv may overwrite the memory getenv
  // points to. The optional keeps an unset variable apart from one set to an empty text, so that
  // the end of the test can restore either.
  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TZ", "America/New_York", 1);
  tzset();
  auto local = [](const char* text) { return *core::parse_local_datetime(text); };
  auto utc = [](const char* text) { return *core::parse_rfc3339(text); };
  // In January New York is five hours behind UTC, so 12:00:00.5 becomes 17:00:00.5, and the half
  // second must survive.
  EXPECT_EQ(local_instant(local("2024-01-15T12:00:00.5")), utc("2024-01-15T17:00:00.5Z"));
  // On this night the clocks go from 02:00 straight to 03:00, so 02:30 never happens. Read with
  // the winter offset of five hours it becomes 07:30 UTC, which local clocks show as 03:30.
  EXPECT_EQ(local_instant(local("2024-03-10T02:30:00")), utc("2024-03-10T07:30:00Z"));  // 03:30 daylight time
  // 01:30 comes twice on this night. The first is still daylight time, four hours behind UTC,
  // which gives 05:30; the second would be 06:30.
  EXPECT_EQ(local_instant(local("2024-11-03T01:30:00")), utc("2024-11-03T05:30:00Z"));  // the first 01:30
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  // The C library keeps the zone it last read, so tzset has to follow the restored variable. The
  // checks above are EXPECT, not ASSERT, so a failed one does not return early and leave New York
  // set for later tests.
  tzset();
}

}  // namespace
}  // namespace vek::data::import_commit
