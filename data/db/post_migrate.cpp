#include "data/db/post_migrate.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/ids.h"
#include "core/json.h"
#include "core/records.h"
#include "core/unicode.h"
#include "data/db/log_target.h"
#include "log/log.h"
#include "data/repo/audit.h"
#include "data/repo/values.h"

namespace vek::data::db {

namespace post_migrate_detail {

DataError db_fail(const sql::Error& e) { return DataError::db(e.message); }

vek::Result<bool, DataError> table_exists(sql::Connection& conn, std::string_view table) {
  auto row = conn.query_row("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
  if (!row) return Err(db_fail(row.error()));
  return row->has_value();
}

vek::Result<bool, DataError> has_marker(sql::Connection& conn, std::string_view key) {
  auto row = conn.query_row("SELECT value FROM settings WHERE key = ?", {key});
  if (!row) return Err(db_fail(row.error()));
  return row->has_value();
}

vek::Result<vek::Unit, DataError> write_marker(sql::Connection& conn, std::string_view key, std::string_view value) {
  auto r = conn.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {key, value});
  if (!r) return Err(db_fail(r.error()));
  return vek::Unit{};
}

// A column that must be text; any other storage class ends the step.
vek::Result<std::string, DataError> text_of(const sql::Row& row, std::string_view column) {
  VEK_TRY(std::string t, row.get<std::string>(column));
  return t;
}

// The dedup's amount: the "amount" member of the stored money text, or 0.
core::Decimal stored_amount(std::string_view text) {
  auto v = core::json::parse(text);
  if (!v || v->kind != core::json::Value::Kind::Object) return core::Decimal(0);
  const core::json::Value* amount = v->find("amount");
  if (!amount || amount->kind != core::json::Value::Kind::String) return core::Decimal(0);
  auto d = core::Decimal::parse(amount->text);
  return d ? *d : core::Decimal(0);
}

// A watchlist's tickers: a JSON array of strings, else the text split at commas and
// white space.
std::vector<std::string> watchlist_tickers(std::string_view raw) {
  const std::string_view text = core::unicode::trim(raw);
  if (auto v = core::json::parse(text); v && v->kind == core::json::Value::Kind::Array) {
    bool all_strings = true;
    for (const auto& item : v->items) all_strings = all_strings && item.kind == core::json::Value::Kind::String;
    if (all_strings) {
      std::vector<std::string> out;
      for (const auto& item : v->items) out.push_back(item.text);
      return out;
    }
  }
  std::vector<std::string> out;
  std::string piece;
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!piece.empty()) out.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

}  // namespace post_migrate_detail

uint64_t clear_plaid_keychain_tokens(const std::vector<std::string>& token_refs, const KeychainDeleter& deleter) {
  uint64_t deleted = 0;
  for (const std::string& ref : token_refs) {
    KeychainOutcome outcome = deleter ? deleter(kPlaidKeychainService, ref)
                                      : KeychainOutcome{KeychainOutcome::Kind::Unaddressable, "no keychain available"};
    switch (outcome.kind) {
      case KeychainOutcome::Kind::Deleted: ++deleted; break;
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

vek::Result<vek::Unit, DataError> pre_migrate_wipe_plaid(sql::Connection& conn, const KeychainDeleter& deleter) {
  using namespace post_migrate_detail;
  constexpr std::string_view marker = "migration.plaid_wiped";
  auto exists = table_exists(conn, "plaid_items");
  if (!exists) return Err(std::move(exists).error());
  if (!*exists) return vek::Unit{};
  auto done = has_marker(conn, marker);
  if (!done) return Err(std::move(done).error());
  if (*done) return vek::Unit{};

  auto rows = conn.query("SELECT access_token_ref FROM plaid_items");
  if (!rows) return Err(db_fail(rows.error()));
  std::vector<std::string> refs;
  for (const auto& row : *rows) {
    auto ref = text_of(row, "access_token_ref");
    if (!ref) return Err(std::move(ref).error());
    refs.push_back(std::move(*ref));
  }
  // Tokens go first and stay gone even if the database part below rolls back.
  const uint64_t tokens = clear_plaid_keychain_tokens(refs, deleter);

  auto tx = conn.begin();
  if (!tx) return Err(db_fail(tx.error()));
  constexpr std::string_view plaid_accounts = "(SELECT id FROM accounts WHERE linked_via = 'plaid')";
  auto txns = tx->conn().execute("DELETE FROM transactions WHERE account_id IN " + std::string(plaid_accounts));
  if (!txns) return Err(db_fail(txns.error()));
  auto holdings = tx->conn().execute("DELETE FROM holdings WHERE account_id IN " + std::string(plaid_accounts));
  if (!holdings) return Err(db_fail(holdings.error()));
  auto accounts = tx->conn().execute("DELETE FROM accounts WHERE linked_via = 'plaid'");
  if (!accounts) return Err(db_fail(accounts.error()));
  const std::string detail = "plaid teardown for snaptrade migration: " + std::to_string(*accounts) + " accounts, " +
                             std::to_string(*holdings) + " holdings, " + std::to_string(*txns) +
                             " transactions deleted, " + std::to_string(tokens) + " keychain tokens cleared";
  if (auto a = repo::insert_audit_text_on(tx->conn(), "custom:plaid.wiped", detail); !a) return a;
  if (auto m = write_marker(tx->conn(), marker, "done"); !m) return m;
  if (auto c = tx->commit(); !c) return Err(db_fail(c.error()));

  if (*accounts != 0 || tokens != 0)
    log::info(kLogTarget, "one-way plaid teardown complete",
              {{"accounts", std::to_string(*accounts)},
               {"holdings", std::to_string(*holdings)},
               {"transactions", std::to_string(*txns)},
               {"keychain_tokens", std::to_string(tokens)}});
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> dedup_transactions_v4(sql::Connection& conn) {
  using namespace post_migrate_detail;
  constexpr std::string_view marker = "post_migrate.dedup_transactions_v4_done";
  auto done = has_marker(conn, marker);
  if (!done) return Err(std::move(done).error());
  if (*done) return vek::Unit{};

  if (auto r = conn.execute("DROP INDEX IF EXISTS idx_transactions_signature"); !r) return Err(db_fail(r.error()));
  auto rows = conn.query(
      "SELECT rowid, id, source, account_id, security_id, kind, quantity, amount, trade_date "
      "FROM transactions ORDER BY rowid");
  if (!rows) return Err(db_fail(rows.error()));

  struct Kept {
    int64_t rowid;
    std::string signature;
  };
  std::vector<Kept> kept;
  std::vector<int64_t> duplicates;
  std::unordered_set<std::string> seen;
  for (const auto& row : *rows) {
    auto rowid = row.get<int64_t>("rowid");
    if (!rowid) return Err(DataError(rowid.error()));
    std::string fields[8];
    constexpr std::string_view names[8] = {"id",       "source",   "account_id", "security_id",
                                           "kind",     "quantity", "amount",     "trade_date"};
    for (size_t i = 0; i < 8; ++i) {
      auto t = text_of(row, names[i]);
      if (!t) return Err(std::move(t).error());
      fields[i] = std::move(*t);
    }
    const auto& [id, source, account, security, kind, quantity, amount, trade_date] = fields;
    std::string signature;
    if (source == "plaid" || source == "snaptrade") {
      signature = source + ":" + id;
    } else {
      auto date = core::parse_date(trade_date);
      auto qty = core::Decimal::parse(quantity);
      signature = core::transaction::signature(
          core::AccountId(account), date ? *date : core::Date{std::chrono::year{1970}, std::chrono::January, std::chrono::day{1}},
          core::transaction_kind_from_key(kind), core::SecurityId(security), qty ? *qty : core::Decimal(0),
          stored_amount(amount));
    }
    if (seen.insert(signature).second) kept.push_back({*rowid, std::move(signature)});
    else duplicates.push_back(*rowid);
  }

  auto tx = conn.begin();
  if (!tx) return Err(db_fail(tx.error()));
  {
    auto del = tx->conn().prepare("DELETE FROM transactions WHERE rowid = ?");
    if (!del) return Err(db_fail(del.error()));
    for (int64_t rowid : duplicates)
      if (auto r = del->execute({rowid}); !r) return Err(db_fail(r.error()));
    auto upd = tx->conn().prepare("UPDATE transactions SET signature = ? WHERE rowid = ?");
    if (!upd) return Err(db_fail(upd.error()));
    for (const Kept& k : kept)
      if (auto r = upd->execute({k.signature, k.rowid}); !r) return Err(db_fail(r.error()));
  }
  if (auto c = tx->commit(); !c) return Err(db_fail(c.error()));

  if (auto r = conn.execute("CREATE UNIQUE INDEX IF NOT EXISTS idx_transactions_signature ON transactions(signature)");
      !r)
    return Err(db_fail(r.error()));
  const std::string n = std::to_string(duplicates.size());
  if (auto m = write_marker(conn, marker, "collapsed " + n + " duplicates"); !m) return m;
  if (!duplicates.empty())
    log::info(kLogTarget, "post-migration transaction dedup complete",
              {{"collapsed", n}, {"kept", std::to_string(kept.size())}});
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> drop_pre_ownership_splits(sql::Connection& conn) {
  using namespace post_migrate_detail;
  constexpr std::string_view marker = "post_migrate.drop_pre_ownership_splits_done";
  auto done = has_marker(conn, marker);
  if (!done) return Err(std::move(done).error());
  if (*done) return vek::Unit{};
  // A split the market data reports for a day before the account held the security.
  auto r = conn.execute(
      "DELETE FROM transactions WHERE source = 'yahoo-splits' AND NOT EXISTS ("
      "SELECT 1 FROM transactions AS o WHERE o.account_id = transactions.account_id "
      "AND o.security_id = transactions.security_id AND o.kind <> 'split' "
      "AND o.trade_date <= transactions.trade_date)");
  if (!r) return Err(db_fail(r.error()));
  return write_marker(conn, marker, "true");
}

vek::Result<vek::Unit, DataError> collapse_same_day_prices(sql::Connection& conn) {
  using namespace post_migrate_detail;
  constexpr std::string_view marker = "post_migrate.collapse_same_day_prices_done";
  auto done = has_marker(conn, marker);
  if (!done) return Err(std::move(done).error());
  if (*done) return vek::Unit{};
  auto r = conn.execute(
      "DELETE FROM prices WHERE EXISTS ("
      "SELECT 1 FROM prices AS p WHERE p.security_id = prices.security_id "
      "AND substr(p.ts, 1, 10) = substr(prices.ts, 1, 10) AND p.ts > prices.ts)");
  if (!r) return Err(db_fail(r.error()));
  if (*r > 0) log::info(kLogTarget, "collapsed duplicate same-day price bars", {{"rows", std::to_string(*r)}});
  return write_marker(conn, marker, "true");
}

vek::Result<vek::Unit, DataError> watchlists_to_tags(sql::Connection& conn) {
  using namespace post_migrate_detail;
  constexpr std::string_view marker = "post_migrate.watchlists_to_tags_done";
  auto done = has_marker(conn, marker);
  if (!done) return Err(std::move(done).error());
  if (*done) return vek::Unit{};

  auto tx = conn.begin();
  if (!tx) return Err(db_fail(tx.error()));
  sql::Connection& c = tx->conn();
  auto exists = table_exists(c, "watchlists");
  if (!exists) return Err(std::move(exists).error());
  if (!*exists) {
    if (auto m = write_marker(c, marker, "migrated 0 tags"); !m) return m;
    if (auto r = tx->commit(); !r) return Err(db_fail(r.error()));
    return vek::Unit{};
  }

  std::unordered_map<std::string, std::string> security_by_ticker;
  auto securities = c.query("SELECT id, ticker FROM securities");
  if (!securities) return Err(db_fail(securities.error()));
  for (const auto& row : *securities) {
    auto ticker = row.get<std::optional<std::string>>("ticker");
    if (!ticker) return Err(DataError(ticker.error()));
    if (!*ticker) continue;
    auto id = text_of(row, "id");
    if (!id) return Err(std::move(id).error());
    security_by_ticker[core::unicode::ascii_upper(**ticker)] = std::move(*id);
  }

  auto lists = c.query("SELECT id, name, tickers, created_at FROM watchlists ORDER BY rowid");
  if (!lists) return Err(db_fail(lists.error()));
  uint64_t watchlists = 0, tags = 0, memberships = 0, chart_only = 0;
  int64_t order = 0;
  std::map<std::string, std::string> tag_by_lower_name;  // tags this run created or reused

  for (const auto& row : *lists) {
    ++watchlists;
    std::string f[4];
    constexpr std::string_view names[4] = {"id", "name", "tickers", "created_at"};
    for (size_t i = 0; i < 4; ++i) {
      auto t = text_of(row, names[i]);
      if (!t) return Err(std::move(t).error());
      f[i] = std::move(*t);
    }
    const auto& [list_id, name, tickers_text, created_at] = f;
    const std::string lower = core::unicode::to_lower(name);
    std::string tag_id;
    if (auto it = tag_by_lower_name.find(lower); it != tag_by_lower_name.end()) {
      tag_id = it->second;
    } else {
      // A tag of the same name (without regard to case) may already exist: the list's
      // members join it rather than failing the unique name on every start.
      auto existing = c.query_row("SELECT id FROM tags WHERE name = ?", {name});
      if (!existing) return Err(db_fail(existing.error()));
      if (*existing) {
        auto id = text_of(**existing, "id");
        if (!id) return Err(std::move(id).error());
        tag_id = std::move(*id);
      } else {
        auto ins = c.execute("INSERT INTO tags (id, name, pinned, sort_order, created_at) VALUES (?, ?, 1, ?, ?)",
                             {list_id, name, order, created_at});
        if (!ins) return Err(db_fail(ins.error()));
        tag_id = list_id;
        ++order;
        ++tags;
      }
      tag_by_lower_name.emplace(lower, tag_id);
    }

    const std::string added_at = repo::now_rfc3339();
    for (const std::string& raw : watchlist_tickers(tickers_text)) {
      const std::string ticker = core::unicode::ascii_upper(core::unicode::trim(raw));
      if (ticker.empty()) continue;
      auto it = security_by_ticker.find(ticker);
      if (it == security_by_ticker.end()) {
        auto ins = c.execute(
            "INSERT OR IGNORE INTO securities (id, ticker, cusip, name, security_type, currency, source, kind) "
            "VALUES (?, ?, NULL, ?, 'stock', 'USD', 'yahoo', 'chart_only')",
            {ticker, ticker, ticker});
        if (!ins) return Err(db_fail(ins.error()));
        ++chart_only;
        it = security_by_ticker.emplace(ticker, ticker).first;
      }
      auto member = c.execute(
          "INSERT OR IGNORE INTO tag_memberships (tag_id, entity_type, entity_id, added_at) "
          "VALUES (?, 'security', ?, ?)",
          {tag_id, it->second, added_at});
      if (!member) return Err(db_fail(member.error()));
      memberships += static_cast<uint64_t>(*member);
    }
  }

  if (auto r = c.execute("DROP TABLE watchlists"); !r) return Err(db_fail(r.error()));
  if (tags != 0) {
    const std::string detail = std::to_string(watchlists) + " watchlists -> " + std::to_string(tags) + " tags, " +
                               std::to_string(memberships) + " memberships, " + std::to_string(chart_only) +
                               " chart-only securities created";
    if (auto a = repo::insert_audit_text_on(c, "custom:tags.migrated", detail); !a) return a;
  }
  if (auto m = write_marker(c, marker, "migrated " + std::to_string(tags) + " tags"); !m) return m;
  if (auto r = tx->commit(); !r) return Err(db_fail(r.error()));
  if (tags != 0)
    log::info(kLogTarget, "watchlists -> tags backfill complete",
              {{"tags", std::to_string(tags)}, {"memberships", std::to_string(memberships)}});
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> seed_watching_tag(sql::Connection& conn) {
  using namespace post_migrate_detail;
  constexpr std::string_view marker = "post_migrate.seed_watching_tag_done";
  auto done = has_marker(conn, marker);
  if (!done) return Err(std::move(done).error());
  if (*done) return vek::Unit{};

  auto count = conn.query_row("SELECT COUNT(*) AS n FROM tags");
  if (!count) return Err(db_fail(count.error()));
  auto n = (*count)->get<int64_t>("n");
  if (!n) return Err(DataError(n.error()));
  auto onboarded = has_marker(conn, "onboarding_completed");
  if (!onboarded) return Err(std::move(onboarded).error());

  auto tx = conn.begin();
  if (!tx) return Err(db_fail(tx.error()));
  if (*n == 0 && !*onboarded) {
    auto ins = tx->conn().execute(
        "INSERT INTO tags (id, name, pinned, sort_order, created_at) VALUES (?, 'Watching', 1, 0, ?)",
        {core::TagId::mint().str(), repo::now_rfc3339()});
    if (!ins) return Err(db_fail(ins.error()));
    if (auto a = repo::insert_audit_text_on(tx->conn(), "custom:tag.create", "seeded example tag 'Watching'"); !a)
      return a;
  }
  if (auto m = write_marker(tx->conn(), marker, "done"); !m) return m;
  if (auto c = tx->commit(); !c) return Err(db_fail(c.error()));
  return vek::Unit{};
}

}  // namespace vek::data::db
