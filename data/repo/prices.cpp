#include "data/repo/prices.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>

#include "data/repo/log_target.h"
#include "log/log.h"
#include "data/repo/query_builder.h"
#include "data/repo/row_reader.h"

namespace vek::data::repo {

namespace prices_detail {

constexpr std::string_view kColumns = "security_id, ts, open, high, low, close, adjclose, volume, source";
constexpr size_t kSnapshotChunk = 500;  // ids per batch read
constexpr size_t kDeleteChunk = 400;    // bars per same-day delete (2 binds each, plus the id)
constexpr size_t kInsertChunk = 500;    // rows per insert (9 binds each)
constexpr size_t kMarkerChunk = 500;    // ids per marker update

std::string bar_ts_text(const core::PriceBar& b) { return timestamp_text(b.ts); }

}  // namespace prices_detail

RepoResult<core::PriceBar> price_bar_from_row(const sql::Row& row) {
  RowReader r(row, "prices");
  core::PriceBar b;
  const std::optional<std::string> adjclose = r.optional_text("adjclose");
  b.security_id = core::SecurityId(r.text("security_id"));
  const std::string ts = r.text("ts");
  if (r.ok()) b.ts = r.instant_of(ts);
  b.open = r.decimal("open");
  b.high = r.decimal("high");
  b.low = r.decimal("low");
  b.close = r.decimal("close");
  if (r.ok() && adjclose) {
    core::Decimal a = r.decimal_of(*adjclose);
    if (r.ok()) b.adjclose = a;
  }
  b.volume = r.integer("volume");
  b.source = r.text("source");
  if (!r.ok()) return Err(std::move(r).error());
  return b;
}

RepoResult<std::map<std::string, std::vector<core::PriceBar>>> load_snapshot(const SqliteRepository& repo,
                                                                             std::span<const core::SecurityId> ids,
                                                                             uint32_t limit) {
  std::map<std::string, std::vector<core::PriceBar>> out;
  if (ids.empty()) return out;
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  for (size_t start = 0; start < ids.size(); start += prices_detail::kSnapshotChunk) {
    const auto chunk = ids.subspan(start, std::min(prices_detail::kSnapshotChunk, ids.size() - start));
    QueryBuilder q("SELECT ");
    q.push(prices_detail::kColumns).push(" FROM prices WHERE security_id IN (");
    q.push_bind_list(chunk, [](const core::SecurityId& id) { return sql::Value(id.str()); }, ",");
    q.push(") ORDER BY security_id, ts DESC");
    auto rows = (*conn)->query(q.sql(), q.params());
    if (!rows) return Err(db_error(rows.error()));
    uint64_t skipped = 0;
    size_t full = 0;
    for (const auto& row : *rows) {
      auto id = row.get<std::string>("security_id");
      if (!id) {
        ++skipped;
        continue;
      }
      auto found = out.find(*id);
      const size_t held = found == out.end() ? 0 : found->second.size();
      if (held >= limit) continue;
      auto bar = price_bar_from_row(row);
      if (!bar) {
        ++skipped;
        continue;
      }
      auto& list = found == out.end() ? out[*id] : found->second;
      list.push_back(std::move(*bar));
      if (list.size() == limit && ++full >= chunk.size()) break;
    }
    if (skipped != 0)
      log::warn(kLogTarget, "skipped corrupt price rows in batch read", {{"skipped", std::to_string(skipped)}});
  }
  return out;
}

RepoResult<std::vector<core::PriceBar>> load_recent_prices(const SqliteRepository& repo,
                                                           const core::SecurityId& security_id, uint32_t limit) {
  auto rows = pooled_query(repo,
                           "SELECT " + std::string(prices_detail::kColumns) +
                               " FROM prices WHERE security_id = ? ORDER BY ts DESC LIMIT ?",
                           {security_id.str(), static_cast<int64_t>(limit)});
  if (!rows) return Err(std::move(rows).error());
  std::vector<core::PriceBar> out;
  out.reserve(rows->size());
  uint64_t skipped = 0;
  for (const auto& row : *rows) {
    auto bar = price_bar_from_row(row);
    if (bar)
      out.push_back(std::move(*bar));
    else
      ++skipped;
  }
  if (skipped != 0)
    log::warn(kLogTarget, "skipped corrupt price rows",
              {{"security_id", security_id.str()},
               {"skipped", std::to_string(skipped)},
               {"returned", std::to_string(out.size())}});
  return out;
}

RepoResult<std::optional<core::Instant>> earliest_bar_ts(const SqliteRepository& repo,
                                                         const core::SecurityId& security_id) {
  auto rows = pooled_query(repo, "SELECT MIN(ts) FROM prices WHERE security_id = ?", {security_id.str()});
  if (!rows) return Err(std::move(rows).error());
  if (rows->empty() || rows->front().size() == 0 || rows->front().at(0).is_null())
    return std::optional<core::Instant>();
  const std::string* text = rows->front().at(0).text();
  if (!text) return Err(decode_error("undecodable MIN(ts): not a text"));
  auto t = parse_instant(*text);
  if (!t) return Err(std::move(t).error());
  return std::optional<core::Instant>(*t);
}

RepoResult<uint64_t> store_bars(SqliteRepository& repo, std::span<const core::PriceBar> bars) {
  if (bars.empty()) return uint64_t{0};
  auto stored = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<uint64_t> {
    // Bars per security in input order, the groups in first-seen order.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<const core::PriceBar*>> groups;
    for (const auto& b : bars) {
      auto [it, inserted] = groups.try_emplace(b.security_id.str());
      if (inserted) order.push_back(b.security_id.str());
      it->second.push_back(&b);
    }

    for (const auto& id : order) {
      std::span<const core::PriceBar* const> group(groups[id]);
      for (size_t start = 0; start < group.size(); start += prices_detail::kDeleteChunk) {
        const auto chunk = group.subspan(start, std::min(prices_detail::kDeleteChunk, group.size() - start));
        QueryBuilder q("DELETE FROM prices WHERE security_id = ");
        q.push_bind(id);
        q.push(" AND substr(ts, 1, 10) IN (");
        q.push_bind_list(chunk, [](const core::PriceBar* b) {
          return sql::Value(prices_detail::bar_ts_text(*b).substr(0, 10));
        });
        q.push(") AND ts NOT IN (");
        q.push_bind_list(chunk, [](const core::PriceBar* b) { return sql::Value(prices_detail::bar_ts_text(*b)); });
        q.push(")");
        if (auto r = conn.execute(q.sql(), q.params()); !r) return Err(db_error(r.error()));
      }
    }

    for (size_t start = 0; start < bars.size(); start += prices_detail::kInsertChunk) {
      const auto chunk = bars.subspan(start, std::min(prices_detail::kInsertChunk, bars.size() - start));
      QueryBuilder q("INSERT OR REPLACE INTO prices (");
      q.push(prices_detail::kColumns).push(") VALUES ");
      bool first = true;
      for (const auto& b : chunk) {
        q.push(first ? "(" : ", (");
        first = false;
        q.push_bind(b.security_id.str()).push(", ");
        q.push_bind(prices_detail::bar_ts_text(b)).push(", ");
        q.push_bind(b.open.to_string()).push(", ");
        q.push_bind(b.high.to_string()).push(", ");
        q.push_bind(b.low.to_string()).push(", ");
        q.push_bind(b.close.to_string()).push(", ");
        q.push_bind(b.adjclose ? sql::Value(b.adjclose->to_string()) : sql::Value()).push(", ");
        q.push_bind(b.volume).push(", ");
        q.push_bind(b.source).push(")");
      }
      if (auto r = conn.execute(q.sql(), q.params()); !r) return Err(db_error(r.error()));
    }

    for (size_t start = 0; start < order.size(); start += prices_detail::kMarkerChunk) {
      const std::span<const std::string> chunk(order.data() + start,
                                               std::min(prices_detail::kMarkerChunk, order.size() - start));
      QueryBuilder q("UPDATE quotes_live SET last_unavailable_at = NULL WHERE security_id IN (");
      q.push_bind_list(chunk, [](const std::string& id) { return sql::Value(id); });
      q.push(")");
      if (auto r = conn.execute(q.sql(), q.params()); !r) return Err(db_error(r.error()));
    }
    return static_cast<uint64_t>(bars.size());
  });
  if (!stored) return stored;
  repo.bump_price_generation();
  return stored;
}

RepoResult<vek::Unit> write_snapshot_bar_on(sql::Connection& conn, const core::SecurityId& security_id, core::Date day,
                                            const core::Decimal& value) {
  const std::string v = value.to_string();
  auto r = conn.execute(
      "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 'snapshot') ON CONFLICT(security_id, ts) DO UPDATE SET "
      "open = excluded.open, high = excluded.high, low = excluded.low, close = excluded.close, "
      "adjclose = excluded.adjclose, volume = excluded.volume, source = excluded.source",
      {security_id.str(), timestamp_text(std::chrono::sys_days(day)), v, v, v, v, v});
  if (!r) return Err(db_error(r.error()));
  return vek::Unit{};
}

}  // namespace vek::data::repo
