/*
 * Keeps a benchmark's daily bars in the store and hands back the stored history. The fetch writes
 * the security row, reads which bars are present, asks the market for the missing stretch, and
 * reloads from the store. The loop's entry point wraps this with a cooldown stamp and the last
 * ticker seen, both held in the loop state.
 */
#include "app/logic/services/background/benchmark.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "app/logic/services/background/log_target.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::background {

namespace {
constexpr std::chrono::hours kFresh{12};

core::Security benchmark_row(const core::SecurityId& id, std::string_view ticker) {
  core::Security s;
  s.id = id;
  s.ticker = std::string(ticker);
  s.name = std::string(ticker);
  s.security_type = core::SecurityType::Etf;
  s.currency = core::Currency::USD;
  s.source = "yahoo";
  s.kind = core::SecurityKind::Held;
  return s;
}
}  // namespace

BenchmarkHistory fetch_benchmark_bars(data::SqliteRepository& repo, MarketData& market,
                                      const data::Clock& clock, std::string_view ticker, uint32_t years) {
  const core::SecurityId id = data::repo::benchmark_series_id(ticker);
  if (auto upserted = data::repo::upsert_security(repo, benchmark_row(id, ticker)); !upserted) {
    log::warn(kLogTarget, "failed to upsert benchmark security row", {{"error", upserted.error().fmt()}});
    return {};
  }
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
  // Counting 366 days a year allows for leap days, and 5 more add a margin: 5 years reach back
  // 1835 days.
  const core::Instant start = now - std::chrono::days(int64_t{years} * 366 + 5);

  // Failed reads count as no history: the fetch then covers the whole window.
  std::optional<core::Instant> earliest;
  if (auto e = data::repo::earliest_bar_ts(repo, id)) earliest = *e;
  std::optional<core::Instant> newest;
  if (auto recent = data::repo::load_recent_prices(repo, id, 1); recent && !recent->empty())
    newest = recent->front().ts;
  // Covered means the oldest stored bar reaches the window's start; fresh means the newest is
  // under 12 hours old. Skipping the fetch takes both.
  const bool covered = earliest && *earliest <= start;
  const bool fresh = newest && now - *newest < kFresh;

  BenchmarkHistory out;
  if (!(fresh && covered)) {
    // With the start covered, the request resumes at the newest bar. Otherwise it spans the whole
    // window, even if recent bars exist, because the gap lies at the old end.
    const core::Instant from = covered && newest ? *newest : start;
    auto fetched = market.fetch_bars(ticker, "1d", unix_seconds(from), unix_seconds(now));
    if (!fetched) {
      log::warn(kLogTarget, "failed to fetch " + std::string(ticker) + " benchmark bars",
                {{"error", fetched.error().fmt()}});
    } else if (!fetched->empty()) {
      // The bars must carry the benchmark's own id before the store, since the reload below reads
      // by that id.
      for (core::PriceBar& b : *fetched) b.security_id = id;
      // A failed store is not reported: the caller sees a count of 0.
      if (auto stored = data::repo::store_bars(repo, *fetched)) out.stored = *stored;
    }
  }
  // The reload runs even after a failed fetch, so older stored bars still reach the caller. Rows
  // arrive newest first and are reversed.
  if (auto history = data::repo::load_recent_prices(repo, id, kBenchmarkBarLimit)) {
    out.bars = std::move(*history);
    std::reverse(out.bars.begin(), out.bars.end());
  }
  return out;
}

void refresh_benchmark(LoopState& loop, Cycle& cycle) {
  std::string ticker;
  {
    std::lock_guard lock(loop.benchmark_ticker->mu);
    ticker = loop.benchmark_ticker->value;
  }
  // A new benchmark is fetched at once, whenever the old one was.
  if (ticker != loop.last_benchmark_ticker) {
    // Zero stands for "not fetched yet": the cooldown test below applies from a stamp of 1
    // upwards.
    loop.last_benchmark_fetch.store(0);
    loop.last_benchmark_ticker = ticker;
  }
  const int64_t now = unix_seconds(wall_now(loop));
  const auto stamp = static_cast<int64_t>(loop.last_benchmark_fetch.load());
  // With a stamp of 10000, a cycle at 13599 returns here and one at 13600 fetches. A requested
  // price refresh passes regardless.
  if (!cycle.prices_requested && stamp >= 1 && now - stamp < kBenchmarkCooldown.count()) return;

  const BenchmarkHistory history =
      fetch_benchmark_bars(*loop.repo, *loop.market, *loop.clock, ticker, kBenchmarkYears);
  // The stamp is set whatever the fetch gave, so a failure also waits out the cooldown. Clamping
  // at 0 keeps a negative time from wrapping to a huge unsigned value.
  loop.last_benchmark_fetch.store(static_cast<uint64_t>(std::max<int64_t>(now, 0)));
  if (history.stored == 0) return;
  log::info(kLogTarget, "refreshed " + ticker + " benchmark price bars",
            {{"bars", std::to_string(history.stored)}});
  push_fetch(loop, "Fetched " + std::to_string(history.stored) + " " + ticker + " benchmark bars");
}

}  // namespace vek::app::background
