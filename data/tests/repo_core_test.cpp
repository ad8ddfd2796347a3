/*
 * Checks the storage layer end to end: how values become text and are read back, how settings,
 * tags, lot disposals, transactions and audit rows are stored, and how failures are told apart.
 * The plain tests call conversion functions on literals, while the RepoFixture ones open a new
 * SQLite database and mix repository calls with raw SQL on a connection from the same repository.
 * That raw SQL sets up rows, breaks tables on purpose or reads back what was written. Exact texts
 * are compared because stored strings and error messages are themselves part of the contract.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <sqlite3.h>

#include <set>

#include "data/db/db.h"
#include "data/repo/audit.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"
#include "data/snaptrade_flow/latest_trade_dates.h"
#include "data/stored/money_text.h"
#include "data/stored/values.h"
#include "data/views/audit.h"
#include "db_fixture.h"
#include "log/log.h"

namespace vek::data::repo {
namespace {

using namespace db_testing;
using core::Currency;
using core::dec;

// A repository over a freshly opened database.
struct RepoFixture : ::testing::Test {
  // Declared before repo so that it is destroyed after it: the repository lets go of the database
  // file before the directory object ends.
  DbDir dir;
  std::unique_ptr<SqliteRepository> repo;
  // A fatal failure here keeps the test body from running, so the tests can use repo without a
  // null check.
  void SetUp() override {
    auto pool = db::open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_unique<SqliteRepository>(std::move(*pool));
  }
  // The connection check is an EXPECT because gtest's ASSERT macros return void and do not compile
  // in a function that returns rows.
  std::vector<sql::Row> query(const std::string& sql, const sql::Params& params = {}) {
    auto c = repo->connection();
    EXPECT_TRUE(c.ok());
    return rows(**c, sql, params);
  }
};

// ------------------------------------------------------------------ stored values

TEST(StoredValues, TimestampTextSortsChronologically) {
  using namespace std::chrono;
  // Base instant with no fraction; the cases below add fractions to it.
  const core::Instant whole = sys_days{2025y / March / 4} + 5h + 6min + 7s;
  // The fraction takes 0, 3, 6 or 9 digits, as few as lose nothing: 500 ms gives .500, 123456 us
  // gives .123456 and 1 ns needs all nine.
  EXPECT_EQ(stored::timestamp_text(whole), "2025-03-04T05:06:07+00:00");
  EXPECT_EQ(stored::timestamp_text(whole + 500ms), "2025-03-04T05:06:07.500+00:00");
  EXPECT_EQ(stored::timestamp_text(whole + 123456us), "2025-03-04T05:06:07.123456+00:00");
  EXPECT_EQ(stored::timestamp_text(whole + 1ns), "2025-03-04T05:06:07.000000001+00:00");
  // Text order has to match time order although the lengths differ. Both texts agree up to the
  // seconds, then '+' (0x2B) meets '.' (0x2E), so the whole second sorts first.
  EXPECT_LT(stored::timestamp_text(whole), stored::timestamp_text(whole + 500ms));
  // Here 07 against 08 in the seconds decides before the fraction is reached.
  EXPECT_LT(stored::timestamp_text(whole + 999ms), stored::timestamp_text(whole + 1s));
  // The slack of five seconds covers the time between the two clock reads.
  auto now = stored::parse_instant(stored::now_rfc3339());
  ASSERT_TRUE(now.ok());
  EXPECT_LT(abs(*now - core::now_utc()), 5s);
}

TEST(StoredValues, DecimalsDatesAndInstantsFailWithTheQuotedText) {
  // Equality goes by numeric value, so 1.50 equals 1.5; only the text form shows whether the scale
  // survived.
  EXPECT_EQ(*stored::parse_decimal("1.50"), dec("1.5"));
  EXPECT_EQ(stored::parse_decimal("1.50")->to_string(), "1.50");  // scale kept
  // The input holds a quote, a backslash and a newline. The message has to escape all three, which
  // keeps it on one line and shows where the bad value ends.
  auto bad = stored::parse_decimal("12\"a\\b\n");
  ASSERT_FALSE(bad.ok());
  const std::string msg = bad.error().fmt();
  EXPECT_TRUE(msg.starts_with(R"(malformed decimal value "12\"a\\b\n": )")) << msg;
  // Being longer than the prefix proves that a reason follows, without tying the test to its
  // wording.
  EXPECT_GT(msg.size(),
            std::string(R"(malformed decimal value "12\"a\\b\n": )").size());  // the parser's reason

  using namespace std::chrono;
  // An offset other than UTC is converted: 01:06:07 at -04:00 is 05:06:07 UTC.
  auto shifted = stored::parse_instant("2025-03-04T01:06:07-04:00");
  ASSERT_TRUE(shifted.ok());
  EXPECT_EQ(*shifted, sys_days{2025y / March / 4} + 5h + 6min + 7s);
  EXPECT_TRUE(stored::parse_instant("yesterday")
                  .error()
                  .fmt()
                  .starts_with("malformed datetime value \"yesterday\": "));
  // Dates are checked against the calendar, not just by shape: 2024 is a leap year and 2023 is
  // not, so 29 February is valid in the first only.
  EXPECT_EQ(*stored::parse_date("2024-02-29"), 2024y / February / 29);
  EXPECT_TRUE(
      stored::parse_date("2023-02-29").error().fmt().starts_with("malformed date value \"2023-02-29\": "));
}

TEST(StoredValues, LenientCodesNeverFail) {
  struct CurrencyCase {
    const char* stored;
    Currency expected;
  };
  // Blanks are trimmed and case is ignored, with one exception: "GBp" means pence and maps to GBX,
  // while "gbp" is still pounds. Folding the case before looking for "GBp" would misread pence as
  // pounds, a hundredfold error.
  for (const CurrencyCase& k : {CurrencyCase{"GBP", Currency::GBP}, CurrencyCase{"gbp", Currency::GBP},
                                CurrencyCase{"  GBP ", Currency::GBP}, CurrencyCase{"GBp", Currency::GBX},
                                CurrencyCase{"GBX", Currency::GBX}})
    EXPECT_EQ(stored::parse_stored_currency(k.stored), k.expected) << k.stored;

  // The capture has to start before these codes are first used, since a repeat is not logged
  // again. Three calls with two distinct texts leave two records.
  log::Capture cap;
  EXPECT_EQ(stored::parse_stored_currency("GBP1"), Currency::USD);
  EXPECT_EQ(stored::parse_stored_currency("GBP1"), Currency::USD);
  EXPECT_EQ(stored::parse_stored_currency("XXX-once"), Currency::USD);
  auto recs = cap.records();
  ASSERT_EQ(recs.size(), 2u);  // once per distinct text
  EXPECT_EQ(recs[0].target, "vek_data::repo");
  EXPECT_EQ(recs[0].message, "unrecognized stored currency code; treating as USD");
  EXPECT_EQ(recs[0].fields[0], (std::pair<std::string, std::string>{"code", "GBP1"}));

  // Security types match by exact case: "etf" is known, but "ETF" is not and falls back to Stock,
  // as the empty text does.
  EXPECT_EQ(stored::parse_security_type("etf"), core::SecurityType::Etf);
  EXPECT_EQ(stored::parse_security_type("mutual_fund"), core::SecurityType::MutualFund);
  EXPECT_EQ(stored::parse_security_type("ETF"), core::SecurityType::Stock);
  EXPECT_EQ(stored::parse_security_type(""), core::SecurityType::Stock);

  EXPECT_EQ(stored::parse_account_type("401k"), core::AccountType(core::AccountType::Plan401k));
  EXPECT_EQ(stored::parse_account_type("roth_ira"), core::AccountType(core::AccountType::RothIra));
  // What follows "custom:" is the name, even when it is empty. Unknown text without the prefix
  // becomes a custom name as a whole, so nothing the user stored is lost.
  EXPECT_EQ(stored::parse_account_type("custom:"), core::AccountType::custom(""));
  EXPECT_EQ(stored::parse_account_type("custom:Kids"), core::AccountType::custom("Kids"));
  EXPECT_EQ(stored::parse_account_type("Individual 401(k)"), core::AccountType::custom("Individual 401(k)"));
}

// Builds a tag row without a database. The values must come in the order of the names below; the
// name list is made once and shared by the rows.
sql::Row tag_row(sql::Params values) {
  static const auto names = std::make_shared<const std::vector<std::string>>(
      std::vector<std::string>{"id", "name", "color", "description", "pinned", "sort_order", "created_at"});
  return sql::Row(names, std::move(values));
}

TEST(StoredValues, TagRows) {
  using namespace std::chrono;
  // Edge values that still decode: a pinned value of 2 counts as true, and 4294967295 is the
  // largest sort order a uint32_t can hold.
  auto t =
      tag_from_row(tag_row({"tag-1", "Tech", "teal", "desc", 2, 4294967295LL, "2025-03-04T01:06:07-04:00"}));
  ASSERT_TRUE(t.ok()) << t.error().fmt();
  EXPECT_EQ(t->id.str(), "tag-1");
  EXPECT_EQ(t->color, core::TagColor(core::TagColor::Teal));
  EXPECT_EQ(t->description, "desc");
  EXPECT_TRUE(t->pinned);
  EXPECT_EQ(t->sort_order, 4294967295u);
  EXPECT_EQ(t->created_at, sys_days{2025y / March / 4} + 5h + 6min + 7s);

  struct OrderCase {
    sql::Value stored;
    std::optional<uint32_t> expected;
  };
  // A sort order outside the uint32_t range reads as none and does not fail the row. A plain cast
  // would wrap instead, turning -1 into 4294967295 and 4294967296 into 0, which is a valid order.
  for (const OrderCase& k : {OrderCase{-1, std::nullopt}, OrderCase{4294967296LL, std::nullopt},
                             OrderCase{nullptr, std::nullopt}, OrderCase{0, 0u}}) {
    auto r = tag_from_row(tag_row({"t", "n", "Teal", nullptr, 0, k.stored, "2025-01-01T00:00:00+00:00"}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->sort_order, k.expected);
    EXPECT_EQ(r->color, std::nullopt);  // unknown key: no colour
    EXPECT_FALSE(r->pinned);
  }

  // One unreadable date among three rows fails the whole listing, so a caller gets an error and
  // not a list that is silently short.
  std::vector<sql::Row> listing = {
      tag_row({"a", "A", nullptr, nullptr, 0, nullptr, "2025-01-01T00:00:00+00:00"}),
      tag_row({"b", "B", nullptr, nullptr, 0, nullptr, "01/02/2025"}),
      tag_row({"c", "C", nullptr, nullptr, 0, nullptr, "2025-01-03T00:00:00+00:00"})};
  auto all = collect_tags(listing);
  ASSERT_FALSE(all.ok());
  EXPECT_TRUE(all.error().fmt().starts_with("malformed datetime value \"01/02/2025\": "))
      << all.error().fmt();
  // With the bad middle row gone, the other two decode.
  listing.erase(listing.begin() + 1);
  EXPECT_EQ(collect_tags(listing)->size(), 2u);
}

TEST_F(RepoFixture, LotDisposalsAndLatestBrokerageDatesDecodeFromRealRows) {
  auto c = repo->connection();
  ASSERT_TRUE(c.ok());
  sql::Connection& conn = **c;
  exec(conn,
       "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
       "('A', 'i', 'brokerage', 'snaptrade', 't'), ('B', 'i', 'brokerage', 'manual', 't')");
  exec(conn, "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD')");
  // Account A has two snaptrade trades, and B has a manual one with the latest date of all. B's
  // trade must not show up in the brokerage dates checked at the end.
  exec(conn,
       "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
       "source) VALUES "
       "('b1', 'A', 'S', 'buy', '5', '{}', '{}', '2024-01-02', 'snaptrade'), "
       "('s1', 'A', 'S', 'sell', '3', '{}', '{}', '2024-02-03', 'snaptrade'), "
       "('m1', 'B', 'S', 'buy', '1', '{}', '{}', '2024-05-05', 'manual')");
  // No column list, so this relies on the table's order of sell, lot, quantity. The trailing zeros
  // of 3.500 check that the scale survives the database.
  exec(conn, "INSERT INTO lot_disposals VALUES ('s1', 'b1', '3.500')");
  auto lots =
      lot_disposals_from_rows(rows(conn, "SELECT sell_txn_id, lot_txn_id, quantity FROM lot_disposals"));
  ASSERT_TRUE(lots.ok());
  ASSERT_EQ(lots->size(), 1u);
  EXPECT_EQ((*lots)[0].sell_txn_id.str(), "s1");
  EXPECT_EQ((*lots)[0].lot_txn_id.str(), "b1");
  EXPECT_EQ((*lots)[0].quantity.to_string(), "3.500");
  // The table accepts this text, so it is the decoding step that has to reject it.
  exec(conn, "UPDATE lot_disposals SET quantity = 'three'");
  auto bad =
      lot_disposals_from_rows(rows(conn, "SELECT sell_txn_id, lot_txn_id, quantity FROM lot_disposals"));
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed decimal value \"three\": "));

  auto latest =
      snaptrade_flow::latest_trade_date_rows(rows(conn, std::string(snaptrade_flow::kLatestTradeDateSql)));
  ASSERT_TRUE(latest.ok());
  // A's later trade wins, 2024-02-03 over 2024-01-02, and B is absent.
  EXPECT_EQ(*latest, (std::vector<snaptrade_flow::LatestTradeDate>{{"A", "2024-02-03"}}));
  // A group whose latest date is NULL is skipped.
  auto nulls = snaptrade_flow::latest_trade_date_rows(rows(conn, "SELECT 'Z' AS account_id, NULL AS latest"));
  // The && stops before the value is read if the call failed.
  EXPECT_TRUE(nulls.ok() && nulls->empty());
}

// ------------------------------------------------------------------ money text

TEST(MoneyText, WriterIsFixedToTheByte) {
  // The amount is written as a string with its scale, amount comes before currency, and there are
  // no blanks.
  EXPECT_EQ(stored::money_to_json({dec("1234.50"), Currency::USD}),
            R"({"amount":"1234.50","currency":"USD"})");
  EXPECT_EQ(stored::money_to_json({dec("-0.10"), Currency::GBX}), R"({"amount":"-0.10","currency":"GBX"})");
  const core::Money zero{dec("0.00"), Currency::EUR};
  EXPECT_EQ(stored::money_to_json(zero), R"({"amount":"0.00","currency":"EUR"})");
  auto back = stored::parse_money(stored::money_to_json(zero));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, zero);
  // Checked apart from equality, which would also hold if 0.00 had come back as 0.
  EXPECT_EQ(back->amount.scale(), 2u);
}

TEST(MoneyText, ReaderTakesWhatTheWriterWritesAndLittleElse) {
  struct Ok {
    const char* stored;
    const char* amount;
    Currency currency;
  };
  // Accepted beyond the writer's own form: keys in either order, blanks around the object, unknown
  // extra keys and a two-element array of amount and currency.
  for (const Ok& k : {Ok{R"({"currency":"GBX","amount":"12"})", "12", Currency::GBX},
                      Ok{R"( {"amount":"1.5","note":{"x":[1]},"currency":"JPY"} )", "1.5", Currency::JPY},
                      Ok{R"(["7.25","CHF"])", "7.25", Currency::CHF}}) {
    auto m = stored::parse_money(k.stored);
    ASSERT_TRUE(m.ok()) << k.stored << ": " << m.error().fmt();
    EXPECT_EQ(m->amount.to_string(), k.amount);
    EXPECT_EQ(m->currency, k.currency);
  }
  // Refused: currency codes in other case (parse_stored_currency would take "usd" or "GBp"), a
  // missing currency, a repeated amount, a bare number, an amount that is no decimal, text after
  // the object and empty input. Money is never guessed at here; the error quotes the whole stored
  // text.
  for (const char* stored :
       {R"({"amount":"1","currency":"usd"})", R"({"amount":"1","currency":"GBp"})", R"({"amount":"1"})",
        R"({"amount":"1","amount":"2","currency":"USD"})", "12.50", R"({"amount":"x","currency":"USD"})",
        R"({"amount":"1","currency":"USD"} x)", ""}) {
    auto m = stored::parse_money(stored);
    ASSERT_FALSE(m.ok()) << stored;
    EXPECT_TRUE(m.error().fmt().starts_with("malformed money value " + stored::quote_text(stored) + ": "))
        << m.error().fmt();
  }
  EXPECT_EQ(stored::quote_text(R"({"a":"b\c"})"), R"("{\"a\":\"b\\c\"}")");
}

// ------------------------------------------------------------------ settings

TEST_F(RepoFixture, SettingsAreOneExactTextPerKey) {
  // A missing key is a success that holds nothing. The next lines show that it stays distinct from
  // a key stored with an empty text.
  EXPECT_EQ(*get_setting(*repo, "never.written"), std::nullopt);
  ASSERT_TRUE(set_setting(*repo, "empty", "").ok());
  EXPECT_EQ(*get_setting(*repo, "empty"), std::optional<std::string>(""));
  ASSERT_TRUE(set_setting(*repo, "sync.last_yahoo_at", " first ").ok());
  ASSERT_TRUE(set_setting(*repo, "sync.last_yahoo_at", "second").ok());
  EXPECT_EQ(*get_setting(*repo, "sync.last_yahoo_at"), "second");
  // The second write has to replace the first; a leftover row would make the value read back
  // ambiguous.
  EXPECT_EQ(query("SELECT key FROM settings WHERE key = 'sync.last_yahoo_at'").size(), 1u);
  ASSERT_TRUE(set_setting(*repo, "Sync.Last_Yahoo_At", "other").ok());
  EXPECT_EQ(*get_setting(*repo, "sync.last_yahoo_at"), "second");  // keys compare exactly
  // Text that looks like SQL, used as both key and value, must be stored as plain data. The reads
  // after it also need the table to be still there.
  const std::string hostile = "x'); DROP TABLE settings; --";
  ASSERT_TRUE(set_setting(*repo, hostile, hostile).ok());
  EXPECT_EQ(*get_setting(*repo, hostile), hostile);
  ASSERT_TRUE(delete_setting(*repo, "sync.last_yahoo_at").ok());
  ASSERT_TRUE(delete_setting(*repo, "sync.last_yahoo_at").ok());  // absent: still fine
  EXPECT_EQ(*get_setting(*repo, "sync.last_yahoo_at"), std::nullopt);
  // Deleting compares keys exactly too, so the key that differs only in case survives.
  EXPECT_EQ(*get_setting(*repo, "Sync.Last_Yahoo_At"), "other");
}

TEST_F(RepoFixture, FailuresCarryTheDatabaseMessageAndCode) {
  auto c = repo->connection();
  ASSERT_TRUE(c.ok());
  // Renaming the table is a simple way to make the next statement fail inside SQLite with a known
  // message. Only this test's database is changed.
  exec(**c, "ALTER TABLE settings RENAME TO settings_gone");
  auto r = get_setting_on(**c, "k");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "no such table: settings");
  EXPECT_EQ(r.error().kind, stored::Error::Kind::Sql);
  EXPECT_EQ(r.error().primary(), SQLITE_ERROR);
  // Passed on to the domain layer it is the invalid input the callers show.
  EXPECT_EQ(static_cast<core::CoreError>(r.error()),
            core::CoreError::invalid_input("no such table: settings"));
  auto w = repo::record_audit(*repo, stored::AuditAction::Kind::Sync, "x", stored::AuditActor::Sync);
  ASSERT_TRUE(w.ok());  // other tables still work
}

TEST_F(RepoFixture, BusyConstraintAndFullDiskStayApart) {
  auto c = repo->connection();
  ASSERT_TRUE(c.ok());
  // Another writer holds the database and this connection does not wait.
  sql::Connection other = connect(dir.file("vek.db"));
  // BEGIN IMMEDIATE takes the write lock at once, before anything is written, so a write from
  // another connection meets SQLITE_BUSY.
  ASSERT_TRUE(other.execute_batch("BEGIN IMMEDIATE").ok());
  // With no timeout the busy error comes back at once and the test does not sit waiting for a lock
  // that is released only further down.
  exec(**c, "PRAGMA busy_timeout=0");
  auto busy = set_setting_on(**c, "k", "v");
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error().primary(), SQLITE_BUSY);
  // The lock must go before the inserts below, which need it themselves.
  ASSERT_TRUE(other.execute_batch("ROLLBACK").ok());

  exec(**c,
       "INSERT INTO tags (id, name, pinned, created_at) VALUES ('t1', 'Tech', 0, "
       "'2025-01-01T00:00:00+00:00')");
  // A taken id: a name that reads like a stored one is refused before the table sees it.
  core::Tag twin;
  // Same id as the stored tag but another name, so the clash comes from the table's key and
  // surfaces as SQLITE_CONSTRAINT.
  twin.id = core::TagId("t1");
  twin.name = "Other";
  twin.created_at = core::now_utc();
  auto clash = create_tag(*repo, twin, stored::AuditActor::User);
  ASSERT_FALSE(clash.ok());
  EXPECT_EQ(clash.error().primary(), SQLITE_CONSTRAINT);

  // SQLite applies this limit per connection, so the write below has to use the same one. It comes
  // after the other writes because later ones could fail under it.
  exec(**c, "PRAGMA max_page_count = 1");  // no room beyond what the file holds now
  // 1 << 20 is 1,048,576 bytes, far more than free space in the existing pages could take, so the
  // file would have to grow.
  auto full = set_setting_on(**c, "big", std::string(1 << 20, 'x'));
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().primary(), SQLITE_FULL);
  EXPECT_TRUE(full.error().disk_refused());
  // Busy and constraint errors also leave the data unchanged, but freeing disk space would not
  // help, so they must not count as a disk refusal.
  EXPECT_FALSE(busy.error().disk_refused());
  EXPECT_FALSE(clash.error().disk_refused());
  EXPECT_EQ(
      stored::disk_refused_text(full.error()),
      "The disk is full (database or disk is full), so nothing changed; free some space, then try again.");
  EXPECT_EQ(stored::disk_refused_reason(full.error()), "the disk is full");
  // The one wording the window and the agent tell: a refused write in those words, any other
  // failure none (it says itself).
  EXPECT_EQ(stored::refused_write_text(full.error()), stored::disk_refused_text(full.error()));
  // A busy database gets the wording for one held elsewhere; a constraint failure gets none.
  EXPECT_EQ(stored::refused_write_text(busy.error()), stored::held_elsewhere_text(busy.error()));
  EXPECT_EQ(stored::refused_write_text(clash.error()), std::nullopt);
  EXPECT_FALSE(full.error().read_only());

  // A value that does not read is neither.
  auto bad = stored::parse_decimal("x");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, stored::Error::Kind::Decode);
  // The code stays 0 because no SQLite call was involved; the kind is what tells a decode failure
  // from a database one.
  EXPECT_EQ(bad.error().code, 0);
}

// ------------------------------------------------------------------ repository handle

TEST_F(RepoFixture, TransactionsCommitOnSuccessAndRollBackOnError) {
  // The callback's result decides the outcome: a value commits and is handed back, an error rolls
  // back. VEK_TRY leaves early with the error, so a failed step takes the second path.
  auto ok = repo->with_transaction([](sql::Connection& c) -> RepoResult<int> {
    VEK_TRY(set_setting_on(c, "a", "1"));
    VEK_TRY(stored::insert_audit_on(c, stored::AuditAction::custom("x"), "with a", stored::AuditActor::User));
    return 7;
  });
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, 7);
  // Both writes succeed before the error is returned, so a missing "b" proves a rollback and not a
  // write that never happened.
  auto failed = repo->with_transaction([](sql::Connection& c) -> RepoResult<vek::Unit> {
    VEK_TRY(set_setting_on(c, "b", "1"));
    VEK_TRY(stored::insert_audit_on(c, stored::AuditAction::custom("x"), "with b", stored::AuditActor::User));
    return Err(core::CoreError::invalid_input("changed my mind"));
  });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().fmt(), "changed my mind");
  EXPECT_EQ(*get_setting(*repo, "a"), "1");
  EXPECT_EQ(*get_setting(*repo, "b"), std::nullopt);
  // The audit row shares the fate of the change it describes: "with a" is kept and "with b" is
  // gone.
  EXPECT_EQ(query("SELECT id FROM audit_log WHERE detail LIKE 'with %'").size(), 1u);

  // The counter starts at 0 and goes up by one per bump; the transactions above did not move it.
  EXPECT_EQ(repo->price_generation(), 0u);
  repo->bump_price_generation();
  repo->bump_price_generation();
  EXPECT_EQ(repo->price_generation(), 2u);
  // A repository built from a pool alone has no vault and no search index, so both pointers are
  // null.
  EXPECT_EQ(repo->vault(), nullptr);
  EXPECT_EQ(repo->search_index(), nullptr);
}

// ------------------------------------------------------------------ audit log

TEST_F(RepoFixture, EveryActionAndActorIsStoredUnderItsOwnText) {
  // Starts from an empty log so that the queries below see only rows written here.
  exec(*repo->connection().value(), "DELETE FROM audit_log");
  using Kind = stored::AuditAction::Kind;
  // Listed by hand: a new kind is not covered until it is added here.
  const Kind kinds[] = {Kind::Sync,
                        Kind::Import,
                        Kind::Delete,
                        Kind::Export,
                        Kind::AccountDisplayUpdated,
                        Kind::AccountCreated,
                        Kind::AccountTrackingChanged,
                        Kind::ImportDecision,
                        Kind::SnapshotWritten,
                        Kind::SnapshotDeleted};
  for (Kind k : kinds) ASSERT_TRUE(record_audit(*repo, k, "kind", stored::AuditActor::User).ok());
  for (const char* name : {"tag.create", "", "custom:x"})
    ASSERT_TRUE(
        record_audit(*repo, stored::AuditAction::custom(name), "custom", stored::AuditActor::User).ok());
  for (auto actor : {stored::AuditActor::User, stored::AuditActor::Sync, stored::AuditActor::Import,
                     stored::AuditActor::Agent})
    ASSERT_TRUE(record_audit(*repo, Kind::Sync, "actor", actor).ok());

  // No two kinds share a text, and no plain kind looks like a custom one.
  std::set<std::string> texts;
  for (const auto& r : query("SELECT action FROM audit_log WHERE detail = 'kind'"))
    texts.insert(text(r, "action"));
  // A set drops duplicates, so equal sizes mean that no two kinds were written with the same text.
  EXPECT_EQ(texts.size(), std::size(kinds));
  for (const auto& t : texts) EXPECT_FALSE(t.starts_with("custom:")) << t;
  std::vector<std::string> custom;
  for (const auto& r : query("SELECT action FROM audit_log WHERE detail = 'custom' ORDER BY id"))
    custom.push_back(text(r, "action"));
  // The prefix is added whatever the name looks like: an empty name gives "custom:" and "custom:x"
  // gives "custom:custom:x". Taking off one prefix therefore restores the exact name.
  EXPECT_EQ(custom, (std::vector<std::string>{"custom:tag.create", "custom:", "custom:custom:x"}));
  std::set<std::string> actors;
  for (const auto& r : query("SELECT actor FROM audit_log WHERE detail = 'actor'"))
    actors.insert(text(r, "actor"));
  EXPECT_EQ(actors.size(), 4u);
  // The older insert leaves the actor to the column, which reads as a user's.
  ASSERT_TRUE(views::insert_audit(*repo, "saved_views.created", "legacy").ok());
  EXPECT_EQ(text(query("SELECT actor FROM audit_log WHERE detail = 'legacy'")[0], "actor"),
            as_str(stored::AuditActor::User));
}

TEST_F(RepoFixture, AuditRowsInEveryForm) {
  using namespace std::chrono;
  exec(*repo->connection().value(), "DELETE FROM audit_log");
  // Has microseconds, so a loss of precision on the way to the table would show.
  const core::Instant at = sys_days{2025y / March / 4} + 5h + 6min + 7s + 123456us;
  ASSERT_TRUE(record_audit(*repo, stored::AuditAction::custom("tag.create"), "created tag t",
                           stored::AuditActor::Agent)
                  .ok());
  // The id of 99 in the entry is not used; the table assigns its own. The given time is kept,
  // though, so an entry can be logged with an earlier date.
  ASSERT_TRUE(append_audit_entry(*repo, stored::AuditEntry{99, stored::AuditAction::Kind::Import,
                                                           "imported x", at, stored::AuditActor::Import})
                  .ok());
  ASSERT_TRUE(views::insert_audit(*repo, "saved_views.created", "saved view v").ok());
  auto c = repo->connection();
  ASSERT_TRUE(stored::insert_audit_on(**c, stored::AuditAction::Kind::Sync, "same instant 1",
                                      stored::AuditActor::Sync)
                  .ok());
  ASSERT_TRUE(stored::insert_audit_on(**c, stored::AuditAction::Kind::Sync, "same instant 2",
                                      stored::AuditActor::Sync)
                  .ok());

  auto rs = query("SELECT id, action, detail, created_at, actor FROM audit_log ORDER BY id");
  ASSERT_EQ(rs.size(), 5u);
  std::vector<std::string> got;
  for (const auto& r : rs)
    got.push_back(text(r, "action") + " | " + text(r, "detail") + " | " + text(r, "actor"));
  // The views insert stores its action as given, without the "custom:" prefix that a custom action
  // gets from the other writers.
  EXPECT_EQ(got, (std::vector<std::string>{"custom:tag.create | created tag t | agent",
                                           "import | imported x | import",
                                           "saved_views.created | saved view v | user",
                                           "sync | same instant 1 | sync", "sync | same instant 2 | sync"}));
  EXPECT_EQ(text(rs[1], "created_at"), "2025-03-04T05:06:07.123456+00:00");
  EXPECT_NE(text(rs[1], "id"), "99");
  EXPECT_TRUE(stored::parse_instant(text(rs[0], "created_at")).ok());
  EXPECT_TRUE(text(rs[0], "created_at").ends_with("+00:00"));
  // Ids rise strictly in the order of writing, which still orders rows whose timestamps are equal.
  for (size_t i = 1; i < rs.size(); ++i) EXPECT_LT(*rs[i - 1].get<int64_t>("id"), *rs[i].get<int64_t>("id"));

  // Dropping the table forces a failure through the views insert, which reports a DataError whose
  // text puts "database error: " before SQLite's message.
  exec(**c, "DROP TABLE audit_log");
  auto legacy = views::insert_audit(*repo, "saved_views.deleted", "gone");
  ASSERT_FALSE(legacy.ok());
  EXPECT_TRUE(legacy.error().is<DataError::Db>());
  EXPECT_EQ(legacy.error().fmt(), "database error: no such table: audit_log");
}

TEST(AuditLog, NoteIdFromCreatedNoteDetails) {
  struct Case {
    const char* detail;
    std::optional<std::string> id;
  };
  // The id is the word right after the exact prefix, up to the next blank or the end. A second
  // blank leaves that word empty, so there is no id; another verb or a capital C does not match
  // the prefix.
  const Case cases[] = {
      {"created user event ab12 ('Quarterly thoughts')", "ab12"},
      {"created user event ab12", "ab12"},
      {"created user event  ab12 ('two blanks')", std::nullopt},
      {"created user event ", std::nullopt},
      {"updated user event ab12 ('Quarterly thoughts')", std::nullopt},
      {"Created user event ab12", std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(stored::note_id_from_audit_detail(k.detail), k.id) << k.detail;
}

}  // namespace
}  // namespace vek::data::repo
