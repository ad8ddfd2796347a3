/*
 * Brings stored daily bars up to date, one security at a time, and turns each outcome into the
 * cycle's counts. A shared map of fetch times, guarded by its mutex, spaces the requests out, and
 * the newest stored market bar decides how far back each one reaches. Securities that gained bars
 * are collected during the pass and offered to the charts once it ends. The summary reads the
 * counts afterwards, so it has to run after the refresh of the same cycle.
 */
#include "app/logic/services/background/price_bars.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "app/logic/services/background/log_target.h"
#include "data/repo/prices.h"
#include "log/log.h"

namespace vek::app::background {

namespace {

void mark_fetched(LoopState& loop, const std::string& id, core::Instant now) {
  std::lock_guard lock(loop.last_bars_fetch.mu);
  loop.last_bars_fetch.value.insert_or_assign(id, now);
}

// Fetched within the hour; a stamp in the future does not count.
bool cooling_down(LoopState& loop, const std::string& id, core::Instant now) {
  std::lock_guard lock(loop.last_bars_fetch.mu);
  auto it = loop.last_bars_fetch.value.find(id);
  if (it == loop.last_bars_fetch.value.end()) return false;
  // The cast cuts toward zero: an age of 3599.9 seconds counts as 3599 and still cools down, 3600
  // does not, and a stamp less than a second ahead counts as age 0.
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - it->second);
  return age.count() >= 0 && age < kBarsCooldown;
}

enum class Turn { Skipped, Refreshed, Failed, Nothing };

Turn refresh_one(LoopState& loop, const Cycle& cycle, const std::string& ticker, const std::string& id) {
  const core::Instant now = wall_now(loop);
  // This check comes before the database read, so a cooling security costs only a map lookup. A
  // manual request passes it but still meets the freshness test below.
  if (!cycle.prices_requested && cooling_down(loop, id, now)) return Turn::Skipped;

  // An unreadable history is refetched like a missing one. A statement's bar stands for a
  // day the market has not given yet: the refresh goes on from the market's own.
  std::optional<core::Instant> newest;
  if (auto conn = loop.repo->connection())
    if (auto market = data::repo::newest_market_bar_ts(conn->conn(), core::SecurityId(id))) newest = *market;
  // A manual refresh does not override this: the bars of the last half day are not final.
  if (newest && now - *newest < kBarsFresh) {
    // Stamping a skipped security spares its database read in the unforced cycles of the next
    // hour. A newest bar dated in the future also lands here, as its age is negative.
    mark_fetched(loop, id, now);
    return Turn::Skipped;
  }

  // Without a known market bar the window is the past 365 days; otherwise it begins at that bar
  // itself, so its day is included.
  const core::Instant start = newest ? *newest : now - kFirstBarsWindow;
  auto fetched = loop.market->fetch_bars(ticker, "1d", unix_seconds(start), unix_seconds(now));
  if (!fetched) {
    // The stamp stays, so the next cycle tries again.
    log::warn(kLogTarget, "failed to refresh price bars",
              {{"ticker", ticker}, {"error", fetched.error().fmt()}});
    return Turn::Failed;
  }
  std::vector<core::PriceBar> bars = std::move(*fetched);
  for (core::PriceBar& b : bars) b.security_id = core::SecurityId(id);
  if (newest) {
    // The newest stored day is fetched again and rewritten: it may have been stored mid-session.
    const core::Date newest_day = core::utc_date(*newest);
    // Whole UTC days are compared, not instants: with a newest bar at 14:30 on 3 June, a bar
    // stamped 00:00 on 3 June stays and one from 2 June goes.
    std::erase_if(bars, [&](const core::PriceBar& b) { return core::utc_date(b.ts) < newest_day; });
  }
  if (bars.empty()) {
    mark_fetched(loop, id, now);
    return Turn::Nothing;
  }
  auto stored = data::repo::store_bars(*loop.repo, bars);
  // Stamped before the result is looked at, so a failed write waits out the cooldown too, unlike a
  // failed fetch.
  mark_fetched(loop, id, now);
  if (!stored) {
    log::warn(kLogTarget, "failed to store price bars",
              {{"ticker", ticker}, {"error", stored.error().fmt()}});
    return Turn::Failed;
  }
  if (*stored == 0) return Turn::Nothing;
  log::info(kLogTarget, "refreshed price bars", {{"ticker", ticker}, {"bars", std::to_string(*stored)}});
  push_fetch(loop, "Fetched " + std::to_string(*stored) + " price bars for " + ticker);
  return Turn::Refreshed;
}
}  // namespace

void refresh_price_bars(LoopState& loop, Cycle& cycle) {
  // Reset before the offline return, so the summary of an offline cycle can't report counts left
  // from earlier.
  cycle.bars_refreshed = cycle.bars_skipped = cycle.bars_failed = 0;
  if (cycle.offline) return;
  RepublishList refreshed;
  for (const auto& [ticker, id] : cycle.quote_ticker_map) {
    if (loop_stopping(loop)) break;
    switch (refresh_one(loop, cycle, ticker, id)) {
      case Turn::Skipped: ++cycle.bars_skipped; break;
      case Turn::Failed: ++cycle.bars_failed; break;
      case Turn::Refreshed:
        ++cycle.bars_refreshed;
        refreshed.emplace_back(id, ticker);
        break;
      // An answer that added no bars enters none of the counts, and its charts are not reloaded.
      case Turn::Nothing: break;
    }
  }
  republish_charts(loop, refreshed);
}

void republish_charts(LoopState& loop, const RepublishList& refreshed) {
  if (refreshed.empty() || !loop.chart_republish) return;
  const core::Instant now = wall_now(loop);
  for (const auto& [id, ticker] : refreshed) {
    services::HistoryRequest request{
        id, ticker, nullptr, 0, now - kRepublishRange, now, std::nullopt, false, services::kModeOrdinary};
    auto sent = loop.chart_republish->try_send(std::move(request));
    if (!sent) {
      log::debug(kLogTarget, "chart republish queue full; open charts pick this up on next resolve",
                 {{"error", std::string(services::send_error_text(sent.error()))}});
      // One refusal ends the pass: the remaining securities are not offered, and this function
      // does not retry them.
      return;
    }
  }
}

void price_bar_summary(LoopState& loop, const Cycle& cycle) {
  if (cycle.bars_failed > 0 && !cycle.offline)
    push_sync(loop, true,
              "Could not update price history for " + std::to_string(cycle.bars_failed) + " security(ies)");
  // With five securities, two refreshed and three skipped, the line says 2/5. A manual request
  // with nothing skipped gets its line even at 0/5.
  if (cycle.bars_refreshed > 0 || (cycle.prices_requested && cycle.bars_skipped == 0))
    push_sync(loop, false,
              "Refreshed bars for " + std::to_string(cycle.bars_refreshed) + "/" +
                  std::to_string(cycle.quote_ticker_map.size()) + " securities");
}

}  // namespace vek::app::background
