#include "data/repo/prices.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_set>

#include "core/unicode.h"
#include "data/repo/log_target.h"
#include "data/repo/query_builder.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {

constexpr std::string_view kBarColumns = "security_id, ts, open, high, low, close, adjclose, volume, source";
constexpr size_t kMarkerChunk = 500;  // ids per marker update

std::string bar_ts_text(const core::PriceBar& b) { return stored::timestamp_text(b.ts); }

}  // namespace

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
  VEK_TRY(r.status());
  return b;
}

core::SecurityId benchmark_series_id(std::string_view symbol) {
  return core::SecurityId("__benchmark_" + core::unicode::ascii_upper(core::unicode::trim(symbol)) + "__");
}

RepoResult<std::map<std::string, std::vector<core::PriceBar>>> load_snapshot(
    const SqliteRepository& repo, std::span<const core::SecurityId> ids, uint32_t limit) {
  std::map<std::string, std::vector<core::PriceBar>> out;
  if (ids.empty()) return out;
  VEK_TRY(auto conn, repo.connection());
  const std::string newest =
      "SELECT " + std::string(kBarColumns) + " FROM prices WHERE security_id = ? ORDER BY ts DESC";
  // Up to `limit` bars from rows newest first, skipping the rows that do not decode.
  auto decode = [limit](const std::vector<sql::Row>& rows, std::vector<core::PriceBar>& list) {
    uint64_t bad = 0;
    list.clear();
    list.reserve(std::min<size_t>(rows.size(), limit));
    for (const auto& row : rows) {
      if (list.size() >= limit) break;
      auto bar = price_bar_from_row(row);
      if (bar)
        list.push_back(std::move(*bar));
      else
        ++bad;
    }
    return bad;
  };
  uint64_t skipped = 0;
  std::unordered_set<std::string> done;
  for (const auto& id : ids) {
    if (!done.insert(id.str()).second) continue;
    // One security at a time, decoded as soon as it is read: only its own rows are ever
    // held undecoded. Rows past the limit are read only when one of the first is bad.
    VEK_TRY(sql::Statement * first, conn->cached(newest + " LIMIT ?"));
    VEK_TRY(auto rows, first->query({id.str(), static_cast<int64_t>(limit)}));
    std::vector<core::PriceBar> list;
    uint64_t bad = decode(rows, list);
    if (bad != 0 && rows.size() >= limit) {
      VEK_TRY(sql::Statement * every, conn->cached(newest));
      VEK_TRY(auto all, every->query({id.str()}));
      bad = decode(all, list);
    }
    skipped += bad;
    if (!list.empty()) out.emplace(id.str(), std::move(list));
  }
  if (skipped != 0)
    log::warn(kLogTarget, "skipped corrupt price rows in batch read", {{"skipped", std::to_string(skipped)}});
  return out;
}

namespace {
namespace series_detail {

// One row's time, price and close, read in place when every column is in its stored
// form; any other row is decoded by name, which keeps or refuses it by the same rules.
bool bar_in_place(const sql::RowView& v, core::Instant& ts, core::Decimal& price, core::Decimal& close) {
  using Type = sql::Value::Type;
  for (size_t c : {0, 1, 2, 3, 4, 5, 8})
    if (v.type(c) != Type::Text) return false;
  if (v.type(6) != Type::Text && v.type(6) != Type::Null) return false;
  if (v.type(7) != Type::Integer) return false;
  auto t = core::parse_rfc3339(v.text(1));
  auto c = core::Decimal::parse(v.text(5));
  if (!t || !c) return false;
  for (size_t col : {2, 3, 4})
    if (!core::Decimal::parse(v.text(col))) return false;
  if (v.type(6) == Type::Text) {
    auto adj = core::Decimal::parse(v.text(6));
    if (!adj) return false;
    price = *adj;
  } else {
    price = *c;
  }
  ts = *t;
  close = *c;
  return true;
}

// The newest `limit` rows of a statement over one security's bars, newest first, that
// decode, ascending; the others counted in `skipped`.
RepoResult<core::valuation::PriceSeries> read_series(sql::Statement& st, const sql::Params& params,
                                                     uint32_t limit, uint64_t& skipped) {
  struct Kept {
    core::Instant ts;
    core::Decimal price, close;
  };
  std::vector<Kept> kept;
  VEK_TRY(st.visit(params, [&](const sql::RowView& row) {
    Kept k;
    if (!bar_in_place(row, k.ts, k.price, k.close)) {
      auto bar = price_bar_from_row(row.row());
      if (!bar) {
        ++skipped;
        return true;
      }
      k = Kept{bar->ts, bar->price(), bar->close};
    }
    kept.push_back(std::move(k));
    return kept.size() < limit;
  }));
  core::valuation::PriceSeries series;
  series.reserve(kept.size());
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) series.push_back(it->ts, it->price, it->close);
  return series;
}

void warn_skipped(uint64_t skipped) {
  if (skipped != 0)
    log::warn(kLogTarget, "skipped corrupt price rows in batch read", {{"skipped", std::to_string(skipped)}});
}

}  // namespace series_detail
}  // namespace

RepoResult<core::valuation::SeriesMap> load_price_series(const SqliteRepository& repo,
                                                         std::span<const core::SecurityId> ids,
                                                         uint32_t limit) {
  core::valuation::SeriesMap out;
  if (ids.empty() || limit == 0) return out;
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(sql::Statement * newest, conn->cached("SELECT " + std::string(kBarColumns) +
                                                " FROM prices WHERE security_id = ? ORDER BY ts DESC"));
  uint64_t skipped = 0;
  std::unordered_set<std::string> done;
  for (const auto& id : ids) {
    if (!done.insert(id.str()).second) continue;
    VEK_TRY(auto series, series_detail::read_series(*newest, {id.str()}, limit, skipped));
    if (!series.empty()) out.emplace(id, std::move(series));
  }
  series_detail::warn_skipped(skipped);
  return out;
}

RepoResult<core::valuation::PriceSeries> load_price_series_from(const SqliteRepository& repo,
                                                                const core::SecurityId& id,
                                                                core::Instant from, uint32_t limit) {
  if (limit == 0) return core::valuation::PriceSeries{};
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(sql::Statement * newest,
          conn->cached("SELECT " + std::string(kBarColumns) +
                       " FROM prices WHERE security_id = ? AND ts >= ? ORDER BY ts DESC"));
  uint64_t skipped = 0;
  VEK_TRY(auto series, series_detail::read_series(
                           *newest, {id.str(), core::format_date(core::utc_date(from))}, limit, skipped));
  series_detail::warn_skipped(skipped);
  return series;
}

RepoResult<std::vector<core::PriceBar>> load_recent_prices(const SqliteRepository& repo,
                                                           const core::SecurityId& security_id,
                                                           uint32_t limit) {
  VEK_TRY(auto rows, pooled_query(repo,
                                  "SELECT " + std::string(kBarColumns) +
                                      " FROM prices WHERE security_id = ? ORDER BY ts DESC LIMIT ?",
                                  {security_id.str(), static_cast<int64_t>(limit)}));
  std::vector<core::PriceBar> out;
  out.reserve(rows.size());
  uint64_t skipped = 0;
  for (const auto& row : rows) {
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
  VEK_TRY(auto rows,
          pooled_query(repo, "SELECT MIN(ts) FROM prices WHERE security_id = ?", {security_id.str()}));
  if (rows.empty() || rows.front().size() == 0 || rows.front().at(0).is_null())
    return std::optional<core::Instant>();
  const std::string* text = rows.front().at(0).text();
  if (!text) return Err(stored::Error::decode("undecodable MIN(ts): not a text"));
  VEK_TRY(auto t, stored::parse_instant(*text));
  return std::optional<core::Instant>(t);
}

RepoResult<uint64_t> store_bars(SqliteRepository& repo, std::span<const core::PriceBar> bars) {
  if (bars.empty()) return uint64_t{0};
  auto written = repo.with_transaction([&](sql::Connection& conn) -> RepoResult<uint64_t> {
    // The securities in first-seen order, for their history markers.
    std::vector<std::string> order;
    std::unordered_set<std::string> seen;
    for (const auto& b : bars) {
      if (seen.insert(b.security_id.str()).second) order.push_back(b.security_id.str());
    }

    // Another bar of the same day goes first. The day is a range on the key, so each delete
    // is one index probe rather than a pass over the security's whole history.
    VEK_TRY(sql::Statement * same_day,
            conn.cached("DELETE FROM prices WHERE security_id = ? AND ts >= ? AND ts < ? AND ts <> ?"));
    for (const auto& b : bars) {
      const std::string ts = bar_ts_text(b);
      const std::string day = ts.substr(0, 10);
      const auto date = core::parse_date(day);
      if (!date) return Err(stored::Error::decode("bar time " + ts + ": " + date.error().message));
      const std::string next = core::format_date(std::chrono::sys_days(*date) + std::chrono::days(1));
      VEK_TRY(same_day->execute({b.security_id.str(), day, next, ts}));
    }

    // An update in place for a bar already stored: its key is unchanged, so only the row is
    // written and none of the table's indexes, where a replace rewrote all three.
    VEK_TRY(
        sql::Statement * insert,
        conn.cached("INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(security_id, ts) DO UPDATE SET "
                    "open = excluded.open, high = excluded.high, low = excluded.low, "
                    "close = excluded.close, adjclose = excluded.adjclose, volume = excluded.volume, "
                    "source = excluded.source"));
    sql::Params row(9);
    for (const auto& b : bars) {
      row[0] = sql::Value(b.security_id.str());
      row[1] = sql::Value(bar_ts_text(b));
      row[2] = sql::Value(b.open.to_string());
      row[3] = sql::Value(b.high.to_string());
      row[4] = sql::Value(b.low.to_string());
      row[5] = sql::Value(b.close.to_string());
      row[6] = b.adjclose ? sql::Value(b.adjclose->to_string()) : sql::Value();
      row[7] = sql::Value(b.volume);
      row[8] = sql::Value(b.source);
      VEK_TRY(insert->execute(row));
    }

    for (size_t start = 0; start < order.size(); start += kMarkerChunk) {
      const std::span<const std::string> chunk(order.data() + start,
                                               std::min(kMarkerChunk, order.size() - start));
      QueryBuilder q("UPDATE quotes_live SET last_unavailable_at = NULL WHERE security_id IN (");
      q.push_bind_list(chunk, [](const std::string& id) { return sql::Value(id); });
      q.push(")");
      VEK_TRY(conn.execute(q.sql(), q.params()));
    }
    return static_cast<uint64_t>(bars.size());
  });
  VEK_TRY(written);
  // The same-day replacement reaches back to the start of each bar's UTC day.
  std::map<std::string, core::Instant> from;
  for (const auto& b : bars) {
    const core::Instant day(std::chrono::sys_days(core::utc_date(b.ts)));
    auto [it, fresh] = from.emplace(b.security_id.str(), day);
    if (!fresh) it->second = std::min(it->second, day);
  }
  repo.read_cache().prices_changed(from);
  return written;
}

RepoResult<vek::Unit> write_snapshot_bar_on(sql::Connection& conn, const core::SecurityId& security_id,
                                            core::Date day, const core::Decimal& value) {
  const std::string v = value.to_string();
  VEK_TRY(
      conn.execute("INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 'snapshot') ON CONFLICT(security_id, ts) DO UPDATE SET "
                   "open = excluded.open, high = excluded.high, low = excluded.low, close = excluded.close, "
                   "adjclose = excluded.adjclose, volume = excluded.volume, source = excluded.source",
                   {security_id.str(), stored::timestamp_text(std::chrono::sys_days(day)), v, v, v, v, v}));
  return vek::Unit{};
}

}  // namespace vek::data::repo
