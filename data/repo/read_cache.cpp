#include "data/repo/read_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "core/datetime.h"
#include "data/held_folder.h"
#include "data/repo/prices.h"
#include "data/repo/transactions.h"
#include "data/sql.h"

namespace vek::data::repo {

namespace {
namespace read_cache_detail {

// Caches no repository holds any more stay this many at most, the most recently opened
// ones, so that a reader that opens a repository per call still finds its tables.
constexpr size_t kKeptUnheld = 4;
// Generations of bar stores remembered by their securities.
constexpr size_t kPriceLog = 64;
// The claims of the ledger and the bars, beside the keys of `get` (which never start so).
constexpr std::string_view kLedgerKey = "\x01ledger";
constexpr std::string_view kSeriesKey = "\x01series";
// Lists of bars kept at once: the window's and the agent's.
constexpr size_t kSeriesSlots = 2;

struct Registry {
  std::mutex mu;
  std::unordered_map<std::string, std::weak_ptr<ReadCache>> by_path;
  std::deque<std::shared_ptr<ReadCache>> recent;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every static that holds a cache
  return *r;
}

std::string canonical(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.starts_with("file:")) return {};
  return held_folder::resolved(path).string();
}

// The stored text of a row, column by column with its storage class (the row's first
// columns, as cells() read them), as one number.
uint64_t row_hash(const sql::RowView& row, std::span<const sql::RowView::Cell> cells) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t c = 0; c < cells.size(); ++c) {
    const sql::RowView::Cell& cell = cells[c];
    const auto type = cell.type;
    uint64_t part = 0x9e3779b97f4a7c15ULL;
    switch (type) {
      case sql::Value::Type::Text: part = std::hash<std::string_view>{}(cell.text); break;
      case sql::Value::Type::Integer:
        part = static_cast<uint64_t>(row.integer(c)) * 0xff51afd7ed558ccdULL;
        break;
      case sql::Value::Type::Real: part = std::hash<double>{}(row.real(c)); break;
      case sql::Value::Type::Blob: part = std::hash<std::string_view>{}(row.blob(c)); break;
      case sql::Value::Type::Null: break;
    }
    h = (h ^ (part + static_cast<uint64_t>(type) + c)) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  return h;
}

}  // namespace read_cache_detail
}  // namespace

struct ReadCache::Watch {
  sql::Connection conn;
  dev_t dev = 0;
  ino_t ino = 0;
};

// The ledger with what tells its rows apart: each row's rowid and stored-text hash, in
// the ledger's order.
struct ReadCache::LedgerRows {
  std::shared_ptr<const Ledger> ledger;
  std::vector<std::pair<int64_t, uint64_t>> keys;
  std::shared_ptr<const LedgerOrigin> origin;
};

bool LedgerOrigin::same(const core::Transaction* now, const core::Transaction* then) const {
  if (now == then) return true;
  if (ledger && previous && !ledger->empty() && !previous->empty() && now >= ledger->data() &&
      now < ledger->data() + ledger->size() && then >= previous->data() &&
      then < previous->data() + previous->size())
    return from[static_cast<size_t>(now - ledger->data())] == static_cast<size_t>(then - previous->data());
  return *now == *then;
}

std::shared_ptr<ReadCache> ReadCache::for_path(const std::string& path) {
  using namespace read_cache_detail;
  const std::string key = canonical(path);
  if (key.empty()) return std::shared_ptr<ReadCache>(new ReadCache(std::string()));
  Registry& r = registry();
  std::lock_guard lock(r.mu);
  std::shared_ptr<ReadCache> cache = r.by_path[key].lock();
  if (!cache) {
    cache = std::shared_ptr<ReadCache>(new ReadCache(key));
    r.by_path[key] = cache;
  }
  std::erase(r.recent, cache);
  r.recent.push_front(cache);
  // Only caches nobody else holds leave: one in use stays the one of its file.
  for (size_t i = r.recent.size(); i-- > kKeptUnheld;)
    if (r.recent[i].use_count() == 1) r.recent.erase(r.recent.begin() + static_cast<std::ptrdiff_t>(i));
  std::erase_if(r.by_path, [](const auto& e) { return e.second.expired(); });
  return cache;
}

ReadCache::ReadCache(std::string path) : path_(std::move(path)) {}
ReadCache::~ReadCache() = default;

std::optional<ReadCache::Version> ReadCache::version() {
  if (path_.empty()) return std::nullopt;
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  std::lock_guard lock(mu_);
  // Another file under the same name (a restore, a reset) is another database.
  if (watch_ && (!exists || st.st_dev != watch_->dev || st.st_ino != watch_->ino)) {
    watch_.reset();
    entries_.clear();
    remembered_.clear();
    counted_.clear();
    ledger_.reset();
    ledger_at_.reset();
    ledger_changes_at_.reset();
    series_.clear();
    ++epoch_;
  }
  if (!exists) return std::nullopt;
  if (!watch_) {
    auto conn = sql::Connection::open(path_, sql::OpenMode::ReadOnly);
    if (!conn) return std::nullopt;
    watch_ = std::make_unique<Watch>(Watch{std::move(*conn), st.st_dev, st.st_ino});
  }
  auto st_version = watch_->conn.cached("PRAGMA data_version");
  if (!st_version) return std::nullopt;
  auto row = (*st_version)->query_row();
  if (!row || !*row || !(*row)->at(0).integer()) return std::nullopt;
  return Version{epoch_, *(*row)->at(0).integer()};
}

std::optional<int64_t> ReadCache::ledger_changes() {
  std::lock_guard lock(mu_);
  if (!watch_) return std::nullopt;
  auto st = watch_->conn.cached("SELECT count FROM ledger_changes WHERE id = 1");
  if (!st) return std::nullopt;
  auto row = (*st)->query_row();
  if (!row || !*row || !(*row)->at(0).integer()) return std::nullopt;
  return *(*row)->at(0).integer();
}

std::optional<int64_t> ReadCache::table_changes(CountedTable table) {
  if (table == CountedTable::Ledger) return ledger_changes();
  std::string_view sql = "SELECT holdings FROM kept_changes WHERE id = 1";
  if (table == CountedTable::Securities) sql = "SELECT securities FROM kept_changes WHERE id = 1";
  if (table == CountedTable::FxRates) sql = "SELECT fx_rates FROM kept_changes WHERE id = 1";
  if (table == CountedTable::Quotes) sql = "SELECT quotes FROM kept_changes WHERE id = 1";
  std::lock_guard lock(mu_);
  if (!watch_) return std::nullopt;
  auto st = watch_->conn.cached(sql);
  if (!st) return std::nullopt;
  auto row = (*st)->query_row();
  if (!row || !*row || !(*row)->at(0).integer()) return std::nullopt;
  return *(*row)->at(0).integer();
}

ReadCache::Claim& ReadCache::Claim::operator=(Claim&& other) noexcept {
  if (this != &other) {
    Claim gone(std::move(*this));
    cache_ = std::exchange(other.cache_, nullptr);
    key_ = std::move(other.key_);
  }
  return *this;
}

ReadCache::Claim::~Claim() {
  if (!cache_) return;
  {
    std::lock_guard lock(cache_->mu_);
    if (auto it = cache_->reading_.find(key_); it != cache_->reading_.end()) cache_->reading_.erase(it);
  }
  cache_->read_done_.notify_all();
}

ReadCache::Claim ReadCache::claim_locked(std::unique_lock<std::mutex>& lock, std::string_view key) {
  read_done_.wait(lock, [&] { return !reading_.contains(key); });
  reading_.emplace(key);
  return Claim(this, std::string(key));
}

std::shared_ptr<const void> ReadCache::find_or_claim(std::string_view key, const Version& at, Claim& claim,
                                                     std::string_view day) {
  std::unique_lock lock(mu_);
  for (;;) {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.at == at && it->second.day == day) return it->second.value;
    if (!reading_.contains(key)) break;
    // Another caller reads it: what it keeps may be what this one wants.
    read_done_.wait(lock);
  }
  claim = claim_locked(lock, key);
  return nullptr;
}

std::string ReadCache::day_tag(core::Date day) { return core::format_date(day); }

void ReadCache::keep(std::string_view key, const Version& at, std::shared_ptr<const void> value, bool read,
                     std::string_view day) {
  std::lock_guard lock(mu_);
  if (read) {
    ++reads_.values;
    ++reads_.values_by_key[std::string(key)];
  }
  if (at.epoch != epoch_) return;
  auto it = entries_.find(key);
  if (it == entries_.end())
    entries_.emplace(std::string(key), Entry{at, std::move(value), std::string(day)});
  else
    it->second = Entry{at, std::move(value), std::string(day)};
}

std::shared_ptr<const void> ReadCache::recall(std::string_view key) const {
  std::lock_guard lock(mu_);
  auto it = remembered_.find(key);
  return it == remembered_.end() ? nullptr : it->second;
}

std::shared_ptr<const void> ReadCache::recall_counted(std::string_view key, int64_t changes) const {
  std::lock_guard lock(mu_);
  auto it = counted_.find(key);
  return it == counted_.end() || it->second.first != changes ? nullptr : it->second.second;
}

void ReadCache::remember_counted(std::string_view key, const Version& at, int64_t changes,
                                 std::shared_ptr<const void> value) {
  std::lock_guard lock(mu_);
  if (at.epoch != epoch_) return;
  counted_.insert_or_assign(std::string(key), std::pair{changes, std::move(value)});
}

void ReadCache::remember(std::string_view key, std::shared_ptr<const void> value) {
  std::lock_guard lock(mu_);
  if (path_.empty()) return;  // a cache that keeps nothing
  remembered_.insert_or_assign(std::string(key), std::move(value));
}

ReadCache::Reads ReadCache::reads() const {
  std::lock_guard lock(mu_);
  return reads_;
}

void ReadCache::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
  remembered_.clear();
  counted_.clear();
  ledger_.reset();
  ledger_at_.reset();
  ledger_changes_at_.reset();
  series_.clear();
}

bool ReadCache::ledger_current_locked(const std::optional<Version>& at,
                                      const std::optional<int64_t>& changes) const {
  return at && ledger_ && ledger_at_ && ledger_at_->epoch == at->epoch &&
         (ledger_at_ == at || (changes && ledger_changes_at_ == changes));
}

std::shared_ptr<const Ledger> ReadCache::current_ledger() {
  const auto at = version();
  const auto changes = at ? ledger_changes() : std::nullopt;
  std::lock_guard lock(mu_);
  return ledger_current_locked(at, changes) ? ledger_->ledger : nullptr;
}

std::shared_ptr<const LedgerOrigin> ReadCache::origin_of(const std::shared_ptr<const Ledger>& ledger) const {
  std::lock_guard lock(mu_);
  if (!ledger_ || !ledger || ledger_->ledger != ledger) return nullptr;
  return ledger_->origin;
}

RepoResult<std::shared_ptr<const Ledger>> ReadCache::ledger(const SqliteRepository& repo) {
  using namespace read_cache_detail;
  const auto at = version();
  // Read before the rows: a change committed meanwhile leaves what is read here behind the
  // count, so the next call reads again.
  const auto changes = at ? ledger_changes() : std::nullopt;
  auto current = [&] { return ledger_current_locked(at, changes); };
  std::shared_ptr<const LedgerRows> before;
  std::optional<int64_t> since;  // the count the kept list was read at
  Claim claim;
  {
    std::unique_lock lock(mu_);
    if (current()) return ledger_->ledger;
    // A read under way may end at this version; after it, what it kept is the start.
    claim = claim_locked(lock, kLedgerKey);
    if (current()) return ledger_->ledger;
    before = ledger_;
    if (before && ledger_at_ && at && ledger_at_->epoch == at->epoch) since = ledger_changes_at_;
  }
  auto keep_rows = [&](std::shared_ptr<LedgerRows> rows, uint64_t rows_read) {
    std::lock_guard lock(mu_);
    ++reads_.ledger;
    reads_.ledger_rows += rows_read;
    if (at && at->epoch == epoch_) {
      ledger_ = rows;
      ledger_at_ = at;
      ledger_changes_at_ = changes;
    }
    return rows->ledger;
  };
  // Only the rows the file names as changed since the kept list, when it can tell.
  if (before && since && changes)
    if (auto merged = merged_ledger(repo, *before, *since)) {
      if (!*merged) return Err(std::move(*merged).error());
      const auto& from = (**merged)->origin->from;
      const auto fresh = static_cast<uint64_t>(std::count(from.begin(), from.end(), LedgerOrigin::kNew));
      return keep_rows(std::move(**merged), fresh);
    }
  // Every row as stored, the rowid last so that the columns keep the decoder's order.
  constexpr size_t kColumns = kTransactionColumns;
  static const std::string kRows =
      "SELECT id, account_id, security_id, kind, quantity, price, amount, trade_date, settle_date, source, "
      "fees, subtype, iso_currency_code, memo, rowid FROM transactions ORDER BY trade_date DESC, id DESC";
  auto rows = std::make_shared<LedgerRows>();
  if (before) rows->keys.reserve(before->keys.size() + 16);
  auto ledger = std::make_shared<Ledger>();
  std::vector<uint32_t> from;
  // While every row so far is the one at the same place before, nothing is copied yet.
  bool same = before != nullptr;
  std::unordered_map<int64_t, size_t> was_at;  // rowid to its place before, once needed
  std::optional<stored::Error> failed;
  {
    VEK_TRY(auto conn, repo.connection());
    if (!before) {
      // Room for every row at once: grown a row at a time, the list was moved whole at each
      // doubling and once more to give back what it did not fill. A count only: rows written
      // meanwhile still read.
      VEK_TRY(auto count, conn->query_row("SELECT count(*) FROM transactions"));
      const int64_t* n = count ? count->at(0).integer() : nullptr;
      if (n && *n > 0) {
        const auto expected = static_cast<size_t>(*n);
        ledger->reserve(expected);
        rows->keys.reserve(expected);
        from.reserve(expected);
      }
    }
    VEK_TRY(sql::Statement * st, conn->cached(kRows));
    VEK_TRY(st->visit({}, [&](const sql::RowView& row) {
      // Each column asked of SQLite once, for the key and the decoding both.
      std::array<sql::RowView::Cell, kColumns> cells;
      row.cells(cells);
      const std::pair<int64_t, uint64_t> key{row.integer(kColumns), row_hash(row, cells)};
      const size_t place = rows->keys.size();
      rows->keys.push_back(key);
      if (same && place < before->keys.size() && before->keys[place] == key) return true;
      if (same) {
        same = false;
        ledger->reserve(before->ledger->size() + 16);
        ledger->assign(before->ledger->begin(), before->ledger->begin() + static_cast<std::ptrdiff_t>(place));
        from.resize(place);
        for (size_t i = 0; i < place; ++i) from[i] = static_cast<uint32_t>(i);
      }
      if (before) {
        if (was_at.empty() && !before->keys.empty()) {
          was_at.reserve(before->keys.size());
          for (size_t i = 0; i < before->keys.size(); ++i) was_at.emplace(before->keys[i].first, i);
        }
        auto was = was_at.find(key.first);
        if (was != was_at.end() && before->keys[was->second].second == key.second) {
          ledger->push_back((*before->ledger)[was->second]);
          from.push_back(static_cast<uint32_t>(was->second));
          return true;
        }
      }
      auto t = transaction_from_view(row, cells);
      if (!t) {
        failed = std::move(t).error();
        return false;
      }
      ledger->push_back(std::move(*t));
      from.push_back(LedgerOrigin::kNew);
      return true;
    }));
  }
  if (failed) return Err(std::move(*failed));
  // Nothing of the ledger changed: the list already handed out stays the one.
  if (same && rows->keys.size() == before->keys.size()) {
    rows->ledger = before->ledger;
    rows->origin = before->origin;
  } else {
    auto origin = std::make_shared<LedgerOrigin>();
    if (same) {  // rows went from the end only
      rows->ledger = std::make_shared<const Ledger>(
          before->ledger->begin(), before->ledger->begin() + static_cast<std::ptrdiff_t>(rows->keys.size()));
      from.resize(rows->keys.size());
      for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint32_t>(i);
    } else {
      // Grown a row at a time, the list held room for up to twice its rows, kept for as long
      // as the ledger stays (at the largest portfolio about 6 MB).
      ledger->shrink_to_fit();
      rows->ledger = std::move(ledger);
    }
    origin->ledger = rows->ledger.get();
    origin->previous = before ? before->ledger.get() : nullptr;
    from.shrink_to_fit();
    origin->from = std::move(from);
    rows->origin = std::move(origin);
  }
  rows->keys.shrink_to_fit();
  const uint64_t read = rows->keys.size();
  return keep_rows(std::move(rows), read);
}

std::optional<RepoResult<std::shared_ptr<ReadCache::LedgerRows>>> ReadCache::merged_ledger(
    const SqliteRepository& repo, const LedgerRows& before, int64_t since) {
  using namespace read_cache_detail;
  // The rows named since, as stored now (no id: gone), in the ledger's order; a name may
  // come twice around the count the list was read at, which reads it again, no more.
  constexpr size_t kColumns = 14;
  static const std::string kChanged =
      "SELECT t.id, t.account_id, t.security_id, t.kind, t.quantity, t.price, t.amount, t.trade_date, "
      "t.settle_date, t.source, t.fees, t.subtype, t.iso_currency_code, t.memo, t.rowid, c.id "
      "FROM ledger_row_changes AS c LEFT JOIN transactions AS t ON t.id = c.id WHERE c.count >= ? "
      "ORDER BY t.trade_date DESC, t.id DESC";
  // Past this many, reading every row costs less than the merge.
  const size_t most = std::max<size_t>(64, before.keys.size() / 8);
  struct Changed {
    core::Transaction t;
    std::pair<int64_t, uint64_t> key;
  };
  std::vector<Changed> changed;
  std::unordered_set<std::string> named;
  bool can_tell = true;
  std::optional<stored::Error> failed;
  {
    auto conn = repo.connection();
    if (!conn) return std::nullopt;
    auto st = (*conn)->cached(kChanged);
    if (!st) return std::nullopt;  // a file without the log
    auto visited = (*st)->visit({since}, [&](const sql::RowView& row) {
      named.emplace(row.text(kColumns + 1));
      if (named.size() > most) {
        can_tell = false;
        return false;
      }
      if (row.is_null(0)) return true;
      auto t = transaction_from_view(row);
      if (!t) {
        failed = std::move(t).error();
        return false;
      }
      // Placed by its decoded day: only where that sorts as the stored text does.
      if (core::format_date(t->trade_date) != row.text(7)) {
        can_tell = false;
        return false;
      }
      std::array<sql::RowView::Cell, kColumns> cells;
      row.cells(cells);
      changed.push_back({std::move(*t), {row.integer(kColumns), row_hash(row, cells)}});
      return true;
    });
    if (!visited) return std::nullopt;
  }
  if (failed) return RepoResult<std::shared_ptr<LedgerRows>>(Err(std::move(*failed)));
  if (!can_tell) return std::nullopt;
  // Newest first: the later day, then the larger id.
  auto newer = [](const core::Transaction& a, const core::Transaction& b) {
    if (a.trade_date != b.trade_date) return a.trade_date > b.trade_date;
    return a.id.str() > b.id.str();
  };
  for (size_t i = 1; i < changed.size(); ++i)
    if (!newer(changed[i - 1].t, changed[i].t)) return std::nullopt;
  const Ledger& was = *before.ledger;
  auto rows = std::make_shared<LedgerRows>();
  auto ledger = std::make_shared<Ledger>();
  auto origin = std::make_shared<LedgerOrigin>();
  const size_t size = was.size() + changed.size();
  ledger->reserve(size);
  rows->keys.reserve(size);
  origin->from.reserve(size);
  size_t next = 0;
  auto take_changed_before = [&](const core::Transaction* kept) {
    for (; next < changed.size() && (!kept || newer(changed[next].t, *kept)); ++next) {
      ledger->push_back(std::move(changed[next].t));
      rows->keys.push_back(changed[next].key);
      origin->from.push_back(LedgerOrigin::kNew);
    }
  };
  for (size_t i = 0; i < was.size(); ++i) {
    if (named.contains(was[i].id.str())) continue;
    // The kept rows must be in the order the merge assumes, or it cannot place new ones.
    if (!ledger->empty() && origin->from.back() != LedgerOrigin::kNew &&
        !newer(was[origin->from.back()], was[i]))
      return std::nullopt;
    take_changed_before(&was[i]);
    ledger->push_back(was[i]);
    rows->keys.push_back(before.keys[i]);
    origin->from.push_back(static_cast<uint32_t>(i));
  }
  take_changed_before(nullptr);
  ledger->shrink_to_fit();
  rows->keys.shrink_to_fit();
  origin->from.shrink_to_fit();
  origin->ledger = ledger.get();
  origin->previous = before.ledger.get();
  rows->ledger = std::move(ledger);
  rows->origin = std::move(origin);
  return RepoResult<std::shared_ptr<LedgerRows>>(std::move(rows));
}

RepoResult<std::shared_ptr<const core::valuation::SeriesMap>> ReadCache::price_series(
    const SqliteRepository& repo, std::span<const core::SecurityId> ids, uint32_t limit,
    const std::function<bool()>& stop) {
  using namespace read_cache_detail;
  std::vector<std::string> wanted;
  wanted.reserve(ids.size());
  for (const auto& id : ids) wanted.push_back(id.str());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // Read before the bars: a store that commits meanwhile makes the next call read again.
  const uint64_t generation = price_generation();
  auto same_list = [&](const std::shared_ptr<const Series>& s) {
    return s->limit == limit && s->ids == wanted;
  };
  // The slot of this list, moved to the front; null when none is kept.
  auto find = [&]() -> std::shared_ptr<const Series> {
    auto it = std::find_if(series_.begin(), series_.end(), same_list);
    if (it == series_.end()) return nullptr;
    std::rotate(series_.begin(), it, it + 1);
    return series_.front();
  };
  // One read under way per list: another list's read goes on beside it.
  std::string key(kSeriesKey);
  key += std::to_string(limit);
  for (const auto& id : wanted) (key += '\x02') += id;
  std::shared_ptr<const Series> before;
  Claim claim;
  {
    std::unique_lock lock(mu_);
    if (auto kept = find(); kept && kept->generation == generation) return kept->map;
    claim = claim_locked(lock, key);
    before = find();
  }
  if (before && before->generation == generation) return before->map;

  // Only the same securities as before are read in part, as the stores named them; a
  // new list is read whole.
  std::optional<std::map<std::string, core::Instant>> changed;
  if (before) changed = prices_changed_since(before->generation);
  auto map = std::make_shared<core::valuation::SeriesMap>();
  if (!changed) {
    std::vector<core::SecurityId> all(wanted.begin(), wanted.end());
    VEK_TRY(*map, load_price_series(repo, all, limit, stop));
  } else {
    std::vector<core::SecurityId> whole;
    for (const auto& id : wanted) {
      const core::SecurityId key(id);
      const auto written = changed->find(id);
      const auto kept = before->map->find(key);
      if (written == changed->end()) {
        if (kept != before->map->end()) map->emplace(key, kept->second);
        continue;
      }
      // The bars from the earliest written time on, read again, after the kept ones before
      // it: the newest `limit` of them, unless fewer than a full list remain where the
      // cache held a full one, which older bars it never read may complete.
      const core::Instant from = written->second;
      if (stop && stop()) return Err(read_stopped());
      if (kept != before->map->end() && from != core::Instant::min()) {
        VEK_TRY(auto tail, load_price_series_from(repo, key, from, limit));
        const auto& old = kept->second;
        const size_t keep =
            static_cast<size_t>(std::lower_bound(old.ts.begin(), old.ts.end(), from) - old.ts.begin());
        const size_t total = keep + tail.size();
        if (total >= limit || old.size() < limit) {
          const size_t skip = total > limit ? total - limit : 0;
          core::valuation::PriceSeries merged;
          merged.reserve(std::min<size_t>(total, limit));
          for (size_t i = skip; i < keep; ++i) merged.push_back(old.ts[i], old.price[i], old.close_at(i));
          for (size_t i = skip > keep ? skip - keep : 0; i < tail.size(); ++i)
            merged.push_back(tail.ts[i], tail.price[i], tail.close_at(i));
          if (!merged.empty()) map->emplace(key, std::move(merged));
          continue;
        }
      }
      whole.push_back(key);
    }
    VEK_TRY(auto read, load_price_series(repo, whole, limit, stop));
    for (auto& [key, series] : read) map->insert_or_assign(key, std::move(series));
  }
  auto next = std::make_shared<Series>(Series{generation, limit, std::move(wanted), std::move(map)});
  std::lock_guard lock(mu_);
  ++reads_.series;
  std::erase_if(series_, [&](const auto& s) { return s->limit == next->limit && s->ids == next->ids; });
  series_.insert(series_.begin(), next);
  if (series_.size() > kSeriesSlots) series_.resize(kSeriesSlots);
  return next->map;
}

uint64_t ReadCache::price_generation() const {
  std::lock_guard lock(prices_mu_);
  return price_generation_;
}

void ReadCache::prices_changed(std::span<const core::SecurityId> securities) {
  std::map<std::string, core::Instant> from;
  for (const auto& s : securities) from.emplace(s.str(), core::Instant::min());
  prices_changed(from);
}

void ReadCache::prices_changed(const std::map<std::string, core::Instant>& from) {
  std::lock_guard lock(prices_mu_);
  price_log_.emplace_back(++price_generation_, from);
  if (price_log_.size() > read_cache_detail::kPriceLog) price_log_.erase(price_log_.begin());
}

void ReadCache::all_prices_changed() {
  std::lock_guard lock(prices_mu_);
  price_log_.emplace_back(++price_generation_, std::nullopt);
  if (price_log_.size() > read_cache_detail::kPriceLog) price_log_.erase(price_log_.begin());
}

std::optional<std::map<std::string, core::Instant>> ReadCache::prices_changed_since(
    uint64_t generation) const {
  std::lock_guard lock(prices_mu_);
  std::map<std::string, core::Instant> out;
  if (generation == price_generation_) return out;
  // The log must reach back to the generation right after the one asked about.
  if (price_log_.empty() || price_log_.front().first > generation + 1 || generation > price_generation_)
    return std::nullopt;
  for (const auto& [at, written] : price_log_) {
    if (at <= generation) continue;
    if (!written) return std::nullopt;
    for (const auto& [id, from] : *written) {
      auto [it, fresh] = out.emplace(id, from);
      if (!fresh) it->second = std::min(it->second, from);
    }
  }
  return out;
}

}  // namespace vek::data::repo
