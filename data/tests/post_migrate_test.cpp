/*
 * Checks the data steps that accompany schema migrations by building a database at a chosen older
 * version, seeding rows by hand and reading back what a step leaves. The aggregator teardown is
 * mostly driven through `open`, because it has to run on the way up from version 35; the other
 * steps are called directly on a version 53 connection. Besides the rows, the tests check the
 * marker a step writes to settings, and for several steps the log records and audit entries. Those
 * markers are what make a second run do nothing, so several tests run a step again or plant its
 * marker first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "core/records.h"
#include "data/db/db.h"
#include "data/db/post_migrate.h"
#include "db_fixture.h"
#include "log/log.h"

namespace vek::data::db {
namespace {

using namespace db_testing;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Matches the whole message and returns the first hit. The pointer leads into `recs`, so that
// vector has to stay alive while the result is used.
const log::Record* find_log(const std::vector<log::Record>& recs, const std::string& message) {
  for (const auto& r : recs)
    if (r.message == message) return &r;
  return nullptr;
}

// The keychain as the teardown sees it: every call recorded, outcomes per reference.
struct FakeKeychain {
  // Keyed by token reference alone, without the service name. A reference with no entry gets a
  // default outcome.
  std::map<std::string, KeychainOutcome> outcomes;
  std::vector<std::string> calls;
  KeychainDeleter deleter() {
    // Captures `this`, so the fake has to outlive every use of the deleter.
    return [this](std::string_view service, std::string_view account) {
      calls.push_back(std::string(service) + "/" + std::string(account));
      auto it = outcomes.find(std::string(account));
      return it == outcomes.end() ? KeychainOutcome{} : it->second;
    };
  }
};

// A database at version 35 (the aggregator table still there) with one linked and one
// manual account.
void seed_aggregator(sql::Connection& c) {
  // P is the linked account that the teardown removes, M the manual one that must survive. Both
  // hold the same security, so a delete that went by security instead of by account would show in
  // the counts.
  exec(c,
       "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
       "('P', 'Bank', 'brokerage', 'plaid', 't'), ('M', 'Bank', 'brokerage', 'manual', 't')");
  exec(c, "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD')");
  exec(c,
       "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES "
       "('P-S', 'P', 'S', '1', '{}', 't'), ('M-S', 'M', 'S', '1', '{}', 't')");
  // Two transactions for P and one for M, so the number deleted differs from the number kept.
  exec(c,
       "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
       "source) VALUES "
       "('p1', 'P', 'S', 'buy', '1', '{}', '{}', '2024-01-01', 'plaid'), "
       "('p2', 'P', 'S', 'buy', '1', '{}', '{}', '2024-01-02', 'plaid'), "
       "('m1', 'M', 'S', 'buy', '1', '{}', '{}', '2024-01-01', 'manual')");
  // Four references, so that a test can give each one a different keychain outcome.
  exec(c,
       "INSERT INTO plaid_items (item_id, access_token_ref, institution_id) VALUES "
       "('i1', 'r1', 'x'), ('i2', 'r2', 'x'), ('i3', 'r3', 'x'), ('i4', 'r4', 'x')");
}

// Follows one full teardown with each kind of keychain outcome, and shows that a token that cannot
// be cleared does not stop the rows from being deleted.
TEST(PostMigrate, AggregatorTeardownClearsTokensThenItsAccounts) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    // The inner scope ends this connection before `open` starts to migrate the same file.
    sql::Connection c = at_version(path, 35);
    seed_aggregator(c);
  }
  FakeKeychain keychain;
  // Of the four outcomes only Deleted counts as a cleared token, which is why the audit text and
  // the log below both say 1.
  keychain.outcomes = {{"r1", {KeychainOutcome::Kind::Deleted, ""}},
                       {"r2", {KeychainOutcome::Kind::Missing, ""}},
                       {"r3", {KeychainOutcome::Kind::Failed, "denied"}},
                       {"r4", {KeychainOutcome::Kind::Unaddressable, "bad item"}}};
  log::Capture cap;
  // Opening the pool runs the migrations and the teardown with them; the deleter passed here is
  // its only way to the fake keychain.
  auto pool = open(path, sql::OpenMode::ReadWriteCreate, OpenOptions{keychain.deleter()});
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  // Each call is recorded as service, slash, reference. All four are tried, in the order of the
  // seeded items, even after r3 fails.
  EXPECT_EQ(keychain.calls, (std::vector<std::string>{"com.vek.plaid/r1", "com.vek.plaid/r2",
                                                      "com.vek.plaid/r3", "com.vek.plaid/r4"}));

  sql::Connection c = connect(path);
  // Checked by id as well as by count, since a count of 1 would also hold if the wrong account had
  // gone.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM accounts WHERE id = 'P'"), 0);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM accounts"), 1);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM holdings"), 1);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM transactions"), 1);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'plaid_items'"), 0);
  EXPECT_EQ(setting(c, "migration.plaid_wiped"), "done");
  auto audit = rows(c, "SELECT detail, actor FROM audit_log WHERE action = 'custom:plaid.wiped'");
  ASSERT_EQ(audit.size(), 1u);
  // The numbers come from the seed: account P, holding P-S, transactions p1 and p2, and the token
  // r1.
  EXPECT_EQ(text(audit[0], "detail"),
            "plaid teardown for snaptrade migration: 1 accounts, 1 holdings, 2 transactions deleted, "
            "1 keychain tokens cleared");
  EXPECT_EQ(text(audit[0], "actor"), "user");

  const auto recs = cap.records();
  const auto* done = find_log(recs, "one-way plaid teardown complete");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->target, "vek_data::db");
  EXPECT_EQ(done->fields,
            (Fields{{"accounts", "1"}, {"holdings", "1"}, {"transactions", "2"}, {"keychain_tokens", "1"}}));
  ASSERT_NE(find_log(recs, "failed to clear a plaid keychain token"), nullptr);
  // A Failed outcome and an Unaddressable one log different messages, and each carries the text of
  // its own outcome.
  EXPECT_EQ(find_log(recs, "failed to clear a plaid keychain token")->fields, (Fields{{"error", "denied"}}));
  ASSERT_NE(find_log(recs, "failed to open a plaid keychain entry"), nullptr);
  EXPECT_EQ(find_log(recs, "failed to open a plaid keychain entry")->fields, (Fields{{"error", "bad item"}}));
}

// Pins down the order of the work: tokens go first and lie outside the database transaction, so a
// later SQL failure undoes the row deletes but cannot bring the tokens back.
TEST(PostMigrate, AggregatorTeardownThatFailsKeepsRowsButNotTokens) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    sql::Connection c = at_version(path, 35);
    seed_aggregator(c);
    // Makes any delete from accounts abort with the text 'blocked', which then has to surface in
    // the error returned by `open`.
    exec(c,
         "CREATE TRIGGER keep_accounts BEFORE DELETE ON accounts BEGIN SELECT RAISE(ABORT, 'blocked'); END");
  }
  FakeKeychain keychain;
  keychain.outcomes = {{"r1", {KeychainOutcome::Kind::Deleted, ""}}};
  auto r = open(path, sql::OpenMode::ReadWriteCreate, OpenOptions{keychain.deleter()});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "database error: blocked");
  EXPECT_EQ(r.error().as<DataError::Db>()->code, SQLITE_CONSTRAINT_TRIGGER);  // SQLite's code travels with it
  EXPECT_EQ(keychain.calls.size(), 4u);                                       // gone for good
  sql::Connection c = connect(path);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM transactions"), 3);  // rolled back
  EXPECT_EQ(setting(c, "migration.plaid_wiped"), std::nullopt);  // runs again next time
  // No migration past 35 is recorded after the failure, so the next open starts from the same
  // schema version.
  EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM schema_migrations"), 35);
}

// With the marker planted beforehand, the linked account is still there to be removed, yet neither
// it nor the keychain is touched.
TEST(PostMigrate, AggregatorTeardownRunsOnce) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    sql::Connection c = at_version(path, 35);
    seed_aggregator(c);
    exec(c, "INSERT INTO settings VALUES ('migration.plaid_wiped', 'done')");
  }
  FakeKeychain keychain;
  ASSERT_TRUE(open(path, sql::OpenMode::ReadWriteCreate, OpenOptions{keychain.deleter()}).ok());
  EXPECT_TRUE(keychain.calls.empty());
  sql::Connection c = connect(path);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM accounts"), 2);
}

TEST(PostMigrate, ClearingTokensWithoutAKeychainLogsEachAndCountsNone) {
  log::Capture cap;
  // A null deleter is allowed: each of the two references is logged as an entry that could not be
  // opened, and the returned count of cleared tokens stays 0.
  EXPECT_EQ(clear_plaid_keychain_tokens({"a", "b"}, nullptr), 0u);
  EXPECT_EQ(cap.count("failed to open a plaid keychain entry"), 2u);
}

// Quantity, amount and date are stored as the given text, so a test can put in malformed values.
// The account is fixed to 'A', so `portfolio_at_53` has to have set up the database.
void insert_txn(sql::Connection& c, const std::string& id, const std::string& source, const std::string& kind,
                const std::string& quantity, const std::string& amount, const std::string& date,
                const std::string& security = "S") {
  exec(c,
       "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
       "source) "
       "VALUES (?, 'A', ?, ?, ?, '{}', ?, ?, ?)",
       {id, security, kind, quantity, amount, date, source});
}

// Provides account A and the securities S and T that `insert_txn` refers to. At this version a
// step can be called directly on the returned connection.
sql::Connection portfolio_at_53(const std::string& path) {
  sql::Connection c = at_version(path, 53);
  exec(c,
       "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES ('A', 'i', "
       "'brokerage', 'manual', 't')");
  exec(c,
       "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD'), ('T', "
       "'n', 'stock', 'USD')");
  return c;
}

// A signature reads account, date, kind, security, quantity, amount in hundredths. Rows that agree
// on all six collapse into the first one inserted, while rows from snaptrade are told apart by
// their own id.
TEST(PostMigrate, DedupKeepsTheFirstRowOfEachContentSignature) {
  DbDir dir;
  sql::Connection c = portfolio_at_53(dir.file("vek.db"));
  // Rounding makes t1 and t2 equal: 100.004 and 100.00 both become 10000, and 10.000001 becomes
  // 10. Neither the different source nor the order of the JSON keys keeps them apart.
  insert_txn(c, "t1", "csv", "buy", "10", R"({"amount":"100.004","currency":"USD"})", "2024-01-02");
  insert_txn(c, "t2", "ofx", "buy", "10.000001", R"({"currency":"USD","amount":"100.00"})", "2024-01-02");
  // The same trade twice from snaptrade. Both stay, with the signatures snaptrade:t3 and
  // snaptrade:t4, and neither is merged with t1.
  insert_txn(c, "t3", "snaptrade", "buy", "10", R"({"amount":"100","currency":"USD"})", "2024-01-02");
  insert_txn(c, "t4", "snaptrade", "buy", "10", R"({"amount":"100","currency":"USD"})", "2024-01-02");
  // Unreadable parts fall back instead of failing the step: the date becomes 1970-01-01 and the
  // amount 0, while the valid quantity -3 keeps its sign.
  insert_txn(c, "t5", "csv", "sell", "-3", "not json", "garbage");
  // An unknown kind becomes Other, the quantity "x" becomes 0, and so does an amount given as a
  // bare JSON number without a currency.
  insert_txn(c, "t6", "csv", "mystery", "x", R"({"amount":12})", "2024-01-03");
  // Refers to t2, the row about to be removed, to show that dependent rows do not block the
  // delete.
  exec(c, "INSERT INTO lot_disposals VALUES ('t5', 't2', '1')");

  log::Capture cap;
  ASSERT_TRUE(dedup_transactions_v4(c).ok());
  std::vector<std::string> got;
  for (const auto& r : rows(c, "SELECT id, signature FROM transactions ORDER BY rowid"))
    got.push_back(text(r, "id") + " " + text(r, "signature"));
  EXPECT_EQ(got,
            (std::vector<std::string>{"t1 A|2024-01-02|Buy|S|10|10000", "t3 snaptrade:t3", "t4 snaptrade:t4",
                                      "t5 A|1970-01-01|Sell|S|-3|0", "t6 A|2024-01-03|Other|S|0|0"}));
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM lot_disposals"), 0);  // went with its duplicate
  EXPECT_EQ(setting(c, "post_migrate.dedup_transactions_v4_done"), "collapsed 1 duplicates");
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_transactions_signature'"), 1);
  const auto recs = cap.records();
  const auto* done = find_log(recs, "post-migration transaction dedup complete");
  ASSERT_NE(done, nullptr);
  // Six rows went in and t2 was dropped, hence 1 collapsed and 5 kept.
  EXPECT_EQ(done->fields, (Fields{{"collapsed", "1"}, {"kept", "5"}}));
  // What went is named, at a level the default filter shows.
  const auto* removed = find_log(recs, "post-migration dedup removed a transaction");
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->level, log::Level::Info);
  EXPECT_EQ(removed->target, "vek_data::db");
  EXPECT_EQ(removed->fields,
            (Fields{{"id", "t2"}, {"kept", "t1"}, {"signature", "A|2024-01-02|Buy|S|10|10000"}}));

  // With its marker present it does nothing; without it and no duplicates, it logs nothing.
  exec(c, "UPDATE transactions SET signature = NULL");
  // The signatures were just set to NULL, so five of them still NULL afterwards prove that the
  // marker stopped the run.
  ASSERT_TRUE(dedup_transactions_v4(c).ok());
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM transactions WHERE signature IS NULL"), 5);
  // Removes the marker, so the step really runs again. The duplicate is already gone, so it
  // records 0.
  exec(c, "DELETE FROM settings");
  log::Capture quiet;
  ASSERT_TRUE(dedup_transactions_v4(c).ok());
  EXPECT_EQ(setting(c, "post_migrate.dedup_transactions_v4_done"), "collapsed 0 duplicates");
  EXPECT_EQ(quiet.count("dedup complete"), 0u);
}

// Rebuilds stored signatures with signs, and numbers again only those rows that still share one.
TEST(PostMigrate, StoredSignaturesTakeTheSignedFormAndKeepIdenticalTradesApart) {
  DbDir dir;
  sql::Connection c = portfolio_at_53(dir.file("vek.db"));
  // As an earlier build stored them: signatures without signs, so the reversal and the
  // second of two identical buys were told apart only by their occurrence.
  const std::string unsigned_sig = "A|2024-01-02|Buy|S|10|150000";
  const char* buy = R"({"amount":"1500","currency":"USD"})";
  // 1500 is 150000 in hundredths. Without signs, the buy of 10 and its reversal of -10 produce the
  // same text.
  insert_txn(c, "buy", "csv", "buy", "10", buy, "2024-01-02");
  insert_txn(c, "reversal", "csv", "buy", "-10", R"({"amount":"-1500","currency":"USD"})", "2024-01-02");
  insert_txn(c, "buy-2", "csv", "buy", "10", buy, "2024-01-02");
  insert_txn(c, "synced", "snaptrade", "buy", "10", buy, "2024-01-02");
  exec(c, "UPDATE transactions SET signature = ? WHERE id = 'buy'", {unsigned_sig});
  // The old suffixes count occurrences in row order: the reversal was the second and the repeated
  // buy the third.
  exec(c, "UPDATE transactions SET signature = ? WHERE id = 'reversal'", {unsigned_sig + "#2"});
  exec(c, "UPDATE transactions SET signature = ? WHERE id = 'buy-2'", {unsigned_sig + "#3"});
  exec(c, "UPDATE transactions SET signature = 'snaptrade:synced' WHERE id = 'synced'");

  log::Capture cap;
  ASSERT_TRUE(sign_transaction_signatures(c).ok());
  std::vector<std::string> got;
  for (const auto& r : rows(c, "SELECT id, signature FROM transactions ORDER BY rowid"))
    got.push_back(text(r, "id") + " " + text(r, "signature"));
  // With its signs the reversal is unique and needs no suffix, so the repeated buy moves up from
  // #3 to #2. The first buy and the synced row already have the right text.
  EXPECT_EQ(got, (std::vector<std::string>{"buy " + unsigned_sig, "reversal A|2024-01-02|Buy|S|-10|-150000",
                                           "buy-2 " + unsigned_sig + "#2", "synced snaptrade:synced"}));
  // Counts only rows whose text changed: the reversal and buy-2.
  EXPECT_EQ(setting(c, "post_migrate.signed_transaction_signatures_done"), "rebuilt 2 signatures");
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_transactions_signature'"), 1);
  ASSERT_NE(find_log(cap.records(), "post-migration transaction signatures rebuilt"), nullptr);
  EXPECT_EQ(find_log(cap.records(), "post-migration transaction signatures rebuilt")->fields,
            (Fields{{"rows", "2"}}));

  // Once only.
  exec(c, "UPDATE transactions SET signature = 'kept' WHERE id = 'buy'");
  // The planted value 'kept' would be overwritten if the marker did not stop this second run.
  ASSERT_TRUE(sign_transaction_signatures(c).ok());
  EXPECT_EQ(text(rows(c, "SELECT signature FROM transactions WHERE id = 'buy'")[0], "signature"), "kept");
}

// A split fetched from yahoo-splits stays only if its security had a trade of another kind on or
// before the split's day.
TEST(PostMigrate, SplitsBeforeOwnershipAreDropped) {
  DbDir dir;
  sql::Connection c = portfolio_at_53(dir.file("vek.db"));
  insert_txn(c, "buy", "manual", "buy", "1", "{}", "2024-03-01");
  // S was first bought on 2024-03-01, so a split on that very day is the edge that stays.
  insert_txn(c, "same-day", "yahoo-splits", "split", "1", "{}", "2024-03-01");
  // 2024-02-29 is the day right before the purchase, the nearest date that has to go.
  insert_txn(c, "day-before", "yahoo-splits", "split", "1", "{}", "2024-02-29");
  // T has nothing but splits. They must not count as ownership themselves, or the earlier one
  // would justify the later one.
  insert_txn(c, "never-owned", "yahoo-splits", "split", "1", "{}", "2024-03-05", "T");
  insert_txn(c, "only-splits", "yahoo-splits", "split", "1", "{}", "2024-03-06", "T");
  // Older than the purchase as well, but entered by hand, so the step leaves it alone.
  insert_txn(c, "typed-split", "manual", "split", "1", "{}", "2024-01-01");
  ASSERT_TRUE(drop_pre_ownership_splits(c).ok());
  std::vector<std::string> left;
  for (const auto& r : rows(c, "SELECT id FROM transactions ORDER BY id")) left.push_back(text(r, "id"));
  EXPECT_EQ(left, (std::vector<std::string>{"buy", "same-day", "typed-split"}));
  EXPECT_EQ(setting(c, "post_migrate.drop_pre_ownership_splits_done"), "true");
}

// Bars are grouped by security and calendar day, and the one with the latest time in each group
// stays.
TEST(PostMigrate, OnlyTheLatestBarOfADayRemains) {
  DbDir dir;
  sql::Connection c = portfolio_at_53(dir.file("vek.db"));
  for (const char* bar : {"S|2024-01-02T00:00:00+00:00", "S|2024-01-02T21:00:00+00:00",
                          "S|2024-01-03T00:00:00+00:00", "T|2024-01-02T00:00:00+00:00"}) {
    // Cuts the text at its fixed second character: "S|2024-01-02T..." gives id "S" and the
    // timestamp from position 2 on. This works for one-letter ids only.
    const std::string b = bar;
    exec(c,
         "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
         "VALUES (?, ?, '1', '1', '1', '1', 1, 'yahoo')",
         {b.substr(0, 1), b.substr(2)});
  }
  log::Capture cap;
  ASSERT_TRUE(collapse_same_day_prices(c).ok());
  std::vector<std::string> left;
  for (const auto& r : rows(c, "SELECT security_id, ts FROM prices ORDER BY security_id, ts"))
    left.push_back(text(r, "security_id") + "|" + text(r, "ts"));
  // Only the midnight bar of S on 2024-01-02 goes, as a 21:00 bar exists for that day. The bar of
  // T on the same day is in another group.
  EXPECT_EQ(left, (std::vector<std::string>{"S|2024-01-02T21:00:00+00:00", "S|2024-01-03T00:00:00+00:00",
                                            "T|2024-01-02T00:00:00+00:00"}));
  const auto recs = cap.records();
  ASSERT_NE(find_log(recs, "collapsed duplicate same-day price bars"), nullptr);
  EXPECT_EQ(find_log(recs, "collapsed duplicate same-day price bars")->fields, (Fields{{"rows", "1"}}));
  EXPECT_EQ(setting(c, "post_migrate.collapse_same_day_prices_done"), "true");
}

// Covers the accepted forms of a symbol list, the matching of names without regard to case, and
// the creation of securities not known yet.
TEST(PostMigrate, WatchlistsBecomePinnedTagsAndReuseTagsOfTheSameName) {
  DbDir dir;
  sql::Connection c = at_version(dir.file("vek.db"), 53);  // the watchlists table is still there
  // The second security has an id unlike its ticker, and a lower-case ticker, so a membership has
  // to be found by ticker but stored under the id 'opq'.
  exec(c,
       "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES "
       "('AAPL', 'AAPL', 'Apple', 'stock', 'USD'), ('opq', 'msft', 'Microsoft', 'stock', 'USD')");
  // An unpinned tag whose name differs from the watchlist 'Growth' only in case.
  exec(c, "INSERT INTO tags (id, name, pinned, created_at) VALUES ('g0', 'growth', 0, 'c0')");
  // The lists come as a JSON array with stray blanks, as comma-separated text, and as text with
  // mixed blanks and empty items. 'Tech' and 'TECH' have to end up as one tag.
  exec(c,
       "INSERT INTO watchlists VALUES "
       "('w1', 'Tech', '[\"aapl\", \" msft \"]', '{}', 'c1'), "
       "('w2', 'TECH', 'nvda, amd', '{}', 'c2'), "
       "('w3', 'Growth', ' aapl  tsla,, ', '{}', 'c3')");
  log::Capture cap;
  auto r = watchlists_to_tags(c);
  ASSERT_TRUE(r.ok()) << r.error().fmt();

  std::vector<std::string> tags;
  for (const auto& t : rows(c, "SELECT id, name, pinned, sort_order, created_at FROM tags ORDER BY id"))
    tags.push_back(text(t, "id") + " " + text(t, "name") + " " + text(t, "pinned") + " " +
                   text(t, "sort_order") + " " + text(t, "created_at"));
  // Only w1 creates a tag. w2 joins it, and w3 joins g0, which keeps its own name, pin state, sort
  // order and creation time.
  EXPECT_EQ(tags, (std::vector<std::string>{"g0 growth 0 <null> c0", "w1 Tech 1 0 c1"}));
  std::vector<std::string> members;
  for (const auto& m : rows(c, "SELECT tag_id, entity_id FROM tag_memberships ORDER BY tag_id, entity_id"))
    members.push_back(text(m, "tag_id") + " " + text(m, "entity_id"));
  // w1 gets AAPL and opq from its own list and NVDA and AMD from w2; g0 gets AAPL and TSLA from
  // w3. The empty items add nothing.
  EXPECT_EQ(members,
            (std::vector<std::string>{"g0 AAPL", "g0 TSLA", "w1 AAPL", "w1 AMD", "w1 NVDA", "w1 opq"}));
  // An unknown symbol becomes a security with the upper-case symbol as id, ticker and name, and of
  // kind chart_only.
  auto nvda = rows(
      c, "SELECT id, ticker, name, security_type, currency, source, kind FROM securities WHERE id = 'NVDA'");
  ASSERT_EQ(nvda.size(), 1u);
  EXPECT_EQ(text(nvda[0], "ticker") + " " + text(nvda[0], "name") + " " + text(nvda[0], "security_type") +
                " " + text(nvda[0], "currency") + " " + text(nvda[0], "source") + " " + text(nvda[0], "kind"),
            "NVDA NVDA stock USD yahoo chart_only");
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'watchlists'"), 0);
  EXPECT_EQ(setting(c, "post_migrate.watchlists_to_tags_done"), "migrated 1 tags");
  auto audit = rows(c, "SELECT action, detail FROM audit_log");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(text(audit[0], "action"), "custom:tags.migrated");
  // Three securities were missing: NVDA, AMD and TSLA. The tag count covers newly created tags, so
  // the reused g0 is not in it.
  EXPECT_EQ(text(audit[0], "detail"),
            "3 watchlists -> 1 tags, 6 memberships, 3 chart-only securities created");
  const auto recs = cap.records();
  ASSERT_NE(find_log(recs, "watchlists -> tags backfill complete"), nullptr);
  EXPECT_EQ(find_log(recs, "watchlists -> tags backfill complete")->fields,
            (Fields{{"tags", "1"}, {"memberships", "6"}}));
}

// The example tag is added only when there are no tags and onboarding is not completed.
TEST(PostMigrate, ExampleTagOnlyForANewUser) {
  struct Case {
    const char* name;
    const char* setup;
    // Expected number of Watching tags, and of audit entries too, since the step writes one entry
    // exactly when it adds the tag.
    int64_t watching;
  };
  const Case cases[] = {
      {"new user", "SELECT 1", 1},
      {"has tags", "INSERT INTO tags (id, name, created_at) VALUES ('t', 'Mine', 'c')", 0},
      {"onboarded", "INSERT INTO settings VALUES ('onboarding_completed', 'true')", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new database for each case, so that neither the marker nor the rows of one case reach the
    // next.
    DbDir dir;
    sql::Connection c = at_version(dir.file("vek.db"), 53);
    exec(c, k.setup);
    ASSERT_TRUE(seed_watching_tag(c).ok());
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM tags WHERE name = 'Watching'"), k.watching);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM audit_log"), k.watching);
    // The marker is written even when no tag is added, so the decision is made once and does not
    // change with later tags or settings.
    EXPECT_EQ(setting(c, "post_migrate.seed_watching_tag_done"), "done");
    ASSERT_TRUE(seed_watching_tag(c).ok());  // once only
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM tags WHERE name = 'Watching'"), k.watching);
  }
}

}  // namespace
}  // namespace vek::data::db
