/*
 * Carries out the one-time data repairs around the schema migrations: a teardown before them, then
 * changes to transactions, prices, watchlists and tags after them. Each step goes through
 * run_once, which skips it when its marker row is in settings. migrate calls them in a fixed
 * order, and later steps build on earlier ones: duplicates go before the remaining rows get their
 * final signatures, and watchlists become tags before the number of tags decides on the example
 * tag. Both signature steps read the transactions in rowid order, which settles which of several
 * equal rows counts as the first.
 */
#include "data/db/post_migrate.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/ids.h"
#include "core/json.h"
#include "core/records.h"
#include "core/unicode.h"
#include "data/db/log_target.h"
#include "data/stored/audit.h"
#include "data/stored/values.h"
#include "data/text.h"
#include "log/log.h"

namespace vek::data::db {

namespace {

using DbResult = vek::Result<vek::Unit, DataError>;

vek::Result<bool, DataError> table_exists(sql::Connection& conn, std::string_view table) {
  VEK_TRY(auto row, conn.query_row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {table}));
  return row.has_value();
}

// The marker row of a one-time step: its presence is what counts, its value is only
// informative.
struct Marker {
  std::string_view key;

  vek::Result<bool, DataError> present(sql::Connection& conn) const {
    VEK_TRY(auto row, conn.query_row("SELECT value FROM settings WHERE key = ?", {key}));
    return row.has_value();
  }
  DbResult write(sql::Connection& conn, std::string_view value) const {
    VEK_TRY(conn.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {key, value}));
    return vek::Unit{};
  }
};

// A one-time step: nothing while its marker is present. The step writes the marker when
// its work is done, inside its own transaction when it has one, so a step that fails
// runs again at the next start.
template <class Step>
DbResult run_once(sql::Connection& conn, std::string_view key, Step&& step) {
  const Marker marker{key};
  VEK_TRY(const bool done, marker.present(conn));
  // A step that returns success without writing its marker runs again at the next start, so every
  // way out of a step that succeeds has to write it.
  if (done) return vek::Unit{};
  return step(marker);
}

// The columns a stored transaction is signed from.
constexpr std::string_view kSignedColumns =
    "SELECT rowid, id, source, account_id, security_id, kind, quantity, amount, trade_date FROM transactions "
    "ORDER BY rowid";

// The dedup's amount: the "amount" member of the stored money text, or 0.
core::Decimal stored_amount(std::string_view text) {
  // Money is stored as a JSON object whose amount is a string: {"amount":"12.50"} gives 12.50. A
  // bare number, as in {"amount":12.5}, is not a string and gives 0.
  auto v = core::json::parse(text);
  if (!v || v->kind != core::json::Value::Kind::Object) return core::Decimal(0);
  const core::json::Value* amount = v->find("amount");
  if (!amount || amount->kind != core::json::Value::Kind::String) return core::Decimal(0);
  auto d = core::Decimal::parse(amount->text);
  return d ? *d : core::Decimal(0);
}

struct SignedRow {
  int64_t rowid = 0;
  std::string id;
  // The plain signature, without the "#n" that sign_transaction_signatures adds to repeats.
  std::string signature;
  // Such a row is told apart by the provider's id, so it is not numbered among equals.
  bool provider_keyed = false;  // "snaptrade:{id}" or "plaid:{id}"
};

// A stored row's signature as the writer would make it; a value that does not read
// signs as 1970-01-01, a quantity of 0 or an amount of 0.
vek::Result<SignedRow, DataError> signed_row(const sql::Row& row) {
  SignedRow out;
  VEK_TRY(out.rowid, row.get<int64_t>("rowid"));
  std::string f[8];
  // The names stand in the same order as the bindings taken from f below; changing one list
  // without the other would sign rows from the wrong columns.
  constexpr std::string_view names[8] = {"id",   "source",   "account_id", "security_id",
                                         "kind", "quantity", "amount",     "trade_date"};
  for (size_t i = 0; i < 8; ++i) {
    VEK_TRY(f[i], row.get<std::string>(names[i]));
  }
  const auto& [id, source, account, security, kind, quantity, amount, trade_date] = f;
  out.id = id;
  // The id alone identifies these rows: source "plaid" with id "abc" signs as "plaid:abc",
  // whatever its amount or date, so a corrected amount does not change the key.
  if (source == "plaid" || source == "snaptrade") {
    out.provider_keyed = true;
    out.signature = source + ":" + id;
    return out;
  }
  auto date = core::parse_date(trade_date);
  auto qty = core::Decimal::parse(quantity);
  // Two rows that agree in account, date, kind, security, quantity and amount get the same
  // signature. Their ids play no part, which is how the same transaction stored twice is
  // recognised.
  out.signature = core::transaction::signature(
      core::AccountId(account),
      date ? *date : core::Date{std::chrono::year{1970}, std::chrono::January, std::chrono::day{1}},
      core::transaction_kind_from_key(kind), core::SecurityId(security), qty ? *qty : core::Decimal(0),
      stored_amount(amount));
  return out;
}

vek::Result<std::vector<SignedRow>, DataError> signed_rows(sql::Connection& conn) {
  // Ordered by rowid, which both callers depend on: dedup_transactions_v4 keeps the first row of a
  // signature, and sign_transaction_signatures numbers repeats in this order.
  VEK_TRY(auto rows, conn.query(kSignedColumns));
  std::vector<SignedRow> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    VEK_TRY(SignedRow r, signed_row(row));
    out.push_back(std::move(r));
  }
  return out;
}

// A watchlist's tickers: a JSON array of strings, else the text split at commas and
// white space.
std::vector<std::string> watchlist_tickers(std::string_view raw) {
  const std::string_view text = core::unicode::trim(raw);
  if (auto v = core::json::parse(text); v && v->kind == core::json::Value::Kind::Array) {
    // An empty array counts as all strings and gives no tickers. An array with any other kind of
    // item, such as ["ABC", 1], is not taken as a list and falls through to the plain split of its
    // text.
    bool all_strings = true;
    for (const auto& item : v->items)
      all_strings = all_strings && item.kind == core::json::Value::Kind::String;
    if (all_strings) {
      std::vector<std::string> out;
      for (const auto& item : v->items) out.push_back(item.text);
      return out;
    }
  }
  return text::split_list(text);
}

}  // namespace

uint64_t clear_plaid_keychain_tokens(const std::vector<std::string>& token_refs,
                                     const KeychainDeleter& deleter) {
  uint64_t deleted = 0;
  for (const std::string& ref : token_refs) {
    // Without a deleter every token takes the Unaddressable branch: a warning for each and a count
    // of 0. No outcome stops the loop or the teardown; the caller learns only how many were
    // deleted.
    KeychainOutcome outcome =
        deleter ? deleter(kPlaidKeychainService, ref)
                : KeychainOutcome{KeychainOutcome::Kind::Unaddressable, "no keychain available"};
    switch (outcome.kind) {
      case KeychainOutcome::Kind::Deleted: ++deleted; break;
      // An entry that is already gone is no failure, but it is not counted as deleted either.
      case KeychainOutcome::Kind::Missing: break;
      case KeychainOutcome::Kind::Unaddressable:
        log::warn(kLogTarget, "failed to open a plaid keychain entry", {{"error", outcome.error}});
        break;
      case KeychainOutcome::Kind::Failed:
        log::warn(kLogTarget, "failed to clear a plaid keychain token", {{"error", outcome.error}});
        break;
    }
  }
  return deleted;
}

vek::Result<vek::Unit, DataError> pre_migrate_wipe_plaid(sql::Connection& conn,
                                                         const KeychainDeleter& deleter) {
  // Comes before run_once because a new file has no tables yet, and reading the marker from
  // settings would fail. No marker is written in that case.
  VEK_TRY(const bool exists, table_exists(conn, "plaid_items"));
  if (!exists) return vek::Unit{};
  return run_once(conn, "migration.plaid_wiped", [&](const Marker& marker) -> DbResult {
    // The references are read out first, since they are needed for the keychain before the rows of
    // the linked accounts are deleted.
    VEK_TRY(auto rows, conn.query("SELECT access_token_ref FROM plaid_items"));
    std::vector<std::string> refs;
    for (const auto& row : rows) {
      VEK_TRY(std::string ref, row.get<std::string>("access_token_ref"));
      refs.push_back(std::move(ref));
    }
    // Tokens go first and stay gone even if the database part below rolls back.
    const uint64_t tokens = clear_plaid_keychain_tokens(refs, deleter);

    VEK_TRY(auto tx, conn.begin());
    // The subquery finds the rows through accounts, so transactions and holdings must be deleted
    // before the accounts themselves. With the accounts gone first it would match nothing and
    // their rows would be left behind.
    constexpr std::string_view plaid_accounts = "(SELECT id FROM accounts WHERE linked_via = 'plaid')";
    VEK_TRY(const int64_t txns,
            tx->execute("DELETE FROM transactions WHERE account_id IN " + std::string(plaid_accounts)));
    VEK_TRY(const int64_t holdings,
            tx->execute("DELETE FROM holdings WHERE account_id IN " + std::string(plaid_accounts)));
    VEK_TRY(const int64_t accounts, tx->execute("DELETE FROM accounts WHERE linked_via = 'plaid'"));
    const std::string detail = "plaid teardown for snaptrade migration: " + std::to_string(accounts) +
                               " accounts, " + std::to_string(holdings) + " holdings, " +
                               std::to_string(txns) + " transactions deleted, " + std::to_string(tokens) +
                               " keychain tokens cleared";
    // The audit entry and the marker share the transaction with the deletions: after a rollback
    // neither claims a teardown that did not happen.
    VEK_TRY(stored::insert_audit_text_on(*tx, "custom:plaid.wiped", detail));
    VEK_TRY(marker.write(*tx, "done"));
    VEK_TRY(tx.commit());

    if (accounts != 0 || tokens != 0)
      log::info(kLogTarget, "one-way plaid teardown complete",
                {{"accounts", std::to_string(accounts)},
                 {"holdings", std::to_string(holdings)},
                 {"transactions", std::to_string(txns)},
                 {"keychain_tokens", std::to_string(tokens)}});
    return vek::Unit{};
  });
}

// Has to run before sign_transaction_signatures. It compares plain signatures, so rows that differ
// only by the "#n" of their stored key would be merged into one here.
vek::Result<vek::Unit, DataError> dedup_transactions_v4(sql::Connection& conn) {
  return run_once(conn, "post_migrate.dedup_transactions_v4_done", [&](const Marker& marker) -> DbResult {
    // The new signatures are written row by row, and one may equal a value that another row still
    // holds. The unique index would reject that, so it is away until all are set.
    VEK_TRY(conn.execute("DROP INDEX IF EXISTS idx_transactions_signature"));
    VEK_TRY(std::vector<SignedRow> rows, signed_rows(conn));

    std::vector<const SignedRow*> kept;
    // These pointers, like those in kept and first_of, point into rows, which must not grow or be
    // moved while they are in use.
    struct Removed {
      const SignedRow* row;
      const SignedRow* kept;
    };
    std::vector<Removed> duplicates;
    std::unordered_map<std::string, const SignedRow*> first_of;
    for (const SignedRow& row : rows) {
      // emplace leaves an existing entry alone, so the second field stays the first row seen. If
      // rowids 4, 9 and 12 share a signature, 4 is kept and 9 and 12 are listed as duplicates of
      // it.
      auto [it, fresh] = first_of.emplace(row.signature, &row);
      if (fresh)
        kept.push_back(&row);
      else
        duplicates.push_back({&row, it->second});
    }

    VEK_TRY(auto tx, conn.begin());
    {
      // The inner block ends both prepared statements before the commit.
      VEK_TRY(sql::Statement del, tx->prepare("DELETE FROM transactions WHERE rowid = ?"));
      for (const Removed& d : duplicates) VEK_TRY(del.execute({d.row->rowid}));
      VEK_TRY(sql::Statement upd, tx->prepare("UPDATE transactions SET signature = ? WHERE rowid = ?"));
      for (const SignedRow* k : kept) VEK_TRY(upd.execute({k->signature, k->rowid}));
    }
    VEK_TRY(tx.commit());

    // Each remaining row now has a signature of its own, which the unique index needs in order to
    // be built.
    VEK_TRY(conn.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_transactions_signature ON transactions(signature)"));
    const std::string n = std::to_string(duplicates.size());
    // Written last, after the index is back. If anything before it fails, the next start repeats
    // the step; rows already merged have distinct signatures by then, so repeating it removes
    // nothing more of them.
    VEK_TRY(marker.write(conn, "collapsed " + n + " duplicates"));
    // Each removed row by name: a merge that went too far can then be traced.
    for (const Removed& d : duplicates)
      log::info(kLogTarget, "post-migration dedup removed a transaction",
                {{"id", d.row->id}, {"kept", d.kept->id}, {"signature", d.row->signature}});
    if (!duplicates.empty())
      log::info(kLogTarget, "post-migration transaction dedup complete",
                {{"collapsed", n}, {"kept", std::to_string(kept.size())}});
    return vek::Unit{};
  });
}

vek::Result<vek::Unit, DataError> sign_transaction_signatures(sql::Connection& conn) {
  return run_once(
      conn, "post_migrate.signed_transaction_signatures_done", [&](const Marker& marker) -> DbResult {
        // The transaction opens before the reads, so the keys compared and the keys written belong
        // to one state of the table.
        VEK_TRY(auto tx, conn.begin());
        VEK_TRY(std::vector<SignedRow> rows, signed_rows(*tx));
        VEK_TRY(auto stored, tx->query("SELECT rowid, signature FROM transactions"));
        std::unordered_map<int64_t, std::optional<std::string>> before;
        for (const auto& row : stored) {
          VEK_TRY(const int64_t rowid, row.get<int64_t>("rowid"));
          VEK_TRY(before[rowid], row.get<std::optional<std::string>>("signature"));
        }
        // Identical rows keep apart as the writer keys them: in rowid order, the n-th of a
        // signature takes "#n" from the second on.
        std::unordered_map<std::string, uint64_t> seen;
        std::vector<std::pair<int64_t, std::string>> changed;
        for (const SignedRow& row : rows) {
          // The count starts at 0 and is raised before use. Three equal rows with rowids 3, 5 and
          // 8 get the numbers 1, 2 and 3, so 3 keeps the plain signature, 5 takes "#2" and 8 takes
          // "#3".
          std::string key = row.provider_keyed
                                ? row.signature
                                : core::transaction::signature_key(row.signature, ++seen[row.signature]);
          // A row whose stored signature is NULL differs from any key and is rewritten too.
          if (before[row.rowid] != key) changed.emplace_back(row.rowid, std::move(key));
        }
        // If row 3 holds "#2" and row 5 the plain key, setting row 3 to the plain key would clash
        // with row 5 while the index is there. Dropping it inside the transaction means a failure
        // brings it back with the old keys.
        if (!changed.empty()) {
          // Rows trade keys among themselves: the unique index comes back once all are set.
          VEK_TRY(tx->execute("DROP INDEX IF EXISTS idx_transactions_signature"));
          VEK_TRY(sql::Statement upd, tx->prepare("UPDATE transactions SET signature = ? WHERE rowid = ?"));
          for (const auto& [rowid, key] : changed) VEK_TRY(upd.execute({key, rowid}));
          VEK_TRY(tx->execute(
              "CREATE UNIQUE INDEX IF NOT EXISTS idx_transactions_signature ON transactions(signature)"));
        }
        const std::string n = std::to_string(changed.size());
        VEK_TRY(marker.write(*tx, "rebuilt " + n + " signatures"));
        VEK_TRY(tx.commit());
        if (!changed.empty())
          log::info(kLogTarget, "post-migration transaction signatures rebuilt", {{"rows", n}});
        return vek::Unit{};
      });
}

// A split stays only if the same account has another kind of transaction in the same security on
// or before its day. One on the very day of the first purchase stays, and another split does not
// count as evidence of holding.
vek::Result<vek::Unit, DataError> drop_pre_ownership_splits(sql::Connection& conn) {
  return run_once(conn, "post_migrate.drop_pre_ownership_splits_done", [&](const Marker& marker) -> DbResult {
    // A split the market data reports for a day before the account held the security.
    VEK_TRY(
        conn.execute("DELETE FROM transactions WHERE source = 'yahoo-splits' AND NOT EXISTS ("
                     "SELECT 1 FROM transactions AS o WHERE o.account_id = transactions.account_id "
                     "AND o.security_id = transactions.security_id AND o.kind <> 'split' "
                     "AND o.trade_date <= transactions.trade_date)"));
    // Needs no transaction: should this write fail, the repeat deletes by the same rule, and since
    // splits are no evidence for one another the result is the same.
    return marker.write(conn, "true");
  });
}

// The first ten characters of ts are the day. Of two bars for one security at 09:30 and 16:00 the
// later stays. The latest bar of a day has nothing after it and is not deleted, so the order of
// deletion does not matter. Bars with exactly the same ts all stay.
vek::Result<vek::Unit, DataError> collapse_same_day_prices(sql::Connection& conn) {
  return run_once(conn, "post_migrate.collapse_same_day_prices_done", [&](const Marker& marker) -> DbResult {
    VEK_TRY(const int64_t deleted,
            conn.execute("DELETE FROM prices WHERE EXISTS ("
                         "SELECT 1 FROM prices AS p WHERE p.security_id = prices.security_id "
                         "AND substr(p.ts, 1, 10) = substr(prices.ts, 1, 10) AND p.ts > prices.ts)"));
    if (deleted > 0)
      log::info(kLogTarget, "collapsed duplicate same-day price bars", {{"rows", std::to_string(deleted)}});
    return marker.write(conn, "true");
  });
}

vek::Result<vek::Unit, DataError> watchlists_to_tags(sql::Connection& conn) {
  return run_once(conn, "post_migrate.watchlists_to_tags_done", [&](const Marker& marker) -> DbResult {
    VEK_TRY(auto tx, conn.begin());
    // The helpers take a connection; passing the transaction's own keeps their reads and writes
    // inside it.
    sql::Connection& c = *tx;
    VEK_TRY(const bool exists, table_exists(c, "watchlists"));
    if (!exists) {
      VEK_TRY(marker.write(c, "migrated 0 tags"));
      VEK_TRY(tx.commit());
      return vek::Unit{};
    }

    std::unordered_map<std::string, std::string> security_by_ticker;
    VEK_TRY(auto securities, c.query("SELECT id, ticker FROM securities"));
    for (const auto& row : securities) {
      VEK_TRY(auto ticker, row.get<std::optional<std::string>>("ticker"));
      // A security without a ticker cannot be matched by a watchlist.
      if (!ticker) continue;
      VEK_TRY(std::string id, row.get<std::string>("id"));
      // Keys are upper case, as are the tickers looked up below, so "abc" in a list finds "ABC".
      // If two securities share a ticker, the one read last is used.
      security_by_ticker[core::unicode::ascii_upper(*ticker)] = std::move(id);
    }

    VEK_TRY(auto lists, c.query("SELECT id, name, tickers, created_at FROM watchlists ORDER BY rowid"));
    uint64_t watchlists = 0, tags = 0, memberships = 0, chart_only = 0;
    int64_t order = 0;
    // Keyed by the lower-case name: lists called "Tech" and "tech" end up in one tag.
    std::map<std::string, std::string> tag_by_lower_name;  // tags this run created or reused

    for (const auto& row : lists) {
      ++watchlists;
      std::string f[4];
      constexpr std::string_view names[4] = {"id", "name", "tickers", "created_at"};
      for (size_t i = 0; i < 4; ++i) {
        VEK_TRY(f[i], row.get<std::string>(names[i]));
      }
      const auto& [list_id, name, tickers_text, created_at] = f;
      const std::string lower = core::unicode::to_lower(name);
      std::string tag_id;
      if (auto it = tag_by_lower_name.find(lower); it != tag_by_lower_name.end()) {
        tag_id = it->second;
      } else {
        // A tag of the same name (without regard to case) may already exist: the list's
        // members join it rather than failing the unique name on every start.
        VEK_TRY(auto existing, c.query_row("SELECT id FROM tags WHERE name = ?", {name}));
        // A tag that was there before keeps its id, position and pinning; it is not counted in
        // tags.
        if (existing) {
          VEK_TRY(tag_id, existing->get<std::string>("id"));
        } else {
          VEK_TRY(
              c.execute("INSERT INTO tags (id, name, pinned, sort_order, created_at) VALUES (?, ?, 1, ?, ?)",
                        {list_id, name, order, created_at}));
          // The new tag takes over the list's id. Only created tags advance the order: if the
          // second of three lists joins an existing tag, the first and third get positions 0 and
          // 1.
          tag_id = list_id;
          ++order;
          ++tags;
        }
        tag_by_lower_name.emplace(lower, tag_id);
      }

      const std::string added_at = stored::now_rfc3339();
      for (const std::string& raw : watchlist_tickers(tickers_text)) {
        const std::string ticker = core::unicode::ascii_upper(core::unicode::trim(raw));
        // Blank entries are dropped, or they would create a security with an empty ticker.
        if (ticker.empty()) continue;
        auto it = security_by_ticker.find(ticker);
        if (it == security_by_ticker.end()) {
          // A ticker with no security gets a placeholder row that uses the ticker as its id, so
          // the membership has something to refer to.
          VEK_TRY(
              c.execute("INSERT OR IGNORE INTO securities (id, ticker, cusip, name, security_type, currency, "
                        "source, kind) "
                        "VALUES (?, ?, NULL, ?, 'stock', 'USD', 'yahoo', 'chart_only')",
                        {ticker, ticker, ticker}));
          ++chart_only;
          // Remembered so that the same ticker in a later list finds this security instead of
          // inserting it again.
          it = security_by_ticker.emplace(ticker, ticker).first;
        }
        // The statement gives the number of rows inserted: 0 when the security is in the tag
        // already, as when two merged lists share a ticker. The sum therefore counts new
        // memberships only.
        VEK_TRY(const int64_t member, c.execute("INSERT OR IGNORE INTO tag_memberships (tag_id, entity_type, "
                                                "entity_id, added_at) VALUES (?, 'security', ?, ?)",
                                                {tag_id, it->second, added_at}));
        memberships += static_cast<uint64_t>(member);
      }
    }

    // Goes only after every list has been carried over, and in the same transaction, so a failure
    // anywhere leaves the watchlists as they were.
    VEK_TRY(c.execute("DROP TABLE watchlists"));
    if (tags != 0) {
      const std::string detail = std::to_string(watchlists) + " watchlists -> " + std::to_string(tags) +
                                 " tags, " + std::to_string(memberships) + " memberships, " +
                                 std::to_string(chart_only) + " chart-only securities created";
      VEK_TRY(stored::insert_audit_text_on(c, "custom:tags.migrated", detail));
    }
    VEK_TRY(marker.write(c, "migrated " + std::to_string(tags) + " tags"));
    VEK_TRY(tx.commit());
    if (tags != 0)
      log::info(kLogTarget, "watchlists -> tags backfill complete",
                {{"tags", std::to_string(tags)}, {"memberships", std::to_string(memberships)}});
    return vek::Unit{};
  });
}

vek::Result<vek::Unit, DataError> seed_watching_tag(sql::Connection& conn) {
  return run_once(conn, "post_migrate.seed_watching_tag_done", [&](const Marker& marker) -> DbResult {
    // Runs after watchlists_to_tags, so tags made from watchlists count here and no example is
    // added beside them.
    VEK_TRY(auto count, conn.query_row("SELECT COUNT(*) AS n FROM tags"));
    VEK_TRY(const int64_t n, count->get<int64_t>("n"));
    // Marker serves here only to ask whether a settings row exists; this one is not written by
    // this step.
    VEK_TRY(const bool onboarded, (Marker{"onboarding_completed"}.present(conn)));

    VEK_TRY(auto tx, conn.begin());
    if (n == 0 && !onboarded) {
      VEK_TRY(tx->execute(
          "INSERT INTO tags (id, name, pinned, sort_order, created_at) VALUES (?, 'Watching', 1, 0, ?)",
          {core::TagId::mint().str(), stored::now_rfc3339()}));
      VEK_TRY(stored::insert_audit_text_on(*tx, "custom:tag.create", "seeded example tag 'Watching'"));
    }
    // Written whether or not a tag was added. Someone who later deletes every tag does not get the
    // example back at the next start.
    VEK_TRY(marker.write(*tx, "done"));
    VEK_TRY(tx.commit());
    return vek::Unit{};
  });
}

}  // namespace vek::data::db
