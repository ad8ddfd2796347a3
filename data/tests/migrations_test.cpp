/*
 * Checks the SQL migration scripts built into the program: first the catalogue itself, then what
 * the scripts do to real SQLite files. Tests that need a database make their own in a DbDir and
 * reach it in one of two ways. `open` gives a pool already migrated to the latest version, while
 * `at_version` and `connect` give a single connection at an older schema. The data tests insert
 * rows in the shape of that older schema, step with run_migrations or revert_migrations, or reopen
 * the file through the pool, and then compare the surviving rows exactly.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>

#include "data/db/db.h"
#include "data/db/migrations.h"
#include "db_fixture.h"
#include "schema_golden.h"
#include "test_data_dir.h"

namespace vek::data::db {
namespace {

using namespace db_testing;
using migrations::Kind;

// Lower-case hex, high nibble first, with two characters for each byte: 0x0a gives "0a", and a
// 48-byte SHA-384 digest gives 96 characters, the form sha384sum prints.
std::string hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Binary mode and the raw stream iterators keep line endings and whitespace as they are on disk,
// which a byte comparison needs. A file that can't be opened reads as an empty string, so the
// failure appears in the caller's comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rebuilds the script's file name from its catalogue entry: version 19, "data source", Up gives
// "0019_data_source.up.sql". The description must therefore match the file name word for word,
// with spaces for underscores.
std::string file_name(const migrations::Migration& m) {
  std::string desc = m.description;
  std::replace(desc.begin(), desc.end(), ' ', '_');
  char version[8];
  std::snprintf(version, sizeof version, "%04d", static_cast<int>(m.version));
  return std::string(version) + "_" + desc + (m.kind == Kind::Up ? ".up.sql" : ".down.sql");
}

// Adding a migration means changing the pinned numbers here: 66 versions with an up and a down
// script each make the 132 entries.
TEST(MigrationCatalogue, TwoScriptsPerVersionInOrderWithTheirFilesBytes) {
  const auto all = migrations::all();
  ASSERT_EQ(all.size(), 132u);
  for (size_t i = 0; i < all.size(); ++i) {
    // Index 36 gives 36 / 2 + 1 = 19 and is even, so it is the up script of version 19; index 37
    // also gives 19 and is its down script. A gap in the versions or a swapped pair fails from
    // that index on.
    EXPECT_EQ(all[i].version, static_cast<int64_t>(i / 2 + 1));
    EXPECT_EQ(all[i].kind, i % 2 == 0 ? Kind::Up : Kind::Down);
    EXPECT_FALSE(all[i].no_transaction);
    const std::string path = std::string(VEK_TEST_DATA_DIR) + "/../../db/migrations/" + file_name(all[i]);
    EXPECT_EQ(all[i].sql, read_file(path)) << path;  // compiled in byte for byte
  }
  EXPECT_EQ(migrations::latest_version(), 66);
  EXPECT_EQ(migrations::find(1, Kind::Up)->description, "create accounts");
  EXPECT_EQ(migrations::find(21, Kind::Down)->description, "securities is pinned");
  EXPECT_EQ(migrations::find(22, Kind::Up)->description, "quotes live last fetched at");
  EXPECT_EQ(migrations::find(37, Kind::Up)->description, "rekey tag memberships to ticker");
  // Digests as sha384sum gives them for the shipped files.
  EXPECT_EQ(
      hex(migrations::find(1, Kind::Up)->checksum),
      "689259649e9005d014a844838f8513660a904e2827b00e08d93a671e2f86d773ae2d595ec109390850925e60b5ed6e5c");
  EXPECT_EQ(
      hex(migrations::find(51, Kind::Down)->checksum),
      "353a7d4e1224ef6ca59369799634e92e3c4074a07d2665fe1eba09085713c8a2e6e30d6782668e9dea7a1fb9a6930146");
}

// Compares in both directions: the first loop finds tables that are missing or have another shape,
// the second finds tables the golden schema doesn't know.
TEST(Schema, CurrentDatabaseMatchesTheDocumentedTables) {
  DbDir dir;
  auto pool = open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  auto conn = (*pool)->acquire();
  ASSERT_TRUE(conn.ok());
  const Schema actual = schema_of(**conn);
  const Schema expected = golden_schema();
  // Pins the size of the golden schema itself, so an entry lost from it is reported here first.
  ASSERT_EQ(expected.size(), 35u);
  for (const auto& [table, shape] : expected) {
    auto it = actual.find(table);
    // ASSERT rather than EXPECT, because the next line dereferences the iterator.
    ASSERT_NE(it, actual.end()) << "missing table " << table;
    EXPECT_EQ(it->second, shape) << "table " << table;
  }
  for (const auto& [table, shape] : actual)
    EXPECT_TRUE(expected.count(table)) << "unexpected table " << table;
  // The partial index covers pinned rows only.
  EXPECT_EQ(scalar(**conn,
                   "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_securities_is_pinned' "
                   "AND sql LIKE '%WHERE is_pinned = 1'"),
            1);
}

TEST(Schema, ChecksRefuseValuesOutsideTheirLists) {
  DbDir dir;
  // Some of the statements below name no columns, so they must supply exactly as many values as
  // the tables have at version 53. A later version may need other statements.
  sql::Connection c = at_version(dir.file("vek.db"), 53);
  exec(c, "PRAGMA foreign_keys=OFF");  // only the CHECKs are under test here
  const char* refused[] = {
      "INSERT INTO sector_profiles VALUES ('S', 't', 'none', '{}')",
      "INSERT INTO fundamentals_meta VALUES ('S', 't', 'unknown')",
      "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, source, fetched_at) "
      "VALUES ('S', 'monthly', 'd', 'l', 'yahoo', 't')",
      "INSERT INTO holder_snapshots (symbol, kind, holder, report_date) VALUES ('S', 'insider', 'h', 'd')",
      "INSERT INTO user_events (id, scope, event_date, title, created_at, updated_at) "
      "VALUES ('n', 'tag', 'd', 't', 'c', 'u')",
      "INSERT INTO user_events (id, scope, event_date, title, created_at, updated_at, kind) "
      "VALUES ('n', 'portfolio', 'd', 't', 'c', 'u', 'idea')",
      "INSERT INTO note_links VALUES ('n', 'workspace', 'x', 't')",
      "INSERT INTO note_attachments VALUES ('a', 'n', 'image', 'x', NULL, 't')",
  };
  for (const char* stmt : refused) {
    auto r = c.execute(stmt);
    ASSERT_FALSE(r.ok()) << stmt;
    // A wrong column count or a missing NOT NULL value would also make execute fail. The message
    // shows that the CHECK was what refused the row.
    EXPECT_NE(r.error().message.find("CHECK constraint failed"), std::string::npos) << r.error().message;
  }
}

// Builds one account and one security with rows hanging from both, then deletes from the parents'
// side. The inserts run parents first, and the deletes at the end depend on what the earlier ones
// removed.
TEST(Schema, ForeignKeysRefuseOrCascadeAsDeclared) {
  DbDir dir;
  auto pool = open(dir.file("vek.db"), sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok());
  auto conn = (*pool)->acquire();
  sql::Connection& c = **conn;
  exec(c,
       "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES ('A', 'i', "
       "'brokerage', 'manual', 't')");
  exec(c, "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD')");
  exec(c,
       "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES ('A-S', 'A', "
       "'S', '1', '{}', 't')");
  exec(c,
       "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
       "source) "
       "VALUES ('B', 'A', 'S', 'buy', '1', '{}', '{}', 'd', 'manual'), ('X', 'A', 'S', 'sell', '1', '{}', "
       "'{}', 'd', 'manual')");
  // The disposal refers to both transactions, X and B, so it has to come after them and goes when
  // either is deleted.
  exec(c, "INSERT INTO lot_disposals VALUES ('X', 'B', '1')");
  exec(c,
       "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
       "source, created_at) "
       "VALUES ('A', 'S', 'd', '1', '1', 'USD', 'manual', 't')");
  exec(c,
       "INSERT INTO user_events (id, scope, security_id, event_date, title, created_at, updated_at) VALUES "
       "('N1', 'security', 'S', 'd', 't', 'c', 'u')");
  exec(c,
       "INSERT INTO user_events (id, scope, account_id, event_date, title, created_at, updated_at) VALUES "
       "('N2', 'account', 'A', 'd', 't', 'c', 'u')");
  exec(c, "INSERT INTO note_links VALUES ('N1', 'security', 'S', 't')");
  exec(c, "INSERT INTO sector_profiles VALUES ('S', 't', 'full', '{}')");
  exec(c, "INSERT INTO snaptrade_account_sync (account_id, updated_at) VALUES ('A', 't')");

  // The refusal depends on foreign keys being enforced on the pooled connection; SQLite leaves
  // them off by default.
  EXPECT_FALSE(c.execute("INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
                         "VALUES ('NOPE', 't', '1', '1', '1', '1', 1, 'x')")
                   .ok());
  EXPECT_FALSE(c.execute("DELETE FROM accounts WHERE id = 'A'").ok());    // holdings and transactions
  EXPECT_FALSE(c.execute("DELETE FROM securities WHERE id = 'S'").ok());  // likewise
  exec(c, "DELETE FROM transactions WHERE id = 'B'");
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM lot_disposals"), 0);  // either side cascades
  // Holdings and transactions block the deletion of their account and security, so both tables
  // have to be emptied before the parents can go.
  exec(c, "DELETE FROM transactions");
  exec(c, "DELETE FROM holdings");
  exec(c, "DELETE FROM accounts WHERE id = 'A'");
  // Snapshots, the sync row and the account's note N2 don't block the deletion as holdings do;
  // they go with the account.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM holding_snapshots"), 0);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM snaptrade_account_sync"), 0);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM user_events WHERE id = 'N2'"), 0);
  exec(c, "DELETE FROM securities WHERE id = 'S'");
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sector_profiles"), 0);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM user_events"), 0);
  // Nothing deleted this link directly. It goes in two steps: deleting S removes note N1, and that
  // removes the link made for N1.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM note_links"), 0);
}

// One row in every table, children after their parents, every column filled: ids are
// all "X1", so every reference finds its parent.
void fill_every_table(sql::Connection& c) {
  // Keyed by "table.column", for text columns whose allowed values don't include "X1". The insert
  // below uses OR IGNORE, which skips a row that breaks a CHECK without an error, so a new column
  // with such a list needs an entry here or its table gets no row. Entries for columns a version
  // doesn't have are not looked up.
  static const std::map<std::string, std::string> special = {
      {"user_events.scope", "security"},           {"user_events.kind", "note"},
      {"note_links.entity_type", "security"},      {"note_attachments.kind", "url"},
      {"holder_snapshots.kind", "institution"},    {"sector_profiles.coverage", "full"},
      {"fundamentals_meta.coverage", "full"},      {"fundamental_periods.freq", "annual"},
      {"tag_memberships.entity_type", "security"},
  };
  std::vector<std::string> pending = table_names(c);
  std::set<std::string> done;
  // Repeated passes over the tables still waiting. A table is filled once its parents are done, so
  // a chain of references takes as many passes as the order of the names requires.
  while (!pending.empty()) {
    bool progressed = false;
    for (auto it = pending.begin(); it != pending.end();) {
      bool ready = true;
      // A table that refers to itself counts as ready, since its X1 row can be its own parent.
      for (const auto& fk : rows(c, "SELECT \"table\" AS parent FROM pragma_foreign_key_list(?)", {*it}))
        ready = ready && (text(fk, "parent") == *it || done.count(text(fk, "parent")));
      if (!ready) {
        ++it;
        continue;
      }
      std::string cols, marks;
      sql::Params values;
      for (const auto& col : rows(c, "SELECT name, type FROM pragma_table_info(?)", {*it})) {
        const std::string name = text(col, "name"), type = text(col, "type");
        // The comma operator puts both appends under the one `if`, which keeps column names and
        // placeholders in step.
        if (!cols.empty()) cols += ", ", marks += ", ";
        cols += "\"" + name + "\"";
        marks += "?";
        if (auto s = special.find(*it + "." + name); s != special.end())
          values.emplace_back(s->second);
        else if (type == "TEXT")
          values.emplace_back("X1");
        else if (type == "BLOB")
          values.emplace_back(sql::Blob{1});
        else
          values.emplace_back(1);
      }
      // The same database may be filled again at a later version, where X1 rows from earlier
      // rounds are still present. OR IGNORE passes over those instead of failing on their keys.
      exec(c, "INSERT OR IGNORE INTO \"" + *it + "\" (" + cols + ") VALUES (" + marks + ")", values);
      done.insert(*it);
      it = pending.erase(it);
      progressed = true;
    }
    // A pass that fills nothing would repeat forever. This also stops when a parent is not among
    // the names table_names returned. The ASSERT leaves only this function; the calling test runs
    // on with the failure recorded.
    ASSERT_TRUE(progressed) << "reference cycle";
  }
}

TEST(Migrations, EachDownRestoresThePreviousSchemaAndKeepsOtherTablesRows) {
  DbDir dir;
  sql::Connection c = connect(dir.file("vek.db"));
  for (int64_t v = 1; v <= migrations::latest_version(); ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    // The schema at v - 1, since the round before ended by going up again. In the first round it
    // is that of a new, empty file.
    const Schema before = schema_of(c);
    ASSERT_TRUE(run_migrations(c, v).ok());
    // Filled after the up and before the down, so the down script has to work on tables with rows
    // in them, where a careless rebuild would lose some.
    fill_every_table(c);
    const auto counts = row_counts(c);
    auto down = revert_migrations(c, v - 1);
    ASSERT_TRUE(down.ok()) << down.error().fmt();
    EXPECT_EQ(schema_of(c), before);
    for (const auto& [table, n] : row_counts(c)) {
      // Only tables that exist on both sides of the down are compared. One that the down drops is
      // absent from the new counts, and one that it brings back is absent from the old.
      if (auto it = counts.find(table); it != counts.end()) {
        EXPECT_EQ(n, it->second) << table;
      }
    }
    // And up again, as a developer would after a down.
    auto up = run_migrations(c, v);
    // The second up runs over the rows the down left behind, and leaves the database at v for the
    // next round.
    ASSERT_TRUE(up.ok()) << up.error().fmt();
  }
  // On a sound database the integrity check returns the single row 'ok', so the filter counts
  // problems only. The foreign key check returns one row for each violation, whether or not
  // enforcement was on.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

TEST(Migrations, UnpinningSecuritiesKeepsTheRowsThatReferenceThem) {
  // The pin column's down script on a full database: a rebuild of `securities` would
  // cascade into sector profiles and notes, or fail on holdings.
  DbDir dir;
  sql::Connection c = at_version(dir.file("vek.db"), 53);
  fill_every_table(c);
  const auto counts = row_counts(c);
  // With enforcement off, a rebuild would neither cascade nor fail, and the test would pass
  // without showing anything.
  exec(c, "PRAGMA foreign_keys=ON");
  // Runs the script of version 21 alone on the schema of version 53. revert_migrations would undo
  // all the later versions first, and with them tables whose rows must be seen to survive.
  auto r = c.execute_batch(migrations::find(21, Kind::Down)->sql);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(row_counts(c), counts);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM pragma_table_info('securities') WHERE name = 'is_pinned'"), 0);
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

// Account A holds S twice: plaid-h1 with quantity 1 and csv-h2 with quantity 2. The first stays
// and is renamed A-S, the second goes, and h3 becomes B-T.
TEST(Migrations, DataSourceKeepsTheFirstOfDuplicateHoldingsUnderTheCanonicalId) {
  DbDir dir;
  sql::Connection c = at_version(dir.file("vek.db"), 18);
  exec(c,
       "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
       "('A', 'i', 'brokerage', 'plaid', 't'), ('B', 'i', 'brokerage', 'manual', 't')");
  exec(c,
       "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD'), ('T', "
       "'n', 'stock', 'USD')");
  exec(c,
       "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES "
       "('plaid-h1', 'A', 'S', '1', '{}', 't'), ('csv-h2', 'A', 'S', '2', '{}', 't'), ('h3', 'B', 'T', '3', "
       "'{}', 't')");
  ASSERT_TRUE(run_migrations(c, 19).ok());
  auto hs = rows(c, "SELECT id, quantity, source FROM holdings ORDER BY id");
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(text(hs[0], "id"), "A-S");
  EXPECT_EQ(text(hs[0], "quantity"), "1");
  EXPECT_EQ(text(hs[0], "source"), "plaid");
  EXPECT_EQ(text(hs[1], "id"), "B-T");
  EXPECT_EQ(text(hs[1], "source"), "manual");
  EXPECT_EQ(text(rows(c, "SELECT source FROM accounts WHERE id = 'A'")[0], "source"), "plaid");
  EXPECT_EQ(text(rows(c, "SELECT source FROM securities WHERE id = 'S'")[0], "source"), "plaid");
  EXPECT_EQ(text(rows(c, "SELECT source FROM securities WHERE id = 'T'")[0], "source"), "manual");
  // The id 'x' is free and both parents exist, so the refusal comes from the pair: A already holds
  // S.
  EXPECT_FALSE(c.execute("INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) "
                         "VALUES ('x', 'A', 'S', '1', '{}', 't')")
                   .ok());
}

TEST(Migrations, DataSourceGivesCollidingHoldingsDistinctIds) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    // The inner block closes this connection before the pool opens the same file.
    sql::Connection c = at_version(path, 10);
    exec(c,
         "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
         "('a-b', 'i', 'brokerage', 'manual', 't'), ('a', 'i', 'brokerage', 'manual', 't')");
    exec(c,
         "INSERT INTO securities (id, name, security_type, currency) VALUES "
         "('c', 'n', 'stock', 'USD'), ('b-c', 'n', 'stock', 'USD'), ('z', 'n', 'stock', 'USD')");
    // Two pairs that make one text, and an old id that another row's new id equals.
    exec(c,
         "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES "
         "('h1', 'a-b', 'c', '1', '{}', 't'), ('h2', 'a', 'b-c', '2', '{}', 't'), "
         "('a-z', 'a-b', 'z', '3', '{}', 't'), ('h4', 'a', 'z', '4', '{}', 't')");
  }
  // Opening through the pool applies the versions after 10, so the new ids must also survive the
  // later scripts.
  auto pool = open(path, sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  sql::Connection c = connect(path);
  std::vector<std::string> got;
  for (const auto& r : rows(c, "SELECT id, quantity FROM holdings ORDER BY rowid"))
    got.push_back(text(r, "id") + " " + text(r, "quantity"));
  // h1 (a-b with c) and h2 (a with b-c) both make "a-b-c", so the second gets "#2". The row that
  // was called a-z becomes a-b-z, which leaves "a-z" for h4.
  EXPECT_EQ(got, (std::vector<std::string>{"a-b-c 1", "a-b-c#2 2", "a-b-z 3", "a-z 4"}));
  // A NULL id would be counted as well, since its typeof is 'null'.
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM holdings WHERE typeof(id) <> 'text'"), 0);
}

TEST(Migrations, DatabasesThatRanTheFirstTextOfDataSourceAreAccepted) {
  const std::string first = read_file(std::string(VEK_TEST_DATA_DIR) + "/0019_data_source.first.up.sql");
  const migrations::Migration* m19 = migrations::find(19, Kind::Up);
  ASSERT_EQ(m19->earlier_checksums.size(), 1u);
  // SHA-384 gives 384 / 8 = 48 bytes, the length of the recorded checksums.
  std::array<uint8_t, 48> digest{};
  unsigned int len = 0;
  EVP_Digest(first.data(), first.size(), digest.data(), &len, EVP_sha384(), nullptr);
  EXPECT_EQ(hex(m19->earlier_checksums[0]), hex(digest));
  // The kept first text must really differ from the current script; otherwise the reopening below
  // would show nothing about earlier checksums.
  EXPECT_NE(hex(m19->checksum), hex(digest));

  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    sql::Connection c = at_version(path, 18);
    exec(c,
         "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
         "('A', 'i', 'brokerage', 'manual', 't')");
    exec(c, "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD')");
    exec(c,
         "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES "
         "('h', 'A', 'S', '1', '{}', 't')");
    // Version 19 as an earlier build applied it, with its digest recorded.
    ASSERT_TRUE(c.execute_batch(first).ok());
    // execute_batch runs the script without recording it. This row marks version 19 as applied, so
    // the pool goes on from 20 and compares the first text's digest with those it accepts.
    exec(c,
         "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) "
         "VALUES (19, 'data source', 1, ?, 1)",
         {sql::Blob(digest.begin(), digest.end())});
  }
  auto pool = open(path, sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  sql::Connection c = connect(path);
  EXPECT_EQ(scalar(c, "SELECT MAX(version) FROM schema_migrations"), migrations::latest_version());
  EXPECT_EQ(text(rows(c, "SELECT id FROM holdings")[0], "id"), "A-S");
  // Any other digest for it is still a changed script.
  exec(c, "UPDATE schema_migrations SET checksum = x'00' WHERE version = 19");
  // The database is already at the latest version, so nothing is left to apply; the recorded
  // digests are checked all the same.
  auto refused = run_migrations(c);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().fmt(),
            "migration error: migration 19 was previously applied but has been modified");
}

TEST(Migrations, RekeyMovesOpaqueMembershipsOntoTickerRowsOnly) {
  DbDir dir;
  sql::Connection c = at_version(dir.file("vek.db"), 36);
  // One case in each row: opq-1 matches AAPL once trimmed and in upper case, opq-2 has a blank
  // ticker, opq-3 names a ticker that no security has as its id, and the benchmark row shares its
  // ticker with SPY.
  exec(c,
       "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES "
       "('AAPL', 'AAPL', 'Apple', 'stock', 'USD'), ('opq-1', ' aapl ', 'Apple', 'stock', 'USD'), "
       "('opq-2', '  ', 'Blank', 'stock', 'USD'), ('opq-3', 'MSFT', 'No row', 'stock', 'USD'), "
       "('SPY', 'SPY', 'SPY', 'etf', 'USD'), ('__benchmark_spy', 'SPY', 'Bench', 'etf', 'USD')");
  exec(c, "INSERT INTO tags (id, name, created_at) VALUES ('t1', 'One', 't'), ('t2', 'Two', 't')");
  exec(c,
       "INSERT INTO tag_memberships VALUES "
       "('t1', 'security', 'AAPL', '2020'), ('t1', 'security', 'opq-1', '2019'), "
       "('t2', 'security', 'opq-1', '2021'), ('t1', 'security', 'opq-2', '2022'), "
       "('t1', 'security', 'opq-3', '2023'), ('t1', 'security', '__benchmark_spy', '2024')");
  ASSERT_TRUE(run_migrations(c, 37).ok());
  std::vector<std::string> got;
  for (const auto& r :
       rows(c, "SELECT tag_id, entity_id, added_at FROM tag_memberships ORDER BY tag_id, entity_id"))
    got.push_back(text(r, "tag_id") + " " + text(r, "entity_id") + " " + text(r, "added_at"));
  // Six memberships become five. For t1, opq-1 (2019) meets the existing AAPL row, which keeps its
  // 2020; for t2 there is none, so the row moves to AAPL with its 2021. The other three stay, the
  // benchmark too although a SPY row exists.
  EXPECT_EQ(got, (std::vector<std::string>{"t1 AAPL 2020", "t1 __benchmark_spy 2024", "t1 opq-2 2022",
                                           "t1 opq-3 2023", "t2 AAPL 2021"}));
  const auto before = row_counts(c);
  ASSERT_TRUE(revert_migrations(c, 36).ok());
  // Going down doesn't split what was merged: the memberships stay at five.
  EXPECT_EQ(row_counts(c), before);
}

TEST(Migrations, NoteLinksFollowEachNotesScope) {
  DbDir dir;
  sql::Connection c = at_version(dir.file("vek.db"), 42);
  exec(c,
       "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES ('A', 'i', "
       "'brokerage', 'manual', 't')");
  exec(c, "INSERT INTO securities (id, name, security_type, currency) VALUES ('S', 'n', 'stock', 'USD')");
  exec(c,
       "INSERT INTO user_events (id, scope, security_id, account_id, event_date, title, created_at, "
       "updated_at) VALUES "
       "('n1', 'security', 'S', NULL, 'd', 't', 'c1', 'u'), ('n2', 'account', NULL, 'A', 'd', 't', 'c2', "
       "'u'), "
       "('n3', 'portfolio', NULL, NULL, 'd', 't', 'c3', 'u'), ('n4', 'security', NULL, NULL, 'd', 't', 'c4', "
       "'u')");
  ASSERT_TRUE(run_migrations(c, 43).ok());
  std::vector<std::string> got;
  for (const auto& r : rows(c, "SELECT * FROM note_links ORDER BY note_id"))
    got.push_back(text(r, "note_id") + " " + text(r, "entity_type") + " [" + text(r, "entity_id") + "] " +
                  text(r, "added_at"));
  // Each link takes its date from the note's created_at. Note n4 has the scope security but no
  // security_id, so it gets no link.
  EXPECT_EQ(got, (std::vector<std::string>{"n1 security [S] c1", "n2 account [A] c2", "n3 portfolio [] c3"}));
}

// Version 51 turns n1 from 'research' into 'note'. After that nothing tells n1 from n2, so the
// down script leaves both as 'note'.
TEST(Migrations, NoteKindCollapseIsOneWay) {
  DbDir dir;
  sql::Connection c = at_version(dir.file("vek.db"), 50);
  exec(
      c,
      "INSERT INTO user_events (id, scope, event_date, title, created_at, updated_at, kind) VALUES "
      "('n1', 'portfolio', 'd', 't', 'c', 'u', 'research'), ('n2', 'portfolio', 'd', 't', 'c', 'u', 'note')");
  ASSERT_TRUE(run_migrations(c, 51).ok());
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM user_events WHERE kind = 'note'"), 2);
  ASSERT_TRUE(revert_migrations(c, 50).ok());
  EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM user_events WHERE kind = 'note'"), 2);
}

TEST(Migrations, TagsGoBackToWatchlistsAndReturnThroughTheRepairs) {
  DbDir dir;
  const std::string path = dir.file("vek.db");
  {
    auto pool = open(path, sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok());
    auto conn = (*pool)->acquire();
    sql::Connection& c = **conn;
    // Removes any tags a new database starts with, so that the exact lists below hold only the
    // three inserted here.
    exec(c, "DELETE FROM tags");
    exec(c,
         "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('AAPL', 'AAPL', 'A', "
         "'stock', 'USD'), "
         "('MSFT', 'MSFT', 'M', 'stock', 'USD')");
    exec(c,
         "INSERT INTO tags (id, name, pinned, created_at) VALUES ('t1', 'Core', 1, 'c1'), ('t2', 'Loose', 0, "
         "'c2'), "
         "('t3', 'Empty', 1, 'c3')");
    exec(c,
         "INSERT INTO tag_memberships VALUES ('t1', 'security', 'AAPL', '1'), ('t1', 'security', 'MSFT', "
         "'2'), "
         "('t2', 'security', 'AAPL', '3')");
    ASSERT_TRUE(revert_migrations(c, 33).ok());
    std::vector<std::string> got;
    for (const auto& r : rows(c, "SELECT id, name, tickers, layout, created_at FROM watchlists ORDER BY id"))
      got.push_back(text(r, "id") + " " + text(r, "name") + " " + text(r, "tickers") + " " +
                    text(r, "layout") + " " + text(r, "created_at"));
    // Only pinned tags become watchlists: t1 carries its two tickers as a JSON array, t3 an empty
    // one, and the unpinned t2 is dropped with its membership.
    EXPECT_EQ(got, (std::vector<std::string>{R"(t1 Core ["AAPL","MSFT"] {} c1)", "t3 Empty [] {} c3"}));
    // The down script has to clear these marks as well, so that the repairs don't count as done
    // when the file is next opened.
    EXPECT_EQ(setting(c, "post_migrate.watchlists_to_tags_done"), std::nullopt);
    EXPECT_EQ(setting(c, "post_migrate.seed_watching_tag_done"), std::nullopt);
  }
  auto pool = open(path, sql::OpenMode::ReadWriteCreate);
  ASSERT_TRUE(pool.ok()) << pool.error().fmt();
  auto conn = (*pool)->acquire();
  std::vector<std::string> got;
  for (const auto& r :
       rows(**conn,
            "SELECT t.id, t.name, t.pinned, "
            "(SELECT group_concat(entity_id) FROM tag_memberships m WHERE m.tag_id = t.id) AS members "
            "FROM tags t ORDER BY t.id"))
    got.push_back(text(r, "id") + " " + text(r, "name") + " " + text(r, "pinned") + " " + text(r, "members"));
  // t1 and t3 return pinned with their old ids. t2 is gone because no watchlist carried it.
  // group_concat over no rows gives NULL, which `text` shows as <null> for t3.
  EXPECT_EQ(got, (std::vector<std::string>{"t1 Core 1 AAPL,MSFT", "t3 Empty 1 <null>"}));
}

}  // namespace
}  // namespace vek::data::db
