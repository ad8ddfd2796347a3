#pragma once
// The seeded portfolio the performance benchmarks compute over: the real return series of
// every account and of the whole, as the snapshot holds them, the history cache the window
// fills from them, a benchmark over the same days, the transactions as display rows and
// each account's first activity. Built once per size.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/series.h"
#include "bench/support/portfolio.h"
#include "core/theme/theme.h"
#include "core/valuation.h"
#include "data/history/return_series.h"

namespace vek::app::bench {

namespace performance = vek::app::performance;
namespace state = vek::app::state;
namespace core = vek::core;

struct Bed {
  state::PortfolioSnapshot snapshot;
  performance::CacheHandle history;
  performance::FirstActivityDates first;
  std::vector<std::string> account_ids;
  // Money from and to elsewhere besides deposits, as the window's snapshot says; kept out of
  // `snapshot` so the benchmarks' work stays as it was measured.
  core::ledger_cash::OutsideMoney outside_money;
  core::theme::Theme theme = core::theme::built_in_default();
  core::Instant now{};
};

inline Bed make_bed(vek::bench::Size size) {
  {
    Bed out;
    const vek::bench::Portfolio p = vek::bench::generate(size);
    const auto securities = p.security_map();
    const auto fx = p.fx_rates();
    const auto bars = vek::core::valuation::series_map(p.bars);
    auto series = data::history::return_series(
        {p.accounts, p.holdings, p.transactions, securities, bars, fx, core::Currency::USD, {}, p.last_day});
    if (!series) return out;
    out.snapshot.series = std::move(series->series);
    out.snapshot.series_accounts = std::move(series->pairs);
    out.outside_money = series->outside;
    out.snapshot.benchmark_symbol = "SPY";
    for (const state::DatedPoint& pt : out.snapshot.series["__investment__"])
      out.snapshot.benchmark_series.push_back({pt.time, 400 * pt.value * (1 + 0.01 * double(pt.time % 7))});
    std::vector<state::TransactionRow> transaction_rows;
    for (const core::Transaction& t : p.transactions) {
      state::TransactionRow row;
      row.account_id = t.account_id.str();
      row.kind = t.kind;
      row.trade_date = t.trade_date;
      row.amount = t.amount.amount;
      row.amount_in_base = t.amount.amount;
      transaction_rows.push_back(std::move(row));
    }
    out.snapshot.transaction_rows = std::move(transaction_rows);
    std::map<state::SeriesKey, state::CachedSeries> cache;
    for (const auto& [name, points] : out.snapshot.series)
      if (auto key = window::snapshot_series_key(name)) cache[*key].points = points;
    cache[window::benchmark_series_key("SPY")].points = out.snapshot.benchmark_series;
    out.history.cache = state::series_cache_of(std::move(cache));
    out.first = performance::first_activity_dates(out.snapshot.transaction_rows,
                                                  state::outside_money_of(out.snapshot));
    for (const auto& [id, name] : out.snapshot.series_accounts) out.account_ids.push_back(id);
    out.now = core::Instant(std::chrono::sys_days(p.last_day).time_since_epoch());
    return out;
  }
}

inline Bed& bed(vek::bench::Size size = vek::bench::Size::L) {
  static std::map<vek::bench::Size, Bed> beds;
  auto it = beds.find(size);
  if (it == beds.end()) it = beds.emplace(size, make_bed(size)).first;
  return it->second;
}

}  // namespace vek::app::bench
