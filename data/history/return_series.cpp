#include "data/history/return_series.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "core/account_labels.h"
#include "core/processors.h"
#include "core/siphash.h"
#include "data/history/cash_history.h"
#include "data/history/value_series_since.h"
#include "data/repo/prices.h"
#include "data/repo/read_cache.h"

namespace vek::data::history {

// What it walked, so that a build over other lists never takes it.
struct TotalWalk {
  // The rows by address: held here when they are a list of the build's own, so that no other
  // list takes their place.
  std::shared_ptr<const data::repo::Ledger> own_rows;
  const core::Transaction* rows = nullptr;
  size_t row_count = 0;
  const core::valuation::SeriesMap* bars = nullptr;
  core::valuation::SecurityMap securities;
  core::FxRates fx;
  core::Currency base = core::Currency::USD;
  std::vector<core::Holding> holdings;
  std::shared_ptr<const core::valuation::DateAxis> axis;
  FoundSeries found;
};

namespace {

int64_t unix_seconds(core::Instant t) {
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

core::DatedSeries dated(const std::vector<SeriesPoint>& points) {
  core::DatedSeries out;
  out.reserve(points.size());
  for (const SeriesPoint& p : points) out.push_back({static_cast<int64_t>(std::llround(p.x)), p.y});
  return out;
}

void feed_text(core::SipHash13& h, std::string_view text) {
  h.feed(text);
  h.feed_byte(0xFF);
}

void feed_points(core::SipHash13& h, const core::DatedSeries& points) {
  h.feed_u64(points.size());
  for (const auto& p : points) {
    h.feed_u64(static_cast<uint64_t>(p.time));
    h.feed_u64(std::bit_cast<uint64_t>(p.value));
  }
}

std::string account_sort_name(const core::Account& a) {
  return a.nickname ? *a.nickname : core::account_kind_label(a.account_type);
}

using RowsByAccount = std::map<std::string, std::vector<const core::Transaction*>>;

// The rows of each account, in ledger order.
RowsByAccount by_account(std::span<const core::Transaction> ledger) {
  RowsByAccount out;
  for (const auto& t : ledger) out[t.account_id.str()].push_back(&t);
  return out;
}

// `a` of the ledger given, `b` of the last call's.
bool same_ledger_rows(const std::vector<const core::Transaction*>* a,
                      const std::vector<const core::Transaction*>* b,
                      const data::repo::LedgerOrigin* origin) {
  if (!a || !b) return !a && !b;
  if (a->size() != b->size()) return false;
  for (size_t i = 0; i < a->size(); ++i)
    if (origin ? !origin->same((*a)[i], (*b)[i]) : (*a)[i] != (*b)[i] && !(*(*a)[i] == *(*b)[i]))
      return false;
  return true;
}

// The series of the last call with the shared lists, and what they were computed from.
struct Kept {
  std::shared_ptr<const data::repo::Ledger> ledger;
  BarsHandle bars;
  core::valuation::SecurityMap securities;
  core::FxRates fx;
  core::Currency base = core::Currency::USD;
  std::shared_ptr<const core::valuation::DateAxis> axis;  // of `bars`, when one was found
  std::vector<core::Holding> total_holdings;
  std::optional<TwrSeries> total;
  std::vector<core::Holding> total_walked;  // with the past positions
  std::vector<core::ValuePoint> total_history;
  std::shared_ptr<const RowsByAccount> rows;  // of `ledger`
  struct Account {
    core::Account account;
    std::vector<core::Holding> holdings;
    std::optional<AccountTwrSeries> series;
    std::vector<SeriesPoint> with_cash;  // the value series with the account's cash
    std::vector<core::Holding> walked;
    std::vector<core::ValuePoint> history;
    std::shared_ptr<const AccountCash> cash;  // none: its cash comes from elsewhere
    // Its cash in each currency on the days of `total_days`, as the whole adds it.
    std::shared_ptr<const std::vector<std::vector<double>>> cash_in_total;
  };
  std::map<std::string, Account> accounts;
  CashDays total_days;
  // The whole portfolio's value with the cash of the accounts the ledger follows, and whose
  // cash came from elsewhere.
  std::optional<std::vector<SeriesPoint>> total_with_cash;
  core::ledger_cash::OutsideMoney outside;
};

std::mutex kept_series_mu;
// Never destroyed: a worker may still be building when the process exits.
std::shared_ptr<const Kept>& kept_series() {
  static auto* kept = new std::shared_ptr<const Kept>();
  return *kept;
}

std::vector<core::Holding> holdings_of(std::span<const core::Holding> holdings, const core::AccountId& id) {
  std::vector<core::Holding> out;
  for (const auto& h : holdings)
    if (h.account_id == id) out.push_back(h);
  return out;
}

// The day of the newest bar of any security: the history's last day.
std::optional<core::Date> last_bar_day(const core::valuation::SeriesMap& bars) {
  std::optional<core::Date> last;
  for (const auto& [id, series] : bars)
    if (!series.empty())
      if (const core::Date day = core::utc_date(series.ts.back()); !last || day > *last) last = day;
  return last;
}

// The rows with the shares that arrived with no buy behind them (core::ledger_cash::Arrival)
// as rows of their own, and those dated after the last day with bars (an import past the last
// price day) moved onto that day, so the history's last point holds them at the last prices,
// as the totals do; none while no row is either. Kept for the same ledger, arrivals and day,
// so the series of an unchanged ledger are taken over as before.
std::shared_ptr<const data::repo::Ledger> rows_through(
    std::span<const core::Transaction> rows, const std::shared_ptr<const data::repo::Ledger>& ledger,
    std::span<const core::Transaction> arrivals, std::optional<core::Date> last) {
  auto after_last = [&](const auto& t) { return t.trade_date > *last; };
  const bool late = last && (std::any_of(rows.begin(), rows.end(), after_last) ||
                             std::any_of(arrivals.begin(), arrivals.end(), after_last));
  // Never destroyed: a worker may still be building when the process exits.
  struct LateRows {
    std::mutex mu;
    std::weak_ptr<const data::repo::Ledger> from;
    std::optional<core::Date> day;
    std::vector<core::Transaction> arrivals;
    std::shared_ptr<const data::repo::Ledger> ledger;
  };
  static auto* kept = new LateRows();
  std::lock_guard lock(kept->mu);
  if (!late && arrivals.empty()) {
    kept->ledger.reset();
    return nullptr;
  }
  const std::optional<core::Date> day = late ? last : std::nullopt;
  if (ledger && kept->ledger && kept->day == day && kept->from.lock() == ledger &&
      std::equal(arrivals.begin(), arrivals.end(), kept->arrivals.begin(), kept->arrivals.end()))
    return kept->ledger;
  auto moved = std::make_shared<data::repo::Ledger>(rows.begin(), rows.end());
  moved->insert(moved->end(), arrivals.begin(), arrivals.end());
  if (day)
    for (core::Transaction& t : *moved) t.trade_date = std::min(t.trade_date, *day);
  if (ledger) {
    kept->from = ledger;
    kept->day = day;
    kept->arrivals.assign(arrivals.begin(), arrivals.end());
    kept->ledger = moved;
  }
  return moved;
}

// `moved` holds the rows `in` lists when they are rows_through's.
Result<ReturnSeries, SnapshotBuildError> series_of(const ReturnSeriesInputs& in,
                                                   std::shared_ptr<const data::repo::Ledger> moved);

}  // namespace

BarsHandle SparklineCache::find(uint64_t generation, uint64_t fingerprint) const {
  std::lock_guard lock(mu_);
  if (entry_ && entry_->generation == generation && entry_->fingerprint == fingerprint) return entry_->bars;
  return nullptr;
}

void SparklineCache::store(uint64_t generation, uint64_t fingerprint, BarsHandle bars) {
  std::lock_guard lock(mu_);
  entry_ = Entry{generation, fingerprint, std::move(bars)};
}

uint64_t ids_fingerprint(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  core::SipHash13 h;
  for (const auto& id : ids) feed_text(h, id);
  return h.finish();
}

uint32_t history_bar_limit(std::optional<core::Date> first, core::Date today) {
  if (!first || !first->ok() || !today.ok() || *first > today) return kBarsPerSecurity;
  const int64_t days = (std::chrono::sys_days(today) - std::chrono::sys_days(*first)).count() + 1 + 7;
  return static_cast<uint32_t>(std::min<int64_t>(days, std::numeric_limits<uint32_t>::max()));
}

BarsHandle load_bars(const data::SqliteRepository& repo, SparklineCache& cache,
                     std::span<const core::Security> securities, uint32_t limit) {
  std::vector<std::string> ids;
  std::vector<core::SecurityId> keys;
  for (const auto& s : securities) {
    ids.push_back(s.id.str());
    keys.push_back(s.id);
  }
  ids.push_back("\xff" + std::to_string(limit));  // a longer history is another read
  const uint64_t fingerprint = ids_fingerprint(ids);
  const uint64_t generation = repo.price_generation();
  if (auto hit = cache.find(generation, fingerprint)) return hit;
  BarsHandle handle = std::make_shared<const core::valuation::SeriesMap>();
  if (!keys.empty())
    if (auto loaded = repo.read_cache().price_series(repo, keys, limit)) handle = std::move(*loaded);
  cache.store(generation, fingerprint, handle);
  return handle;
}

core::SparklineMap sparklines(const core::valuation::SeriesMap& bars) {
  core::SparklineMap out;
  for (const auto& [id, list] : bars) {
    if (list.empty()) continue;
    const size_t n = std::min(list.size(), kSparklinePoints);
    core::DatedSeries points;
    points.reserve(n);
    for (size_t i = list.size() - n; i < list.size(); ++i)
      points.push_back({unix_seconds(list.ts[i]), list.close_at(i).to_double()});
    out.emplace(id.str(), std::move(points));
  }
  return out;
}

core::DatedSeries benchmark_series(std::vector<core::PriceBar> bars) {
  std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  core::DatedSeries out;
  out.reserve(bars.size());
  for (const auto& bar : bars) out.push_back({unix_seconds(bar.ts), bar.price().to_double()});
  return out;
}

uint64_t series_fingerprint(const std::map<std::string, core::DatedSeries>& series,
                            const std::vector<std::pair<std::string, std::string>>& pairs,
                            const core::DatedSeries& benchmark) {
  core::SipHash13 h;
  h.feed_u64(series.size());
  for (const auto& [key, points] : series) {
    feed_text(h, key);
    feed_points(h, points);
  }
  h.feed_u64(pairs.size());
  for (const auto& [id, name] : pairs) {
    feed_text(h, id);
    feed_text(h, name);
  }
  feed_points(h, benchmark);
  return h.finish();
}

Result<ReturnSeries, SnapshotBuildError> return_series(const ReturnSeriesInputs& in) {
  std::optional<core::ledger_cash::LedgerCash> own_cash;
  ReturnSeriesInputs through = in;
  if (!in.outside) {
    own_cash = core::ledger_cash::ledger_cash(in.accounts, in.holdings, in.transactions, in.securities);
    through.accounts = own_cash->accounts;
    through.outside = &own_cash->outside;
  }
  const std::vector<core::Transaction> arrivals = core::ledger_cash::arrival_rows(through.outside->arrivals);
  const std::shared_ptr<const data::repo::Ledger> moved =
      rows_through(in.transactions, in.ledger, arrivals, last_bar_day(in.bars));
  if (!moved) return series_of(through, nullptr);
  through.transactions = *moved;
  if (in.ledger) through.ledger = moved;
  through.origin = nullptr;
  return series_of(through, moved);
}

namespace {

Result<ReturnSeries, SnapshotBuildError> series_of(const ReturnSeriesInputs& in,
                                                   std::shared_ptr<const data::repo::Ledger> moved) {
  std::optional<core::ledger_cash::LedgerCash> own_cash;
  if (!in.outside)
    own_cash = core::ledger_cash::ledger_cash(in.accounts, in.holdings, in.transactions, in.securities);
  const std::span<const core::Account> accounts =
      own_cash ? std::span<const core::Account>(own_cash->accounts) : in.accounts;
  const core::ledger_cash::OutsideMoney& outside = own_cash ? own_cash->outside : *in.outside;
  std::vector<const core::Account*> order;
  std::vector<core::Account> tracked;
  for (const auto& a : accounts) {
    order.push_back(&a);
    if (a.tracking == core::Tracking::Snapshot) tracked.push_back(a);
  }
  std::stable_sort(order.begin(), order.end(), [](const core::Account* a, const core::Account* b) {
    const std::string na = account_sort_name(*a), nb = account_sort_name(*b);
    if (na != nb) return na < nb;
    return a->id.str() < b->id.str();
  });
  std::vector<core::Holding> total_holdings;
  for (const auto& h : in.holdings) {
    const bool of_tracked =
        std::any_of(tracked.begin(), tracked.end(), [&](const auto& a) { return a.id == h.account_id; });
    if (tracked.empty() || !of_tracked) total_holdings.push_back(h);
  }

  // What the last call computed from the same securities and rates: with the same bars
  // the series whose own rows are unchanged are taken over; the others walk again only
  // the days their change can reach.
  std::shared_ptr<const Kept> before;
  const bool keeping = in.ledger && in.bar_handle && in.transactions.data() == in.ledger->data() &&
                       in.transactions.size() == in.ledger->size();
  if (keeping) {
    std::lock_guard lock(kept_series_mu);
    before = kept_series();
  }
  if (before && !(before->base == in.base && before->securities == in.securities && before->fx == in.fx))
    before.reset();
  const bool same_bars = before && before->bars == in.bar_handle;
  const data::repo::LedgerOrigin* origin =
      before && in.origin && in.origin->links(in.ledger.get(), before->ledger.get()) ? in.origin : nullptr;
  // Each account's rows, grouped once a ledger and kept with it.
  static const RowsByAccount no_groups;
  const bool same_ledger = before && before->ledger == in.ledger;
  const std::shared_ptr<const RowsByAccount> grouped =
      same_ledger ? before->rows : std::make_shared<const RowsByAccount>(by_account(in.transactions));
  const RowsByAccount& rows_now = *grouped;
  const RowsByAccount& rows_before = before ? *before->rows : no_groups;
  auto rows_of = [](const auto& rows, const std::string& id) -> const std::vector<const core::Transaction*>* {
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : &it->second;
  };
  auto unchanged = [&](const std::string& id) {
    return same_ledger || same_ledger_rows(rows_of(rows_now, id), rows_of(rows_before, id), origin);
  };

  // The days every series values, found once for the same bars.
  std::shared_ptr<const core::valuation::DateAxis> axis;
  if (same_bars) axis = before->axis;
  auto ensure_axis = [&] {
    if (!axis) axis = std::make_shared<const core::valuation::DateAxis>(core::valuation::date_axis(in.bars));
  };

  std::optional<FoundSeries> total;
  bool total_failed = false;
  bool total_kept = false;
  if (same_bars && before->total_holdings == total_holdings) {
    total_kept = before->ledger == in.ledger;
    if (!total_kept && rows_now.size() == rows_before.size()) {
      total_kept = true;
      for (const auto& [id, rows] : rows_now) total_kept = total_kept && unchanged(id);
    }
  }
  if (total_kept) total = FoundSeries{*before->total, before->total_walked, before->total_history};
  const TotalWalk* given = in.total_walk.get();
  const bool total_given = !total_kept && given && given->rows == in.transactions.data() &&
                           given->row_count == in.transactions.size() && given->bars == &in.bars &&
                           given->base == in.base && given->holdings == total_holdings &&
                           given->securities == in.securities && given->fx == in.fx;
  if (total_given) {
    total = given->found;
    if (!axis) axis = given->axis;
  }
  struct AccountRun {
    std::optional<AccountTwrSeries> result;
    bool failed = false;
    bool kept = false;
    std::vector<core::Holding> holdings;
    std::vector<core::Holding> walked;
    std::vector<core::ValuePoint> history;
  };
  std::vector<AccountRun> runs(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    runs[i].holdings = holdings_of(in.holdings, order[i]->id);
    if (!same_bars) continue;
    auto was = before->accounts.find(order[i]->id.str());
    if (was == before->accounts.end() || !(was->second.account == *order[i]) ||
        was->second.holdings != runs[i].holdings || !unchanged(order[i]->id.str()))
      continue;
    runs[i].result = was->second.series;
    runs[i].walked = was->second.walked;
    runs[i].history = was->second.history;
    runs[i].kept = true;
  }
  const bool walking = !(total_kept || total_given) ||
                       std::any_of(runs.begin(), runs.end(), [](const AccountRun& r) { return !r.kept; });
  if (walking) ensure_axis();
  const core::valuation::DateAxis* shared_axis = axis.get();

  // What the series walked again were found from before: the last call's bars, days,
  // holdings and rows.
  std::vector<const core::Transaction*> ledger_then;
  if (before && !total_kept) {
    ledger_then.reserve(before->ledger->size());
    for (const core::Transaction& t : *before->ledger) ledger_then.push_back(&t);
  }
  const bool from_before = before && before->axis;
  const core::valuation::EarlierHolder total_then[] = {
      {from_before ? std::span<const core::Holding>(before->total_walked) : std::span<const core::Holding>(),
       ledger_then,
       from_before ? std::span<const core::ValuePoint>(before->total_history)
                   : std::span<const core::ValuePoint>()}};
  std::optional<core::valuation::Earlier> total_earlier;
  if (from_before) total_earlier.emplace(core::valuation::Earlier{*before->bars, *before->axis, total_then});

  std::optional<std::thread> total_thread;
  if (!total_kept && !total_given)
    total_thread.emplace([&] {
      try {
        total = total_series_since(total_holdings, in.transactions, in.securities, in.bars, *shared_axis,
                                   in.fx, in.base, total_earlier ? &*total_earlier : nullptr);
      } catch (...) {
        total_failed = true;
      }
    });
  // The accounts not taken over, in a few walks over the days beside the total's: one
  // walk values many accounts for little more than one does, and a few keep the wait short
  // where there are processors for them (each steps through every security's bars).
  constexpr size_t kAccountWalks = 3;
  const size_t account_walks = std::clamp<size_t>(core::available_processors() - 1, 1, kAccountWalks);
  std::vector<std::vector<size_t>> walks(account_walks);
  size_t next_walk = 0;
  for (size_t i = 0; i < order.size(); ++i)
    if (!runs[i].kept) walks[next_walk++ % account_walks].push_back(i);
  static const std::vector<const core::Transaction*> no_rows;
  auto walk = [&](const std::vector<size_t>& group) {
    std::vector<const core::Account*> accounts;
    std::vector<core::valuation::EarlierHolder> then;
    for (size_t i : group) {
      accounts.push_back(order[i]);
      if (!from_before) continue;
      // An account new since then was found from nothing.
      const auto was = before->accounts.find(order[i]->id.str());
      const auto* rows = rows_of(rows_before, order[i]->id.str());
      if (was == before->accounts.end())
        then.push_back({{}, rows ? *rows : no_rows, {}});
      else
        then.push_back({was->second.walked, rows ? *rows : no_rows, was->second.history});
    }
    std::optional<core::valuation::Earlier> earlier;
    if (from_before) earlier.emplace(core::valuation::Earlier{*before->bars, *before->axis, then});
    try {
      auto each = account_series_since(in.holdings, accounts, in.transactions, in.securities, in.bars,
                                       *shared_axis, in.fx, in.base, earlier ? &*earlier : nullptr);
      for (size_t k = 0; k < group.size(); ++k) {
        runs[group[k]].result = std::move(each[k].series);
        runs[group[k]].walked = std::move(each[k].walked);
        runs[group[k]].history = std::move(each[k].history);
      }
    } catch (...) {
      for (size_t i : group) runs[i].failed = true;
    }
  };
  // Each account's cash moves, which need no values, beside the walks. A series whose
  // account, rows, holdings and values are as before, with the same money from elsewhere, has
  // the same cash as before; an account with the same account, rows and holdings the same
  // cash moves.
  const bool same_cash = before && before->outside == outside;
  static const std::vector<const core::Transaction*> none;
  std::vector<std::shared_ptr<const AccountCash>> cash_of(order.size());
  std::vector<const Kept::Account*> cash_was(order.size(), nullptr);
  std::exception_ptr cash_failed;
  std::thread cash_thread([&] {
    try {
      for (size_t i = 0; i < order.size(); ++i) {
        const std::string& id = order[i]->id.str();
        if (same_cash) {
          const auto was = before->accounts.find(id);
          if (was != before->accounts.end() && was->second.account == *order[i] &&
              was->second.holdings == runs[i].holdings && unchanged(id)) {
            cash_of[i] = was->second.cash;
            cash_was[i] = &was->second;
            continue;
          }
        }
        const auto* rows = rows_of(rows_now, id);
        if (auto found =
                account_cash(*order[i], outside, runs[i].holdings, rows ? *rows : none, in.securities))
          cash_of[i] = std::make_shared<const AccountCash>(std::move(*found));
      }
    } catch (...) {
      cash_failed = std::current_exception();
    }
  });
  // For the portfolio alone only which accounts have a series: each walk stops at its
  // newest point, and the series it names stay unvalued.
  auto name_series = [&] {
    std::vector<size_t> left;
    std::vector<const core::Account*> accounts;
    for (size_t i = 0; i < order.size(); ++i)
      if (!runs[i].kept) {
        left.push_back(i);
        accounts.push_back(order[i]);
      }
    if (left.empty()) return;
    try {
      const std::vector<bool> found = account_series_found(
          in.holdings, accounts, in.transactions, in.securities, in.bars, *shared_axis, in.fx, in.base);
      for (size_t k = 0; k < left.size(); ++k)
        if (found[k])
          runs[left[k]].result = AccountTwrSeries{
              order[left[k]]->id.str(), core::account_display_name(*order[left[k]]), {}, {}, {}};
    } catch (...) {
      for (size_t i : left) runs[i].failed = true;
    }
  };
  std::vector<std::thread> threads;
  if (in.portfolio_only) {
    name_series();
  } else {
    for (size_t w = 1; w < walks.size(); ++w)
      if (!walks[w].empty()) threads.emplace_back(walk, std::cref(walks[w]));
    if (!walks[0].empty()) walk(walks[0]);
  }
  for (auto& t : threads) t.join();
  if (total_thread) total_thread->join();
  cash_thread.join();
  if (total_failed) return Err(SnapshotBuildError{"total TWR thread panicked"});
  if (std::any_of(runs.begin(), runs.end(), [](const AccountRun& r) { return r.failed; }))
    return Err(SnapshotBuildError{"account TWR thread panicked"});
  if (cash_failed) std::rethrow_exception(cash_failed);
  // The values carry each account's cash, so the accounts add up to the whole and the whole
  // ends at the portfolio's value as the totals state it.
  ensure_axis();
  const bool all_kept = std::all_of(runs.begin(), runs.end(), [](const AccountRun& r) { return r.kept; });
  const bool total_cash_kept = same_cash && total_kept && all_kept && before->total_with_cash;
  std::vector<std::vector<SeriesPoint>> account_cash(runs.size());
  ReturnSeries out;
  out.outside = outside;
  if (in.portfolio_only)
    out.total_walk = std::make_shared<const TotalWalk>(
        TotalWalk{std::move(moved), in.transactions.data(), in.transactions.size(), &in.bars, in.securities,
                  in.fx, in.base, total_holdings, axis, *total});
  for (size_t i = 0; i < runs.size(); ++i) {
    const AccountRun& run = runs[i];
    // A ledger account that moved cash and never held a position is worth its cash, as the
    // whole counts it, and the cash earns nothing: else a deposit there would read as a loss
    // of the accounts chosen with it.
    const bool cash_alone = !run.result && order[i]->tracking != core::Tracking::Snapshot && cash_of[i] &&
                            cash_of[i]->any && cash_of[i]->first;
    if (cash_alone) {
      const std::string& id = order[i]->id.str();
      if (!in.portfolio_only) {
        if (same_cash && run.kept) {
          account_cash[i] = before->accounts.at(id).with_cash;
        } else {
          const AccountCash* own[] = {cash_of[i].get()};
          account_cash[i] = with_cash({}, own, *axis, in.fx, in.base);
        }
        if (account_cash[i].empty()) continue;
        std::vector<SeriesPoint> flat = account_cash[i];
        for (SeriesPoint& p : flat) p.y = 1.0;
        out.series[id] = dated(flat);
        out.series["__val__" + id] = dated(account_cash[i]);
      }
      out.pairs.emplace_back(id, core::account_display_name(*order[i]));
      continue;
    }
    if (!run.result) continue;
    if (in.portfolio_only) {
      out.pairs.emplace_back(run.result->account_id, run.result->display_name);
      continue;
    }
    out.series[run.result->account_id] = dated(run.result->return_points);
    if (same_cash && run.kept) {
      account_cash[i] = before->accounts.at(order[i]->id.str()).with_cash;
    } else {
      std::vector<const AccountCash*> own;
      if (cash_of[i]) own.push_back(cash_of[i].get());
      account_cash[i] = with_cash(run.result->value_points, own, *axis, in.fx, in.base);
    }
    out.series["__val__" + run.result->account_id] = dated(account_cash[i]);
    // The holdings' value and the step bases, from which accounts chosen together are linked.
    out.series["__held__" + run.result->account_id] = dated(run.result->value_points);
    out.series["__base__" + run.result->account_id] = dated(run.result->base_points);
    out.pairs.emplace_back(run.result->account_id, run.result->display_name);
  }
  // The whole's cash, the accounts' parts added in account id order: on the same days, an
  // account whose cash moves are as before adds what it added then.
  std::vector<std::shared_ptr<const std::vector<std::vector<double>>>> cash_in_total(order.size());
  CashDays total_days;
  std::vector<SeriesPoint> total_cash;
  if (total_cash_kept) {
    total_cash = *before->total_with_cash;
    total_days = before->total_days;
    for (size_t i = 0; i < order.size(); ++i)
      cash_in_total[i] = cash_was[i] ? cash_was[i]->cash_in_total : nullptr;
  } else {
    std::map<std::string, size_t> ledger_by_id;
    std::optional<core::Date> first;
    bool any = false;
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i]->tracking == core::Tracking::Snapshot || !cash_of[i]) continue;
      ledger_by_id.emplace(order[i]->id.str(), i);
      any = any || cash_of[i]->any;
      if (cash_of[i]->first && (!first || *cash_of[i]->first < *first)) first = cash_of[i]->first;
    }
    const std::vector<SeriesPoint>& values = total->series.value_points;
    if (any) total_days = cash_days(values, first, *axis);
    if (total_days.empty()) {
      total_cash = values;
    } else {
      const bool same_days = same_cash && before->total_days == total_days;
      std::vector<const std::vector<double>*> parts;
      for (const auto& [id, i] : ledger_by_id) {
        if (same_days && cash_was[i] && cash_was[i]->cash_in_total)
          cash_in_total[i] = cash_was[i]->cash_in_total;
        else
          cash_in_total[i] = std::make_shared<const std::vector<std::vector<double>>>(
              cash_on_days(*cash_of[i], total_days, in.fx, in.base));
        for (const auto& part : *cash_in_total[i]) parts.push_back(&part);
      }
      total_cash = add_cash(values, total_days, parts);
    }
  }
  // A build of the portfolio's series alone leaves the accounts' found before as they were.
  if (keeping && !in.portfolio_only) {
    auto next = std::make_shared<Kept>();
    next->ledger = in.ledger;
    next->bars = in.bar_handle;
    next->securities = in.securities;
    next->fx = in.fx;
    next->base = in.base;
    next->axis = axis;
    next->total_holdings = total_holdings;
    next->total = total->series;
    next->total_walked = std::move(total->walked);
    next->total_history = std::move(total->history);
    next->total_with_cash = total_cash;
    next->total_days = std::move(total_days);
    next->outside = outside;
    next->rows = grouped;
    for (size_t i = 0; i < order.size(); ++i)
      next->accounts.insert_or_assign(
          order[i]->id.str(),
          Kept::Account{*order[i], std::move(runs[i].holdings), runs[i].result, std::move(account_cash[i]),
                        std::move(runs[i].walked), std::move(runs[i].history), std::move(cash_of[i]),
                        std::move(cash_in_total[i])});
    std::lock_guard lock(kept_series_mu);
    kept_series() = std::move(next);
  }
  Legend shared = out.pairs;
  auto combined = combine_total_series(dated(total_cash), tracked, in.holding_snapshots, in.bars, in.fx,
                                       in.base, in.today, out.series, shared);
  out.series["total"] = std::move(combined.total);
  out.series["__investment__"] = dated(total->series.return_points);
  out.pairs = std::move(shared);
  // The legend and the pickers built from it tell alike accounts apart.
  const std::map<std::string, std::string> names = core::distinct_account_names(order);
  for (auto& [id, name] : out.pairs)
    if (const auto it = names.find(id); it != names.end()) name = it->second;
  return out;
}

}  // namespace

}  // namespace vek::data::history
