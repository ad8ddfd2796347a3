#include "agent/tools/warm_up.h"

#include <chrono>
#include <string>
#include <thread>

#include "agent/capabilities.h"
#include "agent/readonly/fx.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/tools/holdings.h"
#include "agent/tools/reconstruction.h"
#include "core/checked_math.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/config/config_store.h"
#include "data/repo/prices.h"
#include "log/log.h"

namespace vek::agent::tools {

namespace {
namespace warm_up_detail {

constexpr std::string_view kLogTarget = "vek_agent::tools";

template <class T>
bool read(const AgentResult<T>& result, std::string_view what) {
  if (result) return true;
  log::warn(kLogTarget, "agent: warm-up read of " + std::string(what) + " failed: " + result.error().message);
  return false;
}

}  // namespace warm_up_detail
}  // namespace

bool warm_portfolio_reads(const PortfolioSource& source, std::string_view benchmark_symbol,
                          const CancelToken& cancel) {
  using namespace warm_up_detail;
  const auto& pool = source.pool;
  const vek::core::Date today = vek::data::local_calendar_date(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(source.now()));
  // A history to build takes every bar, the longest read and one that needs neither the
  // ledger nor the rates: begun before any other read, beside the ledger's walks below, so
  // that a first call's history finds them read or under way. Kept, it reads none, and the
  // calls meanwhile have both cores; whether it is kept is asked on the read's own thread.
  // A failure is the history's own.
  const vek::core::Currency base = readonly::base_currency(source.config_folder);
  // A cancel ends it between securities, so the join at the end waits for one, not for all.
  std::jthread bars_read([&pool, &cancel, base, today] {
    try {
      if (const auto kept = performance_history_kept(pool, base, today); !kept || *kept || cancel.cancelled())
        return;
      (void)warm_history_bars(pool, today, [&cancel] { return cancel.cancelled(); });
    } catch (const vek::core::checked::Overflow&) {}
  });
  const auto fx = readonly::load_fx(pool, source.config_folder);
  if (!read(fx, "the exchange rates") || cancel.cancelled()) return false;
  try {
    // The cost basis first: it needs the ledger alone, the value history every bar too, and
    // a first performance call's valuation series reads it beside that history.
    if (!read(kept_lots(pool, fx->base, source.keep), "the cost basis") || cancel.cancelled()) return false;
    // The accounts' cash next: on a first start the walk takes the ledger the lots read.
    if (!read(kept_accounts_with_cash(pool, source.keep), "the accounts' cash") || cancel.cancelled())
      return false;
    if (!read(readonly::list_live_quotes(pool), "the quotes") || cancel.cancelled()) return false;
    // The whole list with every lot, which each page of an argument-less call pages from.
    ListHoldingsParams every_lot;
    every_lot.include_lots = true;
    if (!read(list_holdings_body(source, every_lot), "the holdings with their lots") || cancel.cancelled())
      return false;
    const auto bars = history_bars(pool, today);
    if (!read(bars, "the history's first day") || cancel.cancelled()) return false;
    const auto benchmark = vek::data::repo::benchmark_series_id(benchmark_symbol);
    if (!read(readonly::kept_price_bars(pool, benchmark.str(), *bars), "the benchmark's bars") ||
        cancel.cancelled())
      return false;
    // The portfolio's part first, which a first call for the portfolio waits for; then the
    // whole, every account's series with the total walked again, for the accounts' calls
    // and a later start.
    if (!read(kept_portfolio_history(pool, fx->base, today), "the portfolio's value history") ||
        cancel.cancelled())
      return false;
    if (!read(kept_performance_history(pool, fx->base, today, source.keep), "the value history") ||
        cancel.cancelled())
      return false;
    // Taken as kept, the history read none of these; a security's call needs them.
    return read(warm_history_inputs(pool, today), "the ledger and the bars");
  } catch (const vek::core::checked::Overflow&) {
    // The calls answer it as their own failure.
    log::warn(kLogTarget, "agent: warm-up stopped at a value beyond the decimal range");
    return false;
  }
}

void warm_read_cache(const AgentContext& context, const CancelToken& cancel) {
  using namespace warm_up_detail;
  if (!context.read_only) return;
  auto on = [&](Capability c) { return !context.settings || context.settings->current().has(c); };
  const auto started = std::chrono::steady_clock::now();
  if (on(Capability::ReadPortfolio)) {
    const PortfolioSource source{context.read_only, vek::data::config::config_folder(),
                                 [] { return vek::core::now_utc(); }, context.keep};
    if (!warm_portfolio_reads(source, context.benchmark_symbol, cancel)) return;
  }
  if (on(Capability::Notes) && !cancel.cancelled())
    if (!read(readonly::list_notes(context.read_only), "the notes")) return;
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  log::info(kLogTarget, "agent: read cache warmed in " + std::to_string(took.count()) + " ms");
}

}  // namespace vek::agent::tools
