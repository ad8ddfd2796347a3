#pragma once
// The seeded portfolio as the performance widgets read it: the window's transaction and
// holding rows, the price-history cache of every security's closes, and the generator's
// last day (the widgets' "now"). For the widget benchmarks and the gallery's pictures.

#include <map>
#include <memory>
#include <vector>

#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/series_cache.h"
#include "bench/support/portfolio.h"

namespace vek::app::bench {

struct WidgetRows {
  std::vector<state::TransactionRow> transactions;
  state::HoldingRows holdings;
  state::SeriesCache cache;
  core::Instant now{};
};

inline WidgetRows widget_rows(const vek::bench::Portfolio& p) {
  WidgetRows out;
  window::AccountsById accounts;
  for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
  window::SecuritiesById securities;
  for (const auto& s : p.securities) securities[s.id.str()] = &s;
  services::snapshot::QuotesById quotes;
  for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
  const core::FxRates fx = p.fx_rates();
  out.transactions.reserve(p.transactions.size());
  for (const auto& t : p.transactions)
    out.transactions.push_back(
        window::build_transaction_row(t, accounts, securities, fx, core::Currency::USD));
  services::snapshot::Valuation v =
      services::snapshot::value_portfolio(accounts, p.holdings, securities, quotes, fx, core::Currency::USD);
  out.holdings = window::holding_rows(v.positions);
  std::map<state::SeriesKey, state::CachedSeries> cache;
  for (const auto& [id, bars] : p.bars) {
    state::DatedSeries points;
    points.reserve(bars.size());
    for (const auto& b : bars)
      points.push_back({std::chrono::duration_cast<std::chrono::seconds>(b.ts.time_since_epoch()).count(),
                        b.close.to_double()});
    cache[state::SeriesKey{state::SeriesKind::Security, id.str()}].points = points;
  }
  out.cache = state::series_cache_of(std::move(cache));
  out.now = core::Instant(std::chrono::sys_days(p.last_day)) + std::chrono::hours(21);
  return out;
}

}  // namespace vek::app::bench
