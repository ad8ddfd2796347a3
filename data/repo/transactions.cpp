/*
 * Stores transactions and reads them back, along with splits, lot disposals and the earliest day
 * of history. Writes come down to one row-level upsert, which tries an insert, then an update by
 * id, then a merge by signature, and adds an audit row on the same connection. The batch write on
 * a repository also records where each row stood before and has the ledger positions follow once
 * the rows are in. Transaction reads share one column list and one decoder, which takes a row by
 * position when its texts have the stored forms and otherwise reads it again by column name.
 * Functions that take a connection open no transaction of their own, so they join whatever the
 * caller has begun.
 */
#include "data/repo/transactions.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>

#include "core/money_json.h"
#include "data/repo/audit.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/stored/money_text.h"

namespace vek::data::repo {

namespace {

// The order of these columns is a contract: transaction_in_place reads them by position, so a
// column moved or inserted here must move in its enum too. The slower reader goes by name and
// would not notice the difference.
constexpr std::string_view kSelect =
    "SELECT id, account_id, security_id, kind, quantity, price, amount, trade_date, settle_date, source, "
    "fees, subtype, iso_currency_code, memo FROM transactions";

// `where` is glued straight onto the column list, so it must begin with a space. Values belong in
// `params`, since the joined text is also what the prepared statement is cached by.
RepoResult<std::vector<core::Transaction>> query_transactions(sql::Connection& conn, std::string_view where,
                                                              const sql::Params& params) {
  return decode_transactions_on(conn, std::string(kSelect) + std::string(where), params);
}

// The row read where SQLite holds it, for the texts of the stored forms; false for
// anything else (another storage class, a text of another form), which is then read by
// name with every rule and error of transaction_from_row.
bool transaction_in_place(std::span<const sql::RowView::Cell> v, core::Transaction& t) {
  using Type = sql::Value::Type;
  // Positions in kSelect, counted from 0. kCurrency merely holds the place of iso_currency_code,
  // which is not read back here or in transaction_from_row; without it kMemo would point at the
  // wrong cell.
  enum : size_t {
    kId,
    kAccount,
    kSecurity,
    kKind,
    kQuantity,
    kPrice,
    kAmount,
    kTrade,
    kSettle,
    kSource,
    kFees,
    kSubtype,
    kCurrency,
    kMemo
  };
  // A NULL in one of these columns also ends here, so the reader by name gets to judge it and to
  // word the error.
  for (size_t c : {kId, kAccount, kSecurity, kKind, kQuantity, kPrice, kAmount, kTrade, kSource})
    if (v[c].type != Type::Text) return false;
  // These three may be NULL, which leaves the field of the transaction unset. A number or a blob
  // still sends the row to the other reader.
  for (size_t c : {kSettle, kFees, kSubtype})
    if (v[c].type != Type::Text && v[c].type != Type::Null) return false;
  auto quantity = core::Decimal::parse_stored(v[kQuantity].text);
  auto price = core::money_from_json(v[kPrice].text);
  auto amount = core::money_from_json(v[kAmount].text);
  auto trade = core::parse_date(v[kTrade].text);
  if (!quantity || !price || !amount || !trade) return false;
  // From here on a failed parse can leave `t` partly filled, for example with a settle date but no
  // fees. That does no harm, as the caller drops it and transaction_from_row starts from a fresh
  // transaction.
  if (v[kSettle].type == Type::Text) {
    auto settle = core::parse_date(v[kSettle].text);
    if (!settle) return false;
    t.settle_date = *settle;
  }
  if (v[kFees].type == Type::Text) {
    auto fees = core::money_from_json(v[kFees].text);
    if (!fees) return false;
    t.fees = std::move(*fees);
  }
  if (v[kSubtype].type == Type::Text) t.subtype = std::string(v[kSubtype].text);
  // The memo is the last column and may be absent from a shorter row, hence the size check before
  // the cell is touched. An empty text counts as no memo, the same rule transaction_from_row
  // applies.
  if (v.size() > kMemo && v[kMemo].type == Type::Text && !v[kMemo].text.empty())
    t.memo = std::string(v[kMemo].text);
  t.id = core::TransactionId(std::string(v[kId].text));
  t.account_id = core::AccountId(std::string(v[kAccount].text));
  t.security_id = core::SecurityId(std::string(v[kSecurity].text));
  t.kind = core::transaction_kind_from_key(v[kKind].text);
  t.quantity = std::move(*quantity);
  t.price = std::move(*price);
  t.amount = std::move(*amount);
  t.trade_date = *trade;
  t.source = std::string(v[kSource].text);
  return true;
}

}  // namespace

namespace {
// Decides two things that must agree: the form of the signature, and whether a batch numbers its
// repeats.
bool provider_keyed(const core::Transaction& t) { return t.source == "snaptrade" || t.source == "plaid"; }
}  // namespace

// A row of a keyed source is identified by source and id alone: source "plaid" with id "abc" gives
// "plaid:abc", so a later version with another amount or date keeps its signature. Other rows take
// theirs from core::transaction::signature, where equal results are possible and are told apart by
// the batch's counter.
std::string transaction_signature(const core::Transaction& t) {
  if (provider_keyed(t)) return t.source + ":" + t.id.str();
  return core::transaction::signature(t);
}

namespace {

// A new row, the common case of an import. Without a conflict clause SQLite checks every
// constraint before it writes, so the statement needs no statement journal: with one,
// each row would copy every page it touches.
constexpr std::string_view kInsertSql =
    "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
    "settle_date, source, fees, subtype, iso_currency_code, signature) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// When the id or the signature is already stored: a new version of the row under the
// same id, else the same event under the same signature (the row keeps its id).
constexpr std::string_view kUpdateByIdSql =
    "UPDATE transactions SET account_id = ?, security_id = ?, kind = ?, quantity = ?, price = ?, "
    "amount = ?, trade_date = ?, settle_date = ?, source = ?, fees = ?, subtype = ?, "
    "iso_currency_code = ?, signature = ? WHERE id = ?";
constexpr std::string_view kMergeBySignatureSql =
    "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
    "settle_date, source, fees, subtype, iso_currency_code, signature) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(signature) DO UPDATE SET account_id = excluded.account_id, "
    "security_id = excluded.security_id, kind = excluded.kind, quantity = excluded.quantity, "
    "price = excluded.price, amount = excluded.amount, trade_date = excluded.trade_date, "
    "settle_date = excluded.settle_date, source = excluded.source, fees = excluded.fees, "
    "subtype = excluded.subtype, iso_currency_code = excluded.iso_currency_code";

// These are SQLite's extended result codes. Other constraint failures, such as a NOT NULL or a
// foreign key one, answer false and reach the caller as errors instead of being retried as
// updates.
bool already_stored(const sql::Error& e) {
  return e.code == SQLITE_CONSTRAINT_PRIMARYKEY || e.code == SQLITE_CONSTRAINT_UNIQUE;
}

// The row and its audit row stamped `created_at`: a batch reads the clock once, as all
// of its rows commit together.
RepoResult<vek::Unit> upsert_stamped(sql::Connection& conn, const core::Transaction& t,
                                     std::string_view signature, core::Instant created_at) {
  // In the insert's column order, the id first.
  sql::Params row = {t.id.str(),
                     t.account_id.str(),
                     t.security_id.str(),
                     core::key(t.kind),
                     t.quantity.to_string(),
                     stored::money_to_json(t.price),
                     stored::money_to_json(t.amount),
                     core::format_date(t.trade_date),
                     t.settle_date ? sql::Value(core::format_date(*t.settle_date)) : sql::Value(),
                     t.source,
                     t.fees ? sql::Value(stored::money_to_json(*t.fees)) : sql::Value(),
                     t.subtype.optional(),
                     code(t.amount.currency),
                     signature};
  // Kept prepared on the connection: an import runs them once per row.
  VEK_TRY(sql::Statement * insert, conn.cached(kInsertSql));
  // A constraint failure undoes this one statement and leaves the surrounding transaction open, so
  // the update below can still run in it.
  auto inserted = insert->execute(row);
  if (!inserted) {
    if (!already_stored(inserted.error())) return Err(std::move(inserted).error());
    // Turns (id, account, ..., signature) into (account, ..., signature, id), the order in which
    // kUpdateByIdSql binds. The values are not built a second time.
    std::rotate(row.begin(), row.begin() + 1, row.end());  // the id binds last
    VEK_TRY(sql::Statement * update, conn.cached(kUpdateByIdSql));
    inserted = update->execute(row);
    // No row changed means the id is not stored, so it was the signature that collided. The id
    // goes back to the front, as the merge binds in the insert's order. An update that failed, say
    // because its new signature belongs to another row, skips this branch and its error is
    // returned below.
    if (inserted && *inserted == 0) {
      std::rotate(row.rbegin(), row.rbegin() + 1, row.rend());
      VEK_TRY(sql::Statement * merge, conn.cached(kMergeBySignatureSql));
      inserted = merge->execute(row);
    }
  }
  VEK_TRY(int64_t changed, std::move(inserted));
  // Without a changed row there is nothing to record in the audit.
  if (changed < 1) return vek::Unit{};
  return stored::insert_audit_entry_on(conn, {.action = stored::AuditAction::Kind::Import,
                                              .detail = "inserted transaction " + t.id.str(),
                                              .created_at = created_at,
                                              .actor = stored::AuditActor::User});
}

// A write of many rows reaches pages of every index far beyond the connection's small page
// cache: its changed pages spill into the write-ahead log and are read back from there, each
// read searching a log that grows with the write, so ten times the rows took fifteen times as
// long. Such a write gets a larger cache while it runs; the usual one, and its memory, are
// back once it ends.
class WideCache {
 public:
  // Widening is a matter of speed alone: if the present size cannot be read or the new one cannot
  // be set, `usual_` stays empty, the write goes on with the cache it has, and no error is
  // reported.
  WideCache(sql::Connection& conn, size_t rows) : conn_(conn) {
    if (rows < kFromRows) return;
    auto current = conn.query_row("PRAGMA cache_size");
    if (!current || !*current || (*current)->size() == 0 || !(*current)->at(0).integer()) return;
    // Must be read before the size is changed, as the destructor puts back exactly this value,
    // whether it counts pages (positive) or KiB (negative).
    usual_ = *(*current)->at(0).integer();
    if (!conn.execute("PRAGMA cache_size=" + std::to_string(kWideKib)).ok()) usual_.reset();
  }
  // Runs on early returns too, so a batch that fails halfway also gives the memory back. A
  // destructor has no way to report an error, hence the discarded result.
  ~WideCache() {
    if (usual_) (void)conn_.execute("PRAGMA cache_size=" + std::to_string(*usual_));
  }
  // A copy would restore the size a second time, possibly while the original's write is still
  // running.
  WideCache(const WideCache&) = delete;
  WideCache& operator=(const WideCache&) = delete;

 private:
  // A batch of 9,999 rows keeps the usual cache; one of 10,000 gets the larger one.
  static constexpr size_t kFromRows = 10'000;
  // SQLite reads a negative cache_size as KiB and a positive one as a number of pages, so the
  // minus sign is essential.
  static constexpr int64_t kWideKib = -65'536;  // 64 MiB
  // A reference, so the connection must outlive this object.
  sql::Connection& conn_;
  std::optional<int64_t> usual_;
};

}  // namespace

// Takes the signature as given: nothing is numbered here, so a caller with several equal events
// has to tell them apart itself. Positions are not brought up to date either.
RepoResult<vek::Unit> upsert_transaction_on(sql::Connection& conn, const core::Transaction& t,
                                            std::string_view signature) {
  return upsert_stamped(conn, t, signature, core::now_utc());
}

// A batch of one, so a row without a provider's id always gets occurrence number 1.
RepoResult<vek::Unit> sign_and_upsert_transaction_on(sql::Connection& conn, const core::Transaction& t) {
  return upsert_transactions_on(conn, {&t, 1});
}

// Unlike the variants on a connection, this one opens the transaction itself and updates the
// positions.
RepoResult<vek::Unit> upsert_transaction(const SqliteRepository& repo, const core::Transaction& t) {
  return upsert_transactions(repo, {&t, 1});
}

// Stops at the first row that fails and leaves the earlier ones written on the connection, so the
// caller's transaction has to cover the whole batch.
RepoResult<vek::Unit> upsert_transactions_on(sql::Connection& conn,
                                             std::span<const core::Transaction> batch) {
  const WideCache wide(conn, batch.size());
  const core::Instant created_at = core::now_utc();
  // How often each unnumbered signature has occurred in this batch. Three equal rows get the
  // numbers 1, 2 and 3, and sending the same three again yields the same numbers, so they meet
  // their stored rows instead of adding new ones. The count starts afresh with each batch: equal
  // rows split over two batches would both be number 1, so they must come together.
  std::unordered_map<std::string, uint64_t> seen;
  seen.reserve(batch.size());
  for (const core::Transaction& t : batch) {
    std::string signature = transaction_signature(t);
    // A provider's own id already tells its rows apart.
    if (!provider_keyed(t)) signature = core::transaction::signature_key(signature, ++seen[signature]);
    VEK_TRY(upsert_stamped(conn, t, signature, created_at));
  }
  return vek::Unit{};
}

RepoResult<vek::Unit> upsert_transactions(const SqliteRepository& repo,
                                          std::span<const core::Transaction> batch) {
  return repo.with_transaction([&](sql::Connection& conn) -> RepoResult<vek::Unit> {
    // A new version may move a row to another account or security: both positions follow.
    std::vector<core::AccountId> accounts;
    // The securities the rows belonged to before this write, passed on so that a position a row
    // has left is recomputed as well.
    std::vector<core::SecurityId> moved_from;
    for (const core::Transaction& t : batch) {
      accounts.push_back(t.account_id);
      // Has to run before the upsert, which overwrites the old account and security. If a row
      // moves from account A to B, `accounts` receives B from the batch and A from here.
      VEK_TRY(auto old,
              conn.query_row("SELECT account_id, security_id FROM transactions WHERE id = ?", {t.id.str()}));
      // An id not stored yet has left no position behind.
      if (!old) continue;
      VEK_TRY(std::string account, old->get<std::string>("account_id"));
      VEK_TRY(std::string security, old->get<std::string>("security_id"));
      accounts.emplace_back(std::move(account));
      moved_from.emplace_back(std::move(security));
    }
    VEK_TRY(upsert_transactions_on(conn, batch));
    // Comes after the upsert so that it sees the new rows, and runs on the same connection so that
    // it belongs to the same transaction. `accounts` may name an account many times, as each row
    // adds one or two entries.
    VEK_TRY(follow_ledger_positions_on(conn, accounts, moved_from));
    return vek::Unit{};
  });
}

RepoResult<core::Transaction> transaction_from_view(const sql::RowView& row) {
  std::array<sql::RowView::Cell, kTransactionColumns> cells;
  // The smaller of the two widths: a narrower row fills just the front of the array, and cells
  // beyond kTransactionColumns are left out.
  const size_t n = std::min(row.size(), cells.size());
  row.cells(std::span(cells).first(n));
  return transaction_from_view(row, std::span<const sql::RowView::Cell>(cells).first(n));
}

RepoResult<core::Transaction> transaction_from_view(const sql::RowView& row,
                                                    std::span<const sql::RowView::Cell> cells) {
  core::Transaction t;
  // The in-place reader touches positions 0 to 11 without checking the width, hence at least 12
  // cells; the memo at 13 it checks itself. Falling through costs a second read of the row but
  // gives the precise error.
  if (cells.size() >= 12 && transaction_in_place(cells, t)) return t;
  return transaction_from_row(row.row());
}

// `sql` must select the columns of kSelect in that order. The statement is cached under its text,
// so bind what varies instead of writing it into the text.
RepoResult<std::vector<core::Transaction>> decode_transactions_on(sql::Connection& conn,
                                                                  const std::string& sql,
                                                                  const sql::Params& params) {
  VEK_TRY(sql::Statement * st, conn.cached(sql));
  std::vector<core::Transaction> out;
  // The visitor can answer only whether to go on, so the decoding error is carried out through
  // this variable. It is checked after the visit, and the rows read so far are then dropped.
  std::optional<stored::Error> failed;
  VEK_TRY(st->visit(params, [&](const sql::RowView& row) {
    auto t = transaction_from_view(row);
    if (!t) {
      failed = std::move(t).error();
      return false;
    }
    out.push_back(std::move(*t));
    return true;
  }));
  if (failed) return Err(std::move(*failed));
  return out;
}

// Reads by column name, so the order of the columns does not matter. Errors gather in the reader
// and are looked at once near the end, which is why the required fields are assigned without a
// check.
RepoResult<core::Transaction> transaction_from_row(const sql::Row& row) {
  RowReader r(row);
  core::Transaction t;
  const std::optional<std::string> fees = r.optional_text("fees");
  t.subtype = r.optional_text("subtype");
  // Lets a query that does not select the memo use this function too.
  if (row.find("memo")) {
    t.memo = r.optional_text("memo");
    if (t.memo && t.memo->empty()) t.memo.reset();
  }
  t.id = core::TransactionId(r.text("id"));
  t.account_id = core::AccountId(r.text("account_id"));
  t.security_id = core::SecurityId(r.text("security_id"));
  t.kind = core::transaction_kind_from_key(r.text("kind"));
  t.quantity = r.decimal("quantity");
  t.price = r.money("price");
  t.amount = r.money("amount");
  t.trade_date = r.date("trade_date");
  const std::optional<std::string> settle = r.optional_text("settle_date");
  // An optional text is parsed only while the reader has no error, and kept only if that parse
  // succeeds too. The fees below follow the same pattern.
  if (r.ok() && settle) {
    core::Date d = r.date_of(*settle);
    if (r.ok()) t.settle_date = d;
  }
  t.source = r.text("source");
  if (r.ok() && fees) {
    core::Money m = r.money_of(*fees);
    if (r.ok()) t.fees = m;
  }
  // One bad row fails the whole ledger: the text says which, for the person who mends it.
  if (auto status = r.status(); !status)
    return Err(stored::Error::decode_in_row(
        status.error().fmt(), "transaction " + t.id.str() + " of account " + t.account_id.str()));
  return t;
}

RepoResult<std::vector<core::Transaction>> list_recent_transactions(const SqliteRepository& repo,
                                                                    uint64_t limit) {
  // SQLite takes a negative LIMIT as no limit, and a plain cast would turn the largest uint64_t
  // into -1. Capping at the largest int64_t first keeps the bound positive; a limit of 0 still
  // returns no rows.
  const auto bound = static_cast<int64_t>(std::min<uint64_t>(limit, std::numeric_limits<int64_t>::max()));
  VEK_TRY(auto conn, repo.connection());
  return query_transactions(*conn, " ORDER BY trade_date DESC, id DESC LIMIT ?", {bound});
}

RepoResult<std::shared_ptr<const Ledger>> whole_ledger(const SqliteRepository& repo) {
  return repo.read_cache().ledger(repo);
}

RepoResult<std::optional<core::Date>> earliest_history_date(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  // MIN over an empty table is NULL and the outer MIN skips NULLs, so one empty table leaves the
  // other's date standing, and two empty ones give NULL. The dates are compared as stored:
  // 2020-12-31 among the snapshots wins over 2021-03-05 among the transactions.
  VEK_TRY(auto row, conn->query_row("SELECT MIN(d) AS d FROM (SELECT MIN(trade_date) AS d FROM transactions "
                                    "UNION ALL SELECT MIN(as_of) FROM holding_snapshots)"));
  if (!row) return std::optional<core::Date>{};
  VEK_TRY(const auto text, row->get<std::optional<std::string>>("d"));
  if (!text) return std::optional<core::Date>{};
  const auto day = core::parse_date(*text);
  // A text that is no date counts as no history here, not as an error.
  if (!day) return std::optional<core::Date>{};
  return std::optional<core::Date>{*day};
}

// There is no ORDER BY, so a caller that depends on an order has to sort the rows.
RepoResult<std::vector<core::Transaction>> list_transactions_for_account(sql::Connection& conn,
                                                                         const core::AccountId& account_id) {
  return query_transactions(conn, " WHERE account_id = ?", {account_id.str()});
}

// Takes a connection from the repository; the overload above serves a caller that must read on the
// connection it already holds, for instance inside its transaction.
RepoResult<std::vector<core::Transaction>> list_transactions_for_account(const SqliteRepository& repo,
                                                                         const core::AccountId& account_id) {
  VEK_TRY(auto conn, repo.connection());
  return list_transactions_for_account(*conn, account_id);
}

RepoResult<std::vector<core::Transaction>> list_splits(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  return query_transactions(*conn, " WHERE kind = 'split' ORDER BY trade_date DESC, id DESC", {});
}

// The result is grouped by security in the order of the ids given, newest first within each group,
// and so is not in date order as a whole. An id given twice yields its rows twice, and no ids
// yield an empty list.
RepoResult<std::vector<core::Transaction>> list_transactions_for_securities(
    const SqliteRepository& repo, std::span<const core::SecurityId> security_ids) {
  // Built once, so that each id and each later call reuses the same cached statement.
  static const std::string kOfSecurity =
      std::string(kSelect) + " WHERE security_id = ? ORDER BY trade_date DESC, id DESC";
  VEK_TRY(auto conn, repo.connection());
  std::vector<core::Transaction> out;
  for (const core::SecurityId& id : security_ids) {
    VEK_TRY(auto rows, decode_transactions_on(*conn, kOfSecurity, {id.str()}));
    out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  }
  return out;
}

// Oldest first, the reverse of the other ordered listings here; the id settles the order within a
// day.
RepoResult<std::vector<core::Transaction>> list_transactions_for_position(
    sql::Connection& conn, const core::AccountId& account_id, const core::SecurityId& security_id) {
  return query_transactions(conn, " WHERE account_id = ? AND security_id = ? ORDER BY trade_date ASC, id ASC",
                            {account_id.str(), security_id.str()});
}

RepoResult<std::vector<core::Transaction>> list_transactions_for_position(
    const SqliteRepository& repo, const core::AccountId& account_id, const core::SecurityId& security_id) {
  VEK_TRY(auto conn, repo.connection());
  return list_transactions_for_position(*conn, account_id, security_id);
}

// Needs the three columns under exactly these names, in whatever order.
RepoResult<std::vector<core::LotDisposal>> lot_disposals_from_rows(const std::vector<sql::Row>& rows) {
  return decode_rows(rows, [](const sql::Row& row) -> RepoResult<core::LotDisposal> {
    RowReader r(row);
    core::LotDisposal d;
    d.sell_txn_id = core::TransactionId(r.text("sell_txn_id"));
    d.lot_txn_id = core::LotId(r.text("lot_txn_id"));
    d.quantity = r.decimal("quantity");
    return std::move(r).finish(std::move(d));
  });
}

// The account is that of the sale, found through the join, not that of the lot. A disposal whose
// sale is not in the transactions table is left out, and the order is unspecified.
RepoResult<std::vector<core::LotDisposal>> list_lot_disposals_for_account(sql::Connection& conn,
                                                                          const core::AccountId& account_id) {
  VEK_TRY(
      auto rows,
      conn.query("SELECT d.sell_txn_id, d.lot_txn_id, d.quantity FROM lot_disposals d JOIN transactions t "
                 "ON t.id = d.sell_txn_id WHERE t.account_id = ?",
                 {account_id.str()}));
  return lot_disposals_from_rows(rows);
}

RepoResult<std::vector<core::LotDisposal>> list_lot_disposals_for_account(const SqliteRepository& repo,
                                                                          const core::AccountId& account_id) {
  VEK_TRY(auto conn, repo.connection());
  return list_lot_disposals_for_account(*conn, account_id);
}

}  // namespace vek::data::repo
