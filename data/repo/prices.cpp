#include "data/repo/prices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

bool is_store_series_id(std::string_view security_id) { return security_id.starts_with("__"); }

namespace {
namespace series_detail {

// Only what the valuation reads of a bar.
constexpr std::string_view kSeriesColumns = "ts, close, adjclose";

// One row's time, price and close, read in place when each column is in its stored form;
// any other row is decoded by name with the shared decoders, which keep or refuse it by
// the same rules. False for a row that does not decode.
bool series_bar(const sql::RowView& v, core::Instant& ts, core::Decimal& price, core::Decimal& close) {
  using Type = sql::Value::Type;
  std::array<sql::RowView::Cell, 3> cells;
  v.cells(cells);
  const auto& [ts_cell, close_cell, adj_cell] = cells;
  const Type adj_type = adj_cell.type;
  if (ts_cell.type == Type::Text && close_cell.type == Type::Text &&
      (adj_type == Type::Text || adj_type == Type::Null)) {
    const std::string_view ts_text = ts_cell.text;
    std::optional<core::Instant> t = core::parse_stored_timestamp(ts_text);
    if (!t)
      if (auto full = core::parse_rfc3339(ts_text)) t = *full;
    auto c = core::Decimal::parse_stored(close_cell.text);
    if (t && c) {
      if (adj_type == Type::Null) {
        ts = *t;
        price = close = *c;
        return true;
      }
      if (auto adj = core::Decimal::parse_stored(adj_cell.text)) {
        ts = *t;
        close = *c;
        price = *adj;
        return true;
      }
    }
    return false;
  }
  const sql::Row row = v.row();
  RowReader r(row, "prices");
  const std::optional<std::string> adjclose = r.optional_text("adjclose");
  const core::Instant t = r.instant("ts");
  const core::Decimal c = r.decimal("close");
  std::optional<core::Decimal> adj;
  if (r.ok() && adjclose) adj = r.decimal_of(*adjclose);
  if (!r.ok()) return false;
  ts = t;
  close = c;
  price = adj ? *adj : c;
  return true;
}

// The newest `limit` rows of a statement over one security's bars, newest first, that
// decode, ascending; the others counted in `skipped`. Each row goes straight into the
// series, which is turned round at the end.
RepoResult<core::valuation::PriceSeries> read_series(sql::Statement& st, const sql::Params& params,
                                                     uint32_t limit, uint64_t& skipped) {
  core::valuation::PriceSeries series;
  core::Instant ts;
  core::Decimal price, close;
  VEK_TRY(st.visit(params, [&](const sql::RowView& row) {
    if (!series_bar(row, ts, price, close)) {
      ++skipped;
      return true;
    }
    series.push_back(ts, price, close);
    return series.size() < limit;
  }));
  series.reverse();
  series.shrink_to_fit();
  return series;
}

// From this many securities on, their bars are read in one pass over the table in its
// stored order: reading each security through the key finds every row's page on its own.
constexpr size_t kScanFrom = 64;
// How often a scan asks whether to stop: a few milliseconds of rows.
constexpr uint32_t kRowsBetweenStops = 4096;

struct IdHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Bucket {
  core::valuation::PriceSeries series;
  bool redo = false;
  bool sorted = true;
};
using Slots = std::unordered_map<std::string, size_t, IdHash, std::equal_to<>>;

// One piece of the table in its stored order, the rows with rowid in [from, to), into a
// bucket per listed security.
RepoResult<std::vector<Bucket>> scan_piece(sql::Connection& conn, const Slots& slot, size_t count,
                                           int64_t from, int64_t to, const StopRead& stop) {
  using Type = sql::Value::Type;
  if (stop && stop()) return Err(read_stopped());
  std::vector<Bucket> buckets(count);
  uint32_t since_asked = 0;
  bool stopped = false;
  VEK_TRY(sql::Statement * all, conn.cached("SELECT security_id, " + std::string(kSeriesColumns) +
                                            " FROM prices WHERE rowid >= ? AND rowid < ?"));
  std::string last_id;
  Bucket* last = nullptr;
  bool have_last = false;
  VEK_TRY(all->visit({from, to}, [&](const sql::RowView& v) {
    if (stop && ++since_asked == kRowsBetweenStops) {
      since_asked = 0;
      if ((stopped = stop())) return false;
    }
    std::array<sql::RowView::Cell, 4> cells;
    v.cells(cells);
    const auto& [id_cell, ts_cell, close_cell, adj_cell] = cells;
    if (id_cell.type != Type::Text) return true;
    const std::string_view id = id_cell.text;
    if (!have_last || id != last_id) {
      last_id.assign(id);
      have_last = true;
      auto it = slot.find(id);
      last = it == slot.end() ? nullptr : &buckets[it->second];
    }
    if (!last || last->redo) return true;
    Bucket& b = *last;
    const Type adj_type = adj_cell.type;
    if (ts_cell.type != Type::Text || close_cell.type != Type::Text ||
        (adj_type != Type::Text && adj_type != Type::Null)) {
      b.redo = true;
      return true;
    }
    const std::optional<core::Instant> t = core::parse_stored_timestamp(ts_cell.text);
    const std::optional<core::Decimal> c = core::Decimal::parse_stored(close_cell.text);
    std::optional<core::Decimal> adj;
    if (t && c && adj_type == Type::Text) adj = core::Decimal::parse_stored(adj_cell.text);
    if (!t || !c || (adj_type == Type::Text && !adj)) {
      b.redo = true;
      return true;
    }
    if (!b.series.empty() && *t <= b.series.ts.back()) {
      if (*t == b.series.ts.back()) {
        b.redo = true;
        return true;
      }
      b.sorted = false;
    }
    b.series.push_back(*t, adj ? *adj : *c, *c);
    return true;
  }));
  if (stopped) return Err(read_stopped());
  return buckets;
}

// A later piece after the one before it, as if its rows had come in the same pass; `total`
// is the rows of every piece of the bucket, kept room for once. The piece's memory goes at
// once, so the join never holds the bars twice.
void append_piece(Bucket& into, Bucket&& piece, size_t total) {
  Bucket done = std::move(piece);
  piece = Bucket{};
  if (into.redo) return;
  if (done.redo) {
    into.redo = true;
    return;
  }
  if (done.series.empty()) return;
  if (into.series.empty()) {
    into = std::move(done);
    return;
  }
  const auto& s = done.series;
  if (s.ts[0] <= into.series.ts.back()) {
    if (s.ts[0] == into.series.ts.back()) {
      into.redo = true;
      return;
    }
    into.sorted = false;
  }
  into.sorted = into.sorted && done.sorted;
  into.series.reserve(total);
  for (size_t k = 0; k < s.size(); ++k) into.series.push_back(s.ts[k], s.price[k], s.close_at(k));
}

// Pieces from this many rows on: one pass over a few million rows is the longest read of
// a start, and pieces read on their own connections end together. Small enough that a
// connection freed halfway still finds pieces to take; few enough that joining them costs
// little beside the pass.
constexpr int64_t kRowsPerPiece = 60'000;
constexpr int64_t kMostPieces = 16;
// This reader and at most three helpers.
constexpr int64_t kMostReaders = 4;
struct Pieces {
  std::atomic<int64_t> rows{kRowsPerPiece};
  std::atomic<int64_t> most{kMostPieces};
};
Pieces& pieces_wanted() {
  static Pieces wanted;
  return wanted;
}

// Each listed security's newest `limit` rows from one pass over the table, or none for
// a security with any row whose time, close or adjusted close is not in its stored form
// (or two rows of one instant): that one is read through the key, so the rows kept,
// skipped and counted are the same. Stored times sort by instant as their texts sort,
// which is the order the read through the key goes by. A large table is read in pieces
// of its stored order beside each other, joined in that order.
RepoResult<std::vector<std::optional<core::valuation::PriceSeries>>> scan_series(
    const SqliteRepository& repo, sql::Connection& conn, std::span<const core::SecurityId> ids,
    uint32_t limit, const StopRead& stop) {
  Slots slot;
  slot.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) slot.emplace(ids[i].str(), i);
  // Apart, each end is one step down the table; together they would scan a whole index.
  VEK_TRY(auto span_row,
          conn.query_row("SELECT (SELECT min(rowid) FROM prices), (SELECT max(rowid) FROM prices)"));
  const int64_t* low = span_row ? span_row->at(0).integer() : nullptr;
  const int64_t* high = span_row ? span_row->at(1).integer() : nullptr;
  std::vector<Bucket> buckets(ids.size());
  if (low && high) {
    const int64_t first = *low, end = *high + 1;
    const Pieces& wanted = pieces_wanted();
    const int64_t pieces = std::clamp<int64_t>((end - first) / wanted.rows.load(), 1, wanted.most.load());
    const int64_t step = (end - first + pieces - 1) / pieces;
    // The pieces are taken in turn by this reader and by helpers on connections that are
    // free when a piece is next taken: never one waited for, which could be held by another
    // read waiting for its own pieces. One freed while the scan goes (as the reads beside it
    // end) takes its share of what is left, where one free only at the start took all.
    std::vector<std::optional<RepoResult<std::vector<Bucket>>>> read(static_cast<size_t>(pieces));
    std::atomic<int64_t> next{0};
    const auto read_piece = [&](sql::Connection& c, int64_t k) {
      const int64_t from = first + k * step;
      read[static_cast<size_t>(k)] = scan_piece(c, slot, ids.size(), from, std::min(end, from + step), stop);
    };
    // A helper gives its connection back between pieces once another read waits for one:
    // the ledger's read beside this one would otherwise wait for every bar. This reader
    // takes what is left, with a helper again once a connection is free.
    std::atomic<int64_t> helping{0};
    const auto take = [&](sql::PooledConnection lent) {
      {
        sql::PooledConnection c = std::move(lent);
        while (repo.pool().waiting_callers() == 0) {
          const int64_t k = next.fetch_add(1);
          if (k >= pieces) break;
          read_piece(*c, k);
        }
      }
      --helping;
    };
    std::vector<std::future<void>> helpers;
    for (int64_t k; (k = next.fetch_add(1)) < pieces;) {
      // Another piece is left beside this one: a helper may take it.
      if (k + 1 < pieces && helping.load() + 1 < kMostReaders)
        if (auto own = repo.pool().try_acquire(); own && *own) {
          ++helping;
          helpers.push_back(std::async(std::launch::async,
                                       [c = std::move(**own), &take]() mutable { take(std::move(c)); }));
        }
      read_piece(conn, k);
    }
    for (auto& h : helpers) h.get();
    VEK_TRY(buckets, std::move(*read.front()));
    std::vector<std::vector<Bucket>> pieces_after;
    for (size_t k = 1; k < read.size(); ++k) {
      VEK_TRY(auto each, std::move(*read[k]));
      pieces_after.push_back(std::move(each));
    }
    // Bucket by bucket, each piece's part freed as it is taken.
    for (size_t i = 0; i < buckets.size(); ++i) {
      size_t total = buckets[i].series.size();
      for (const auto& each : pieces_after) total += each[i].series.size();
      for (auto& each : pieces_after) append_piece(buckets[i], std::move(each[i]), total);
    }
  }
  std::vector<std::optional<core::valuation::PriceSeries>> out(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    Bucket& b = buckets[i];
    if (b.redo) continue;
    core::valuation::PriceSeries& s = b.series;
    std::vector<size_t> order;
    if (!b.sorted) {
      order.resize(s.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return s.ts[x] < s.ts[y]; });
      bool twice = false;
      for (size_t k = 1; k < order.size() && !twice; ++k) twice = s.ts[order[k]] == s.ts[order[k - 1]];
      if (twice) continue;
    }
    const size_t from = s.size() > limit ? s.size() - limit : 0;
    if (b.sorted && from == 0) {
      s.shrink_to_fit();
      out[i] = std::move(s);
      continue;
    }
    // The newest `limit`, pushed afresh so that a close column is kept only where one of
    // them needs it.
    core::valuation::PriceSeries kept;
    kept.reserve(s.size() - from);
    for (size_t k = from; k < s.size(); ++k) {
      const size_t at = b.sorted ? k : order[k];
      kept.push_back(s.ts[at], s.price[at], s.close_at(at));
    }
    out[i] = std::move(kept);
  }
  return out;
}

void warn_skipped(uint64_t skipped) {
  if (skipped != 0)
    log::warn(kLogTarget, "skipped corrupt price rows in batch read", {{"skipped", std::to_string(skipped)}});
}

}  // namespace series_detail

// A whole row in its stored form, read in place (the security's id given, not read);
// any other row is decoded by name, which keeps or refuses it. False for a row that does
// not decode.
bool full_bar(const sql::RowView& v, const core::SecurityId& id, core::PriceBar& bar) {
  using Type = sql::Value::Type;
  const Type adj_type = v.type(6);
  bool in_place = v.type(1) == Type::Text && v.type(7) == Type::Integer && v.type(8) == Type::Text &&
                  (adj_type == Type::Text || adj_type == Type::Null);
  for (size_t c = 2; c <= 5 && in_place; ++c) in_place = v.type(c) == Type::Text;
  if (in_place) {
    const std::string_view ts_text = v.text_of_text(1);
    std::optional<core::Instant> t = core::parse_stored_timestamp(ts_text);
    if (!t)
      if (auto full = core::parse_rfc3339(ts_text)) t = *full;
    auto open = core::Decimal::parse_stored(v.text_of_text(2));
    auto high = core::Decimal::parse_stored(v.text_of_text(3));
    auto low = core::Decimal::parse_stored(v.text_of_text(4));
    auto close = core::Decimal::parse_stored(v.text_of_text(5));
    std::optional<core::Decimal> adj;
    bool adj_ok = adj_type == Type::Null;
    if (!adj_ok)
      if (auto a = core::Decimal::parse_stored(v.text_of_text(6))) {
        adj = *a;
        adj_ok = true;
      }
    if (t && open && high && low && close && adj_ok) {
      if (bar.security_id != id) bar.security_id = id;
      bar.ts = *t;
      bar.open = *open;
      bar.high = *high;
      bar.low = *low;
      bar.close = *close;
      bar.adjclose = adj;
      bar.volume = v.integer(7);
      bar.source.assign(v.text_of_text(8));
      return true;
    }
  }
  auto decoded = price_bar_from_row(v.row());
  if (!decoded) return false;
  bar = std::move(*decoded);
  return true;
}

}  // namespace

void pin_series_pieces(int64_t rows_per_piece, int64_t most_pieces) {
  const bool usual = rows_per_piece <= 0 || most_pieces <= 0;
  series_detail::pieces_wanted().rows = usual ? series_detail::kRowsPerPiece : rows_per_piece;
  series_detail::pieces_wanted().most = usual ? series_detail::kMostPieces : most_pieces;
}

stored::Error read_stopped() { return stored::Error(core::CoreError::invalid_input("bars read stopped")); }

RepoResult<core::valuation::SeriesMap> load_price_series(const SqliteRepository& repo,
                                                         std::span<const core::SecurityId> ids,
                                                         uint32_t limit, const StopRead& stop) {
  core::valuation::SeriesMap out;
  if (ids.empty() || limit == 0) return out;
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(sql::Statement * newest, conn->cached("SELECT " + std::string(series_detail::kSeriesColumns) +
                                                " FROM prices WHERE security_id = ? ORDER BY ts DESC"));
  uint64_t skipped = 0;
  std::vector<core::SecurityId> unique;
  std::unordered_set<std::string> done;
  for (const auto& id : ids)
    if (done.insert(id.str()).second) unique.push_back(id);
  std::vector<std::optional<core::valuation::PriceSeries>> scanned(unique.size());
  // Fewer securities go by one pass too when their newest `limit` rows may be as many as
  // the table holds, as a history of every stored security asks: the pass reads no more
  // rows than the reads through the key would, and finds none of them by a search.
  bool scan = unique.size() >= series_detail::kScanFrom;
  if (!scan) {
    VEK_TRY(auto span_row,
            conn->query_row("SELECT (SELECT min(rowid) FROM prices), (SELECT max(rowid) FROM prices)"));
    const int64_t* low = span_row ? span_row->at(0).integer() : nullptr;
    const int64_t* high = span_row ? span_row->at(1).integer() : nullptr;
    scan = low && high && static_cast<uint64_t>(*high - *low) < uint64_t{limit} * unique.size();
  }
  if (scan) {
    VEK_TRY(scanned, series_detail::scan_series(repo, *conn, unique, limit, stop));
  }
  for (size_t i = 0; i < unique.size(); ++i) {
    if (!scanned[i]) {
      if (stop && stop()) return Err(read_stopped());
      VEK_TRY(auto series, series_detail::read_series(*newest, {unique[i].str()}, limit, skipped));
      scanned[i] = std::move(series);
    }
    if (!scanned[i]->empty()) out.emplace(unique[i], std::move(*scanned[i]));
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
          conn->cached("SELECT " + std::string(series_detail::kSeriesColumns) +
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
  std::vector<core::PriceBar> out;
  if (limit == 0) return out;
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(sql::Statement * newest, conn->cached("SELECT " + std::string(kBarColumns) +
                                                " FROM prices WHERE security_id = ? ORDER BY ts DESC"));
  uint64_t skipped = 0;
  core::PriceBar bar;
  VEK_TRY(newest->visit({security_id.str()}, [&](const sql::RowView& row) {
    if (!full_bar(row, security_id, bar)) {
      ++skipped;
      return true;
    }
    out.push_back(bar);
    return out.size() < limit;
  }));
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

RepoResult<bool> write_statement_bar_on(sql::Connection& conn, const core::SecurityId& security_id,
                                        core::Date day, const core::Decimal& price) {
  VEK_TRY(auto newest, conn.query_row("SELECT ts FROM prices WHERE security_id = ? ORDER BY ts DESC LIMIT 1",
                                      {security_id.str()}));
  std::chrono::seconds time_of_day{0};
  if (newest) {
    VEK_TRY(const std::string text, newest->get<std::string>("ts"));
    VEK_TRY(const core::Instant at, stored::parse_instant(text));
    const auto midnight = std::chrono::floor<std::chrono::days>(at);
    if (core::Date(midnight) >= day) return false;
    time_of_day = std::chrono::floor<std::chrono::seconds>(at - midnight);
  }
  if (!day.ok()) return false;
  const std::string v = price.to_string();
  const core::Instant ts = core::Instant(std::chrono::sys_days(day)) + time_of_day;
  VEK_TRY(conn.execute(
      "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) "
      "VALUES (?, ?, ?, ?, ?, ?, NULL, 0, ?) ON CONFLICT(security_id, ts) DO NOTHING",
      {security_id.str(), stored::timestamp_text(ts), v, v, v, v, std::string(kStatementBarSource)}));
  return true;
}

RepoResult<std::optional<core::Instant>> newest_market_bar_ts(sql::Connection& conn,
                                                              const core::SecurityId& security_id) {
  VEK_TRY(auto newest, conn.query_row("SELECT ts FROM prices WHERE security_id = ? AND source <> ? "
                                      "ORDER BY ts DESC LIMIT 1",
                                      {security_id.str(), std::string(kStatementBarSource)}));
  if (!newest) return std::optional<core::Instant>{};
  VEK_TRY(const std::string text, newest->get<std::string>("ts"));
  VEK_TRY(const core::Instant at, stored::parse_instant(text));
  return std::optional<core::Instant>{at};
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
