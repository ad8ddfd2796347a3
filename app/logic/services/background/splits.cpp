#include "app/logic/services/background/splits.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "app/logic/services/background/log_target.h"
#include "data/repo/holdings.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/transactions.h"
#include "data/sha256.h"
#include "data/stored/audit.h"
#include "log/log.h"

namespace vek::app::background {

namespace {

// The first trade that is not itself a split: before it the account did not own the security.
std::optional<core::Date> first_owned(const std::vector<core::Transaction>& trades) {
  std::optional<core::Date> first;
  for (const core::Transaction& t : trades) {
    if (t.kind == core::TransactionKind::Split) continue;
    if (!first || t.trade_date < *first) first = t.trade_date;
  }
  return first;
}

// Whether the split the sync recorded under `id` still reads as it wrote it: none when it
// recorded nothing under that id; false once the person edited the row or deleted it.
data::repo::RepoResult<std::optional<bool>> as_synthesized(data::sql::Connection& conn,
                                                           const std::string& id) {
  VEK_TRY(auto recorded,
          conn.query("SELECT s.transaction_id, t.id AS stored FROM synthesized_splits s LEFT JOIN "
                     "transactions t ON t.id = s.transaction_id AND t.source = ? AND t.kind = ? "
                     "AND t.account_id = s.account_id AND t.security_id = s.security_id AND "
                     "t.trade_date = s.trade_date AND t.quantity = s.quantity "
                     "WHERE s.transaction_id = ?",
                     {std::string(kSplitSource), std::string(core::key(core::TransactionKind::Split)), id}));
  if (recorded.empty()) return std::optional<bool>();
  return std::optional<bool>(recorded[0].at(1).text() != nullptr);
}

// Writes the split unless the person has the say over it: a split written once is never
// written again, since its row as it reads now (edited, or deleted) is the person's. A ratio
// the service corrects signs a new row, under a new id: the row it corrects, synthesized for
// the same account, security and day, goes in the same transaction (or the position would
// split twice), unless the person edited or deleted it, whose word on that day stands.
// Splits the service stopped sending are left alone. True when the row was written.
data::repo::RepoResult<bool> store_split(const data::SqliteRepository& repo, const core::Transaction& row) {
  return repo.with_transaction([&](data::sql::Connection& conn) -> data::repo::RepoResult<bool> {
    VEK_TRY(std::optional<bool> written, as_synthesized(conn, row.id.str()));
    if (written) return false;
    VEK_TRY(
        auto corrected,
        conn.query("SELECT transaction_id FROM synthesized_splits WHERE account_id = ? AND security_id = ? "
                   "AND trade_date = ?",
                   {row.account_id.str(), row.security_id.str(), core::format_date(row.trade_date)}));
    std::vector<std::string> replaced;
    for (const data::sql::Row& r : corrected) {
      VEK_TRY(std::string id, r.get<std::string>("transaction_id"));
      VEK_TRY(std::optional<bool> untouched, as_synthesized(conn, id));
      if (!untouched || !*untouched) return false;
      replaced.push_back(std::move(id));
    }
    for (const std::string& id : replaced) {
      VEK_TRY(conn.execute("DELETE FROM transactions WHERE id = ?", {id}));
      VEK_TRY(
          data::stored::insert_audit_on(conn, data::stored::AuditAction::Kind::Sync,
                                        "replaced split " + id + " with its corrected ratio " + row.id.str(),
                                        data::stored::AuditActor::Sync));
    }
    VEK_TRY(data::repo::upsert_transactions_on(conn, {&row, 1}));
    VEK_TRY(
        conn.execute("INSERT INTO synthesized_splits (transaction_id, account_id, security_id, trade_date, "
                     "quantity) VALUES (?, ?, ?, ?, ?)",
                     {row.id.str(), row.account_id.str(), row.security_id.str(),
                      core::format_date(row.trade_date), row.quantity.to_string()}));
    const core::AccountId accounts[] = {row.account_id};
    VEK_TRY(data::repo::follow_ledger_positions_on(conn, accounts));
    return true;
  });
}

// The number of rows written for the security's accounts, or the text that stopped it.
Result<uint64_t, SyncStepError> sync_security(LoopState& loop, const std::string& ticker,
                                              const std::string& id, const std::vector<std::string>& accounts,
                                              int64_t start, int64_t end, core::Instant now) {
  auto fetched = loop.market->fetch_split_events(ticker, start, end);
  if (!fetched) return Err(SyncStepError{SyncStepErrorKind::Service, std::move(fetched).error().message});
  const ChartEvents events = std::move(fetched).value();
  const core::SecurityId security(id);
  uint64_t written = 0;
  for (const std::string& account_id : accounts) {
    const core::AccountId account(account_id);
    auto trades = data::repo::list_transactions_for_position(*loop.repo, account, security);
    if (!trades) return Err(SyncStepError{SyncStepErrorKind::Storage, trades.error().fmt()});
    const std::optional<core::Date> first = first_owned(*trades);
    if (!first) continue;
    for (const data::yahoo::SplitEvent& split : events.splits) {
      const core::Date day = core::utc_date(instant_from_unix(split.date).value_or(now));
      if (day < *first) continue;
      auto row = split_transaction(account, security, day, split.numerator, split.denominator);
      if (!row) continue;
      auto stored = store_split(*loop.repo, *row);
      if (!stored) return Err(SyncStepError{SyncStepErrorKind::Storage, stored.error().fmt()});
      if (*stored) ++written;
    }
  }
  return written;
}
}  // namespace

std::string split_transaction_id(const core::Transaction& t) {
  return "yahoo-split-" + data::sha256_hex(core::transaction::signature(t)).substr(0, 32);
}

std::optional<core::Transaction> split_transaction(const core::AccountId& account,
                                                   const core::SecurityId& security, core::Date day,
                                                   const core::Decimal& numerator,
                                                   const core::Decimal& denominator) {
  const std::optional<core::Decimal> ratio = numerator.checked_div(denominator);
  if (!ratio || !ratio->is_positive()) return std::nullopt;
  core::Transaction t;
  t.account_id = account;
  t.security_id = security;
  t.kind = core::TransactionKind::Split;
  t.quantity = *ratio;
  t.trade_date = day;
  t.source = std::string(kSplitSource);
  t.id = core::TransactionId(split_transaction_id(t));
  return t;
}

void sync_splits(LoopState& loop, Cycle& cycle) {
  auto holdings = data::repo::list_holdings(*loop.repo);
  if (!holdings) {
    log::warn(kLogTarget, "split sync: failed to list holdings", {{"error", holdings.error().fmt()}});
    return;
  }
  std::map<std::string, std::vector<std::string>> accounts_by_security;
  for (const core::Holding& h : *holdings)
    accounts_by_security[h.security_id.str()].push_back(h.account_id.str());

  const core::Instant now = wall_now(loop);
  const int64_t start = unix_seconds(now - kSplitWindow);
  const int64_t end = unix_seconds(now);
  uint64_t total = 0;
  for (const auto& [ticker, id] : cycle.quote_ticker_map) {
    if (loop_stopping(loop)) break;
    {
      std::lock_guard lock(loop.split_synced_ids.mu);
      if (loop.split_synced_ids.value.count(id)) continue;
    }
    auto accounts = accounts_by_security.find(id);
    if (accounts == accounts_by_security.end()) continue;
    auto written = sync_security(loop, ticker, id, accounts->second, start, end, now);
    if (!written) {
      // Left out of the synced set, so the next cycle tries again; rows already written stay.
      log::debug(kLogTarget, "split sync failed", {{"ticker", ticker}, {"error", written.error().message}});
      continue;
    }
    {
      std::lock_guard lock(loop.split_synced_ids.mu);
      loop.split_synced_ids.value.insert(id);
    }
    total += *written;
  }
  if (total > 0)
    push_sync(loop, false, "Synthesized " + std::to_string(total) + " split transaction(s) from Yahoo");
}

}  // namespace vek::app::background
