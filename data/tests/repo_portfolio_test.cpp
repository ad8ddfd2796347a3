// Accounts, securities, holdings and dated positions against a real database file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/repo/accounts.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "log/log.h"
#include "portfolio_fixture.h"

namespace vek::data::repo {
namespace {

using namespace portfolio_testing;
using core::Currency;
using core::dec;
using std::chrono::year;

// ------------------------------------------------------------------ accounts

struct AccountsStore : PortfolioFixture {};

// The actor in the audit entry is derived from the account's source: "upload" gives "import",
// "snaptrade" and "plaid" give "sync", and the other sources tried here give "user". The match is
// case-sensitive, which is why "Upload" lands on "user". The tracking mode goes into the detail
// text but has no part in choosing the actor.
TEST_F(AccountsStore, InsertRecordsTheAuditActorChosenByTheSource) {
  struct Case {
    const char* source;
    core::Tracking tracking;
    const char* actor;
    const char* detail_tail;
  };
  const Case cases[] = {
      {"upload", core::Tracking::Ledger, "import", "(upload, ledger)"},
      {"snaptrade", core::Tracking::Ledger, "sync", "(snaptrade, ledger)"},
      {"plaid", core::Tracking::Ledger, "sync", "(plaid, ledger)"},
      {"manual", core::Tracking::Snapshot, "user", "(manual, snapshot)"},
      {"Upload", core::Tracking::Ledger, "user", "(Upload, ledger)"},
  };
  // Accounts of earlier cases stay in the table, so each case needs an id of its own; a repeated
  // id would make the insert fail.
  int n = 0;
  for (const Case& c : cases) {
    core::Account a = make_account("acct-" + std::to_string(n++), c.source);
    a.tracking = c.tracking;
    auto cn = conn();
    ASSERT_TRUE(insert_account(*repo, *cn, a).ok()) << c.source;
    // The highest id is the newest entry, so this reads what the insert just above wrote and not
    // an entry from an earlier case.
    auto last = rows("SELECT action, detail, actor FROM audit_log ORDER BY id DESC LIMIT 1");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(db_testing::text(last[0], "action"), "account_created");
    EXPECT_EQ(db_testing::text(last[0], "detail"), "created account " + a.id.str() + " " + c.detail_tail);
    EXPECT_EQ(db_testing::text(last[0], "actor"), c.actor) << c.source;
  }
  // Each insert also refreshes the search index once, so five cases leave five recorded account
  // documents.
  EXPECT_EQ(index->accounts.size(), std::size(cases));
}

// One account sets the optional fields and the other leaves them at the fixture's defaults, so
// both a stored value and an absent one must come back unchanged.
TEST_F(AccountsStore, EveryFieldRoundTripsThroughTheListing) {
  core::Account a = make_account("full");
  a.account_type = core::AccountType::custom("Individual 401(k)");
  a.nickname = "Nick";
  a.linked_via = core::LinkSource::Ofx;
  // 18367 s is 05:06:07, and the microseconds add .123456. A store that cut times to whole seconds
  // would fail the equality below.
  a.created_at = at(year{2025} / 3 / 4, 18367s) + std::chrono::microseconds(123456);
  a.cash_balance = dec("-12.3400");
  a.cash_currency = Currency::GBX;
  a.display_name = "Display";
  a.color = "teal";
  a.tracking = core::Tracking::Snapshot;
  a.account_number = "XX-1234";
  core::Account bare = make_account("bare");
  for (const auto* acct : {&a, &bare}) {
    auto cn = conn();
    ASSERT_TRUE(insert_account(*repo, *cn, *acct).ok());
  }
  auto listed = list_accounts(*repo);
  ASSERT_TRUE(listed.ok()) << listed.error().fmt();
  ASSERT_EQ(listed->size(), 2u);
  // The expected record is picked by id because the test does not rely on the order of the
  // listing.
  for (const auto& got : *listed) EXPECT_EQ(got, got.id == a.id ? a : bare);
}

TEST_F(AccountsStore, InsertOfAnExistingIdFailsAndWritesNoAudit) {
  core::Account a = make_account("dup");
  auto cn = conn();
  ASSERT_TRUE(insert_account(*repo, *cn, a).ok());
  // Counted after the first insert, so that insert's own entry is already included and only the
  // refused one could change the number.
  const int64_t audits = audit_count();
  core::Account again = a;
  again.institution = "Other";
  auto r = insert_account(*repo, *cn, again);
  ASSERT_FALSE(r.ok());
  // The comparison is with SQLite's primary result code, which covers the whole family of
  // constraint failures; the message check below narrows it to uniqueness.
  EXPECT_EQ(r.error().primary(), SQLITE_CONSTRAINT);
  EXPECT_NE(r.error().fmt().find("UNIQUE"), std::string::npos) << r.error().fmt();
  EXPECT_EQ(audit_count(), audits);
  EXPECT_EQ(text("SELECT institution FROM accounts WHERE id = 'dup'"), "Broker dup");
  EXPECT_EQ(index->accounts.size(), 1u);  // only the first insert refreshed
}

// On conflict the merge splits the record. The incoming side supplies institution, type, link,
// cash and nickname, while the stored source, display name, color and tracking stay. The account
// number is replaced only when the incoming record has one.
TEST_F(AccountsStore, UpsertReplacesTheSourcesDataAndKeepsTheUsersChoices) {
  core::Account stored = make_account("u1", "manual");
  stored.nickname = "old nick";
  stored.display_name = "Mine";
  stored.color = "red";
  stored.tracking = core::Tracking::Snapshot;
  stored.account_number = "111";
  {
    auto cn = conn();
    ASSERT_TRUE(insert_account(*repo, *cn, stored).ok());
  }
  struct Case {
    const char* what;
    std::optional<std::string> incoming_number;
    std::optional<std::string> expected_number;
  };
  // The order matters because both cases write to the same row: the first must still find "111",
  // and the second then changes it to "222". Swapped, the case without a number would find "222"
  // and fail.
  const Case cases[] = {
      {"no number keeps the stored one", std::nullopt, "111"},
      {"a number replaces it", "222", "222"},
  };
  for (const Case& c : cases) {
    core::Account incoming = make_account("u1", "snaptrade");
    incoming.institution = "New Broker";
    incoming.account_type = core::AccountType::RothIra;
    incoming.linked_via = core::LinkSource::SnapTrade;
    incoming.cash_balance = dec("7");
    incoming.cash_currency = Currency::EUR;
    incoming.display_name = "Theirs";
    incoming.color = "blue";
    incoming.tracking = core::Tracking::Ledger;
    incoming.account_number = c.incoming_number;
    const int64_t audits = audit_count();
    auto cn = conn();
    ASSERT_TRUE(upsert_account(*repo, *cn, incoming).ok()) << c.what;
    // Unlike insert_account, an upsert adds no audit entry, even though it changes the row.
    EXPECT_EQ(audit_count(), audits) << c.what;

    auto listed = list_accounts(*repo);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    // Starting from the incoming record means that every field not overridden below is expected to
    // be replaced by the write.
    core::Account expected = incoming;
    expected.nickname = std::nullopt;  // an absent nickname clears the stored one
    expected.source = "manual";
    expected.display_name = "Mine";
    expected.color = "red";
    expected.tracking = core::Tracking::Snapshot;
    expected.account_number = c.expected_number;
    EXPECT_EQ(listed->front(), expected) << c.what;
  }
  core::Account fresh = make_account("u2", "demo");
  auto cn = conn();
  ASSERT_TRUE(upsert_account(*repo, *cn, fresh).ok());
  // The three "u1" entries are the first insert and the two upserts, and "u2" is an upsert that
  // creates its row. So both ways of writing refresh the index, whether or not the row existed.
  EXPECT_EQ(index->accounts, (std::vector<std::string>{"u1", "u1", "u1", "u2"}));
}

// The rows go in as plain SQL because the typed writer could not produce these texts. Reading them
// must not fail: an unknown link becomes Manual, an unknown tracking mode Ledger and an unknown
// currency USD. An unknown account type is kept as a custom one, so its text is not lost.
TEST_F(AccountsStore, StoredTextsOutsideTheVocabularyFallBack) {
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, cash_currency, tracking) "
      "VALUES "
      "('a', 'I', 'Individual 401(k)', 'OFX', '2024-01-02T00:00:00-04:00', 'zzz', 'Snapshot'), "
      "('b', 'I', '401k', 'ofx', '2024-01-02T00:00:00+00:00', 'gbp', 'snapshot')");
  auto listed = list_accounts(*repo);
  ASSERT_TRUE(listed.ok()) << listed.error().fmt();
  ASSERT_EQ(listed->size(), 2u);
  for (const auto& a : *listed) {
    if (a.id.str() == "a") {
      EXPECT_EQ(a.account_type, core::AccountType::custom("Individual 401(k)"));
      // Link and tracking texts are matched by exact case, so "OFX" and "Snapshot" count as
      // unknown here, while "ofx" and "snapshot" in row b are recognised. Currency is more
      // lenient: lower-case "gbp" still reads as GBP.
      EXPECT_EQ(a.linked_via, core::LinkSource::Manual);
      EXPECT_EQ(a.tracking, core::Tracking::Ledger);
      EXPECT_EQ(a.cash_currency, Currency::USD);
      // Midnight at offset -04:00 is 04:00 UTC, so the stored offset is applied and not dropped.
      EXPECT_EQ(a.created_at, at(year{2024} / 1 / 2, 4h));
      // The INSERT names no cash_balance, and such a row reads as zero.
      EXPECT_EQ(a.cash_balance, dec("0"));
    } else {
      EXPECT_EQ(a.account_type, core::AccountType::Plan401k);
      EXPECT_EQ(a.linked_via, core::LinkSource::Ofx);
      EXPECT_EQ(a.tracking, core::Tracking::Snapshot);
      EXPECT_EQ(a.cash_currency, Currency::GBP);
    }
  }
}

// Times and decimals have no fallback, unlike the vocabulary texts. A single bad value turns the
// whole listing into an error, so a caller never gets a list that silently lacks an account.
TEST_F(AccountsStore, OneUndecodableRowFailsTheWholeListing) {
  auto empty = list_accounts(*repo);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  struct Case {
    const char* created_at;
    const char* cash;
    const char* message_start;
  };
  const Case cases[] = {
      {"yesterday", "1", "malformed datetime value \"yesterday\": "},
      {"2024-01-02T00:00:00+00:00", "1,5", "malformed decimal value \"1,5\": "},
  };
  for (const Case& c : cases) {
    // The ids "good" and "bad" are used again in each case, so the rows of the case before have to
    // go first.
    exec("DELETE FROM accounts");
    auto cn = conn();
    ASSERT_TRUE(insert_account(*repo, *cn, make_account("good")).ok());
    // Each case spoils just one of the two bound values and keeps the other valid, so the message
    // can be tied to that column.
    exec(
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, cash_balance) "
        "VALUES ('bad', 'I', 'brokerage', 'manual', ?, ?)",
        {c.created_at, c.cash});
    auto listed = list_accounts(*repo);
    ASSERT_FALSE(listed.ok());
    EXPECT_TRUE(listed.error().fmt().starts_with(c.message_start)) << listed.error().fmt();
  }
}

// ------------------------------------------------------------------ securities

struct SecuritiesStore : PortfolioFixture {};

// The merge works field by field. Held wins over chart-only in either order, Stock does not
// overwrite a more specific type, an absent region keeps the stored one, and the source stays as
// first written. Ticker, name and currency simply follow the incoming record.
TEST_F(SecuritiesStore, UpsertMergesWhatEachWriterDelivers) {
  using core::SecurityKind;
  using core::SecurityType;
  struct Case {
    const char* what;
    std::optional<core::Security> stored;
    core::Security incoming;
    core::Security expected;
  };
  // All records share the id "X", so the second write of a case always meets the first. The
  // parameters are the fields that have merge rules of their own; the rest comes from
  // make_security.
  auto sec = [](SecurityType type, SecurityKind kind, std::optional<std::string> region = std::nullopt,
                std::string source = "manual") {
    core::Security s = make_security("X", type);
    s.kind = kind;
    s.region = std::move(region);
    s.source = std::move(source);
    return s;
  };
  const auto Held = SecurityKind::Held;
  const auto Chart = SecurityKind::ChartOnly;
  const auto Stock = SecurityType::Stock;
  std::vector<Case> cases = {
      {"chart-only over held stays held", sec(Stock, Held), sec(Stock, Chart), sec(Stock, Held)},
      {"held over chart-only promotes", sec(Stock, Chart), sec(Stock, Held), sec(Stock, Held)},
      {"a new chart-only row stays chart-only", std::nullopt, sec(Stock, Chart), sec(Stock, Chart)},
      {"stock never replaces another type", sec(SecurityType::Etf, Held), sec(Stock, Held),
       sec(SecurityType::Etf, Held)},
      {"another type replaces any", sec(SecurityType::MutualFund, Held), sec(SecurityType::Etf, Held),
       sec(SecurityType::Etf, Held)},
      {"stock over stock", sec(Stock, Held), sec(Stock, Held), sec(Stock, Held)},
      {"a new stock row", std::nullopt, sec(Stock, Held), sec(Stock, Held)},
      {"no region keeps the stored one", sec(Stock, Held, "United States"), sec(Stock, Held),
       sec(Stock, Held, "United States")},
      {"a region replaces it", sec(Stock, Held, "United States"), sec(Stock, Held, "International"),
       sec(Stock, Held, "International")},
      {"the origin stays", sec(Stock, Held, std::nullopt, "upload"),
       sec(Stock, Held, std::nullopt, "snaptrade"), sec(Stock, Held, std::nullopt, "upload")},
  };
  {
    // Built apart from the table because it changes fields the helper does not take. Kind, type,
    // region and source agree on both sides, so the expected row is exactly the incoming one,
    // including the missing ticker.
    Case c{"no ticker clears it, name and currency replaced", sec(Stock, Held), sec(Stock, Held),
           sec(Stock, Held)};
    c.incoming.ticker = std::nullopt;
    c.incoming.cusip = "037833100";
    c.incoming.name = "Renamed";
    c.incoming.currency = Currency::EUR;
    c.expected = c.incoming;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    exec("DELETE FROM securities");
    // A case without a stored record tests the plain insert, so it starts from an empty table and
    // expects is_pinned to be 0.
    if (c.stored) {
      ASSERT_TRUE(upsert_security(*repo, *c.stored).ok());
      // The pin is set directly in the table, outside the record type. The upsert has to leave the
      // column alone, so it must not delete and re-create the row, which would reset it to 0.
      exec("UPDATE securities SET is_pinned = 1");
    }
    ASSERT_TRUE(upsert_security(*repo, c.incoming).ok()) << c.what;
    auto got = get_security(*repo, core::SecurityId("X"));
    // The result has two layers: ok() says that the read worked, has_value() that the row exists.
    // Both must hold before the double dereference below.
    ASSERT_TRUE(got.ok() && got->has_value()) << c.what;
    EXPECT_EQ(**got, c.expected) << c.what;
    EXPECT_EQ(scalar("SELECT is_pinned FROM securities"), c.stored ? 1 : 0) << c.what;
  }
  // A later chart-only write does not demote the promoted row.
  ASSERT_TRUE(upsert_security(*repo, sec(Stock, Chart)).ok());
  EXPECT_EQ((*get_security(*repo, core::SecurityId("X")))->kind, Held);
}

// The index is fed from the record passed in, not from the merged row. After the held write the
// stored row stays held, yet the second document says "chart_only", because that is what the
// second call was given.
TEST_F(SecuritiesStore, SearchDocumentsFollowTheRecordAsGiven) {
  core::Security chart = make_security("MSFT");
  chart.kind = core::SecurityKind::ChartOnly;
  core::Security held = make_security("MSFT");
  held.ticker = std::nullopt;
  ASSERT_TRUE(upsert_security(*repo, held).ok());
  ASSERT_TRUE(upsert_security(*repo, chart).ok());
  using Doc = RecordingSearchIndex::SecurityDoc;
  EXPECT_EQ(index->securities, (std::vector<Doc>{{"MSFT", "MSFT", "MSFT Inc.", "held"},
                                                 {"MSFT", "MSFT", "MSFT Inc.", "chart_only"}}));
  // With id and ticker text both "MSFT" the first check could not tell them apart. This id shows
  // that a security without a ticker is indexed under its id.
  held.id = core::SecurityId("ID-ONLY");
  ASSERT_TRUE(upsert_security(*repo, held).ok());
  EXPECT_EQ(index->securities.back(), (Doc{"ID-ONLY", "ID-ONLY", "MSFT Inc.", "held"}));

  // A refresh that fails is logged; the write stands.
  index->fail_securities = true;
  // The capture has to exist before the write, or the logged failure would be missed.
  log::Capture capture;
  ASSERT_TRUE(upsert_security(*repo, make_security("NVDA")).ok());
  EXPECT_EQ(capture.count("search index upsert_security failed: search index error: index is read-only"), 1u);
  EXPECT_TRUE((*get_security(*repo, core::SecurityId("NVDA"))).has_value());

  // A failed statement refreshes nothing.
  index->fail_securities = false;
  const size_t docs = index->securities.size();
  // The trigger makes SQLite abort the insert with its own text, which gives a failing statement
  // on otherwise valid data. The error must carry that text unchanged.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON securities BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto r = upsert_security(*repo, make_security("AMD"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "refused");
  // The index is refreshed only after the statement succeeds; otherwise a search could find a
  // security that was never stored.
  EXPECT_EQ(index->securities.size(), docs);
}

// A missing row is a successful read with an empty optional, not an error. Unknown texts fall back
// by exact case: "ETF" reads as Stock and "Chart_Only" as Held, while "bogus" becomes USD and
// lower-case "eur" is still understood.
TEST_F(SecuritiesStore, ReadsFallBackOnUnknownTextsAndMissingRows) {
  auto none = get_security(*repo, core::SecurityId("NOPE"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  exec(
      "INSERT INTO securities (id, name, security_type, currency, kind) VALUES "
      "('A', 'a', 'ETF', 'bogus', 'Chart_Only'), ('B', 'b', 'etf', 'eur', 'chart_only')");
  auto listed = list_securities(*repo);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2u);
  for (const auto& s : *listed) {
    const bool a = s.id.str() == "A";
    EXPECT_EQ(s.security_type, a ? core::SecurityType::Stock : core::SecurityType::Etf);
    EXPECT_EQ(s.kind, a ? core::SecurityKind::Held : core::SecurityKind::ChartOnly);
    EXPECT_EQ(s.currency, a ? Currency::USD : Currency::EUR);
    EXPECT_FALSE(s.ticker.has_value());
  }
}

// ------------------------------------------------------------------ holdings

struct HoldingsStore : PortfolioFixture {
  // The base set-up comes first because the helpers below write to the database it prepares.
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_account("A1");
    add_security("AAPL");
    add_security("MSFT");
  }
  // The id, account and security are fixed, so repeated writes meet the same row. The as_of is
  // 01:00 UTC on 2 January 2025, and arrived_at is left unset so that the tests can see what the
  // store fills in.
  static core::Holding holding(const std::string& source, std::optional<core::Money> reported = std::nullopt,
                               const char* quantity = "10") {
    core::Holding h;
    h.id = core::HoldingId("A1-AAPL");
    h.account_id = core::AccountId("A1");
    h.security_id = core::SecurityId("AAPL");
    h.quantity = dec(quantity);
    h.cost_basis = usd("1500.00");
    h.as_of = at(year{2025} / 1 / 2, 3600s);
    h.source = source;
    h.basis_reported = std::move(reported);
    return h;
  }
};

// The stored source gives way only to "snaptrade", "plaid" or "snapshot", spelled exactly so;
// "upload", "demo" and "SnapTrade" leave it as it was. The reported basis follows a separate rule:
// an incoming one replaces it, and an absent one keeps it.
TEST_F(HoldingsStore, SourceOnlyChangesToTheSyncSourcesAndReportedBasisIsKept) {
  struct Case {
    const char* stored_source;
    std::optional<core::Money> stored_reported;
    const char* incoming_source;
    std::optional<core::Money> incoming_reported;
    const char* expected_source;
    std::optional<core::Money> expected_reported;
  };
  const Case cases[] = {
      {"snaptrade", usd("1400"), "upload", std::nullopt, "snaptrade", usd("1400")},
      {"upload", std::nullopt, "snaptrade", usd("1450.10"), "snaptrade", usd("1450.10")},
      {"snaptrade", usd("1400"), "snapshot", std::nullopt, "snapshot", usd("1400")},
      {"manual", std::nullopt, "plaid", std::nullopt, "plaid", std::nullopt},
      {"plaid", usd("1"), "demo", usd("2"), "plaid", usd("2")},
      {"manual", std::nullopt, "SnapTrade", std::nullopt, "manual", std::nullopt},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM holdings");
    auto cn = conn();
    ASSERT_TRUE(upsert_holding_on(*cn, holding(c.stored_source, c.stored_reported, "10")).ok());
    // Quantity, cost basis, currency and date all differ from the first write, so the comparison
    // also shows that these fields are replaced whatever happens to the source.
    core::Holding incoming = holding(c.incoming_source, c.incoming_reported, "12.5");
    incoming.cost_basis = core::Money{dec("1600.25"), Currency::EUR};
    incoming.as_of = at(year{2025} / 2 / 3);
    ASSERT_TRUE(upsert_holding_on(*cn, incoming).ok());
    auto listed = list_holdings(*repo);
    ASSERT_TRUE(listed.ok()) << listed.error().fmt();
    ASSERT_EQ(listed->size(), 1u);
    core::Holding expected = incoming;
    expected.source = c.expected_source;
    expected.basis_reported = c.expected_reported;
    expected.arrived_at = holding(c.stored_source).as_of;  // when it first came
    EXPECT_EQ(listed->front(), expected) << c.stored_source << " then " << c.incoming_source;
  }
}

// A position written again (a later statement, the next sync) keeps the time it first came,
// or an earlier one a statement of before gives; a row from before the time was kept keeps
// its own date as that time.
TEST_F(HoldingsStore, APositionKeepsTheTimeItFirstArrived) {
  const core::Instant first = at(year{2025} / 1 / 2, 3600s);
  const core::Instant later = at(year{2025} / 3 / 31, 3600s);
  const core::Instant before = at(year{2024} / 12 / 31, 3600s);
  auto cn = conn();
  // The lambda returns a value, so it cannot use the ASSERT macros, which need a void function. It
  // records a failure with EXPECT and returns nullopt, and checks the size before front() is
  // called.
  auto arrived = [&] {
    auto listed = list_holdings(*repo);
    EXPECT_TRUE(listed.ok() && listed->size() == 1);
    return listed.ok() && listed->size() == 1 ? listed->front().arrived_at : std::nullopt;
  };
  ASSERT_TRUE(upsert_holding_on(*cn, holding("upload")).ok());
  EXPECT_EQ(arrived(), first);
  core::Holding again = holding("snaptrade", std::nullopt, "12");
  // Source and quantity change along with the date, and none of them may move the arrival time.
  again.as_of = later;
  ASSERT_TRUE(upsert_holding_on(*cn, again).ok());
  EXPECT_EQ(arrived(), first);
  // The stored time is the earlier of the two: 31 December 2024 lies before 2 January 2025, so
  // this write moves it back.
  again.as_of = before;
  ASSERT_TRUE(upsert_holding_on(*cn, again).ok());
  EXPECT_EQ(arrived(), before);

  // This gives the row no arrival time and an as_of equal to `first`, since 3600 s past midnight
  // is 01:00.
  exec("UPDATE holdings SET arrived_at = NULL, as_of = '2025-01-02T01:00:00+00:00'");
  // Reading does not fill the gap; a missing time is reported as missing until the next write.
  EXPECT_EQ(arrived(), std::nullopt);
  again.as_of = later;
  ASSERT_TRUE(upsert_holding_on(*cn, again).ok());
  // The write carries 31 March, but the arrival is taken from the row's old as_of of 2 January.
  // The upsert therefore has to use that date before replacing it.
  EXPECT_EQ(arrived(), first);
}

// The second write is identical to the first and still adds an entry, so the audit counts writes
// and not changes. The actor is "user" even with source "upload", which for accounts would give
// "import".
TEST_F(HoldingsStore, EveryUpsertAuditsAndAPairUnderAnotherIdFails) {
  const int64_t before = audit_count();
  auto cn = conn();
  ASSERT_TRUE(upsert_holding_on(*cn, holding("upload")).ok());
  ASSERT_TRUE(upsert_holding_on(*cn, holding("upload")).ok());
  EXPECT_EQ(audit_count(), before + 2);
  auto last = rows("SELECT action, detail, actor FROM audit_log ORDER BY id DESC LIMIT 1");
  EXPECT_EQ(db_testing::text(last[0], "action"), "sync");
  EXPECT_EQ(db_testing::text(last[0], "detail"), "upserted holding A1-AAPL");
  EXPECT_EQ(db_testing::text(last[0], "actor"), "user");

  // The upsert resolves conflicts on the id alone. The same account and security under another id
  // break the pair's unique constraint, so the write fails and leaves no audit entry.
  core::Holding other_id = holding("upload");
  other_id.id = core::HoldingId("legacy-id");
  auto r = upsert_holding_on(*cn, other_id);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().fmt().find("UNIQUE constraint failed: holdings.account_id, holdings.security_id"),
            std::string::npos)
      << r.error().fmt();
  EXPECT_EQ(audit_count(), before + 2);
}

// As with accounts, one bad value in any of these columns fails the listing as a whole. The
// message quotes the stored text with its inner quotes escaped, as the JSON case shows.
TEST_F(HoldingsStore, OneUndecodableRowFailsTheListing) {
  auto empty = list_holdings(*repo);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  struct Case {
    const char* column;
    const char* value;
    const char* message_start;
  };
  const Case cases[] = {
      {"as_of", "2025-13-01", "malformed datetime value \"2025-13-01\": "},
      {"cost_basis", "12.5", "malformed money value \"12.5\": "},
      {"basis_reported", R"({"amount":"1","currency":"usd"})",
       R"(malformed money value "{\"amount\":\"1\",\"currency\":\"usd\"}": )"},
      {"quantity", "ten", "malformed decimal value \"ten\": "},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM holdings");
    auto cn = conn();
    ASSERT_TRUE(upsert_holding_on(*cn, holding("upload")).ok());
    // A second, valid holding is stored first and then damaged alone, so the listing has one good
    // row and still must not return it.
    core::Holding second = holding("upload");
    second.id = core::HoldingId("A1-MSFT");
    second.security_id = core::SecurityId("MSFT");
    ASSERT_TRUE(upsert_holding_on(*cn, second).ok());
    // A placeholder can stand for a value but not for a column name, so the name is joined into
    // the SQL and the value is bound.
    exec(std::string("UPDATE holdings SET ") + c.column + " = ? WHERE id = 'A1-MSFT'", {c.value});
    auto listed = list_holdings(*repo);
    ASSERT_FALSE(listed.ok()) << c.column;
    EXPECT_TRUE(listed.error().fmt().starts_with(c.message_start)) << listed.error().fmt();
  }
}

// ------------------------------------------------------------------ dated positions

struct DatedPositions : PortfolioFixture {
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_account("S1");
    add_account("S2");
    add_security("AAA");
    add_security("BBB");
    add_security("CCC");
  }
  // Without a value argument the snapshot carries none, which decides later whether a price bar
  // and a quote are written. Cost is 250.00 CAD unless a test changes it.
  static HoldingSnapshot snap(const std::string& account, const std::string& security, core::Date day,
                              const char* quantity, std::optional<const char*> value = std::nullopt) {
    HoldingSnapshot s;
    s.account_id = core::AccountId(account);
    s.security_id = core::SecurityId(security);
    s.as_of = day;
    s.quantity = dec(quantity);
    s.cost_basis = dec("250.00");
    s.currency = Currency::CAD;
    if (value) s.value = dec(*value);
    s.source = "manual";
    return s;
  }
  // On success the result is the number of snapshot rows written.
  RepoResult<uint64_t> write(const std::vector<HoldingSnapshot>& batch) {
    auto cn = conn();
    return upsert_holding_snapshots(*repo, *cn, batch);
  }
};

// An empty batch is a success with count 0, not an error, and touches neither the quotes nor the
// search index.
TEST_F(DatedPositions, AnEmptyBatchWritesNothing) {
  auto n = write({});
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM holding_snapshots"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM quotes_live"), 0);
  EXPECT_TRUE(index->securities.empty());
}

// The security "S1:VALUE" is not added by SetUp; the write itself creates it for the account, with
// a fixed name, type Other and the snapshot's currency.
TEST_F(DatedPositions, APseudoSecurityIsWrittenOnceAndItsQuoteFollowsTheLatestValue) {
  const core::Date d1 = year{2025} / 1 / 31, d2 = year{2025} / 2 / 28, d3 = year{2025} / 3 / 31;
  // The days are given out of order, d2, d3, d1, so neither the first nor the last row of the
  // batch is the latest. The AAA row has no value and so counts among the four rows but gets no
  // bar.
  auto n = write({snap("S1", "S1:VALUE", d2, "1", "1200.50"), snap("S1", "AAA", d2, "5"),
                  snap("S1", "S1:VALUE", d3, "1", "1300"), snap("S1", "S1:VALUE", d1, "1", "1100")});
  ASSERT_TRUE(n.ok()) << n.error().fmt();
  EXPECT_EQ(*n, 4u);
  // One securities write (one search refresh) for the three rows of the pseudo-security.
  ASSERT_EQ(index->securities.size(), 1u);
  auto value_sec = get_security(*repo, core::SecurityId("S1:VALUE"));
  ASSERT_TRUE(value_sec.ok() && value_sec->has_value());
  EXPECT_EQ((*value_sec)->name, "Account value");
  EXPECT_EQ((*value_sec)->security_type, core::SecurityType::Other);
  EXPECT_EQ((*value_sec)->currency, Currency::CAD);
  EXPECT_FALSE((*value_sec)->ticker.has_value());

  // A bar per valued row at midnight UTC; none for the row without a value.
  auto bars = rows("SELECT ts, close, adjclose, volume, source FROM prices ORDER BY ts");
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(db_testing::text(bars[0], "ts"), "2025-01-31T00:00:00+00:00");
  EXPECT_EQ(db_testing::text(bars[1], "close"), "1200.50");
  EXPECT_EQ(db_testing::text(bars[1], "adjclose"), "1200.50");
  EXPECT_EQ(db_testing::text(bars[2], "source"), "snapshot");
  EXPECT_EQ(scalar("SELECT MAX(volume) FROM prices"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices WHERE security_id = 'AAA'"), 0);

  // The quote is the latest day's value, not the last row's.
  auto quotes = list_live_quotes(*repo);
  ASSERT_TRUE(quotes.ok());
  ASSERT_EQ(quotes->size(), 1u);
  EXPECT_EQ(quotes->front().security_id.str(), "S1:VALUE");
  EXPECT_EQ(quotes->front().last, dec("1300"));
  EXPECT_EQ(quotes->front().ts, at(d3));
  EXPECT_EQ(quotes->front().source, "snapshot");
}

// A dated position is identified by account, security and day. Writing it again replaces quantity,
// cost, currency, value and source, while created_at stays.
TEST_F(DatedPositions, ASecondWriteOfTheSameDayReplacesAllButItsFirstTime) {
  const core::Date day = year{2025} / 4 / 1;
  ASSERT_TRUE(write({snap("S1", "S1:VALUE", day, "1", "500")}).ok());
  // A fixed old time is set because the two writes happen so close together that their own times
  // might not tell a kept value from a new one.
  exec("UPDATE holding_snapshots SET created_at = '2020-01-01T00:00:00+00:00'");
  HoldingSnapshot again = snap("S1", "S1:VALUE", day, "2");
  again.cost_basis = dec("9");
  again.currency = Currency::EUR;
  again.source = "upload";
  ASSERT_TRUE(write({again}).ok());
  auto listed = list_holding_snapshots(*repo);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front(), again);  // the value is cleared too
  EXPECT_EQ(text("SELECT created_at FROM holding_snapshots"), "2020-01-01T00:00:00+00:00");
  // The day's bar stays (this write has no value), but the quote goes with the value.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM quotes_live"), 0);
}

// A bar's identity includes its full timestamp, not just its day. The value bar belongs to
// midnight, so it takes over the midnight bar of another source and leaves the one at 14:30 alone.
TEST_F(DatedPositions, TheValueBarReplacesOnlyTheBarOfItsExactTime) {
  const core::Date day = year{2025} / 5 / 2;
  add_security("S1:VALUE");
  exec(
      "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
      "('S1:VALUE', '2025-05-02T00:00:00+00:00', '1', '1', '1', '1', 77, 'yahoo'), "
      "('S1:VALUE', '2025-05-02T14:30:00+00:00', '2', '2', '2', '2', 88, 'yahoo')");
  ASSERT_TRUE(write({snap("S1", "S1:VALUE", day, "1", "640.25")}).ok());
  auto bars = rows("SELECT ts, open, volume, source FROM prices ORDER BY ts");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(db_testing::text(bars[0], "open"), "640.25");
  EXPECT_EQ(db_testing::text(bars[0], "source"), "snapshot");
  EXPECT_EQ(db_testing::text(bars[0], "volume"), "0");
  EXPECT_EQ(db_testing::text(bars[1], "source"), "yahoo");
  // Written again for the same position: the prices change in place.
  ASSERT_TRUE(write({snap("S1", "S1:VALUE", day, "1", "650")}).ok());
  // The second write finds its own bar at the same time, so the close goes from 640.25 to 650 and
  // the count stays at two.
  EXPECT_EQ(text("SELECT close FROM prices WHERE ts = '2025-05-02T00:00:00+00:00'"), "650");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 2);
}

// The rebuild takes the newest dated position of each security in one account, writes it as a
// holding, and deletes the account's holdings that have no dated position. Of the three set up for
// S1, AAA and BBB are updated and CCC goes.
TEST_F(DatedPositions, RebuildKeepsTheLatestPositionOfEachSecurityAndDropsTheRest) {
  auto cn = conn();
  for (const char* sec : {"AAA", "BBB", "CCC"}) {
    core::Holding h;
    h.id = core::HoldingId(std::string("S1-") + sec);
    h.account_id = core::AccountId("S1");
    h.security_id = core::SecurityId(sec);
    h.quantity = dec("1");
    h.cost_basis = usd("1");
    h.as_of = at(year{2024} / 1 / 1);
    h.source = sec == std::string("AAA") ? "snaptrade" : "upload";
    // Only AAA gets a reported basis, to see whether it survives a rebuild from snapshots, which
    // do not carry one.
    if (sec == std::string("AAA")) h.basis_reported = usd("99");
    ASSERT_TRUE(upsert_holding_on(*cn, h).ok());
  }
  // S2's holding is another account's and stays.
  core::Holding other;
  other.id = core::HoldingId("S2-CCC");
  other.account_id = core::AccountId("S2");
  other.security_id = core::SecurityId("CCC");
  other.quantity = dec("3");
  other.cost_basis = usd("3");
  other.source = "upload";
  ASSERT_TRUE(upsert_holding_on(*cn, other).ok());

  // AAA has 10 in January and 0 in March, so March wins although the quantity is zero. The S2 row
  // is the latest of all but must not count, since only S1 is rebuilt.
  ASSERT_TRUE(write({snap("S1", "AAA", year{2025} / 1 / 1, "10"), snap("S1", "AAA", year{2025} / 3 / 1, "0"),
                     snap("S1", "BBB", year{2025} / 2 / 1, "4"), snap("S2", "AAA", year{2025} / 6 / 1, "8")})
                  .ok());
  ASSERT_TRUE(materialize_snapshot_holdings(*repo, *cn, core::AccountId("S1")).ok());
  auto listed = list_holdings(*repo);
  ASSERT_TRUE(listed.ok());
  std::map<std::string, core::Holding> by_id;
  for (auto& h : *listed) by_id[h.id.str()] = h;
  // The three are S1-AAA, S1-BBB and S2-CCC. S2's dated AAA position has not become a holding,
  // because S2 was not rebuilt.
  ASSERT_EQ(by_id.size(), 3u);
  const core::Holding& a = by_id.at("S1-AAA");
  EXPECT_EQ(a.quantity, dec("0"));  // a zero position keeps its holding
  EXPECT_EQ(a.as_of, at(year{2025} / 3 / 1));
  EXPECT_EQ(a.cost_basis, (core::Money{dec("250.00"), Currency::CAD}));
  // The rebuild follows the same merge rules as upsert_holding_on: "snapshot" may replace
  // "snaptrade" as the source, and the absent reported basis keeps the stored 99.
  EXPECT_EQ(a.source, "snapshot");
  EXPECT_EQ(a.basis_reported, usd("99"));
  EXPECT_EQ(by_id.at("S1-BBB").quantity, dec("4"));
  EXPECT_TRUE(by_id.contains("S2-CCC"));

  // Without dated positions every holding of the account goes.
  exec("DELETE FROM holding_snapshots WHERE account_id = 'S1'");
  ASSERT_TRUE(materialize_snapshot_holdings(*repo, *cn, core::AccountId("S1")).ok());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM holdings WHERE account_id = 'S1'"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM holdings"), 1);
}

// CCC has no dated position, so a successful rebuild would delete it. That it survives shows that
// a decoding error leaves the existing holdings in place.
TEST_F(DatedPositions, ARebuildThatCannotDecodeRemovesNothing) {
  auto cn = conn();
  core::Holding h;
  h.id = core::HoldingId("S1-CCC");
  h.account_id = core::AccountId("S1");
  h.security_id = core::SecurityId("CCC");
  h.quantity = dec("1");
  h.cost_basis = usd("1");
  h.source = "upload";
  ASSERT_TRUE(upsert_holding_on(*cn, h).ok());
  ASSERT_TRUE(write({snap("S1", "AAA", year{2025} / 1 / 1, "10")}).ok());
  // The month and day lack their leading zeros, so the text does not parse as a date.
  exec("UPDATE holding_snapshots SET as_of = '2025-1-1'");
  auto r = materialize_snapshot_holdings(*repo, *cn, core::AccountId("S1"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().fmt().starts_with("bad snapshot as_of: ")) << r.error().fmt();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM holdings WHERE id = 'S1-CCC'"), 1);
}

// Holdings carry the day as a nanosecond instant, which holds only the years 1678 to 2261:
// a day outside them is refused as a value, never converted.
TEST_F(DatedPositions, DaysNoInstantHoldsAreRefusedNotConverted) {
  auto cn = conn();
  // The limits are whole years. A signed 64-bit count of nanoseconds since 1970 runs from
  // September 1677 to April 2262, so 31 December 1677 would still fit but is refused along with
  // the rest of its partly covered year.
  for (const core::Date day : {year{0} / 1 / 1, year{1677} / 12 / 31, year{2263} / 1 / 1}) {
    auto r = write({snap("S1", "AAA", day, "1")});
    ASSERT_FALSE(r.ok()) << core::format_date(day);
    EXPECT_NE(r.error().fmt().find("outside the years 1678 to 2261"), std::string::npos) << r.error().fmt();
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM holding_snapshots"), 0);
  // The first and last permitted days are accepted, so both ends of the range are inclusive.
  ASSERT_TRUE(
      write({snap("S1", "AAA", year{1678} / 1 / 1, "1"), snap("S1", "BBB", year{2261} / 12 / 31, "2")}).ok());

  // A row stored before the check (an older build wrote them) makes the rebuild fail cleanly.
  exec("UPDATE holding_snapshots SET as_of = '0000-01-01' WHERE security_id = 'AAA'");
  auto r = materialize_snapshot_holdings(*repo, *cn, core::AccountId("S1"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "snapshot as_of out of range: 0000-01-01");
  // Deleting takes the day as a plain date and applies no range limit, so the row that blocks the
  // rebuild can be removed. After that only BBB is left, which makes one holding.
  EXPECT_TRUE(
      delete_holding_snapshot_on(*cn, core::AccountId("S1"), core::SecurityId("AAA"), year{0} / 1 / 1).ok());
  ASSERT_TRUE(materialize_snapshot_holdings(*repo, *cn, core::AccountId("S1")).ok());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM holdings WHERE account_id = 'S1'"), 1);
}

// The batch is written in an order that differs from the expected one. 1 January comes first
// although its row was written last and belongs to S2; within 2 January S1 precedes S2, and within
// S1 AAA precedes BBB.
TEST_F(DatedPositions, ListingOrdersByDayThenAccountThenSecurity) {
  ASSERT_TRUE(write({snap("S2", "AAA", year{2025} / 1 / 2, "1"), snap("S1", "BBB", year{2025} / 1 / 2, "1"),
                     snap("S1", "AAA", year{2025} / 1 / 2, "1"), snap("S2", "AAA", year{2025} / 1 / 1, "1")})
                  .ok());
  auto listed = list_holding_snapshots(*repo);
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> order;
  for (const auto& s : *listed)
    order.push_back(core::format_date(s.as_of) + " " + s.account_id.str() + " " + s.security_id.str());
  EXPECT_EQ(order, (std::vector<std::string>{"2025-01-01 S2 AAA", "2025-01-02 S1 AAA", "2025-01-02 S1 BBB",
                                             "2025-01-02 S2 AAA"}));
}

}  // namespace
}  // namespace vek::data::repo
