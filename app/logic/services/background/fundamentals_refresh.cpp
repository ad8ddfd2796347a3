/*
 * Picks the symbols whose fundamentals are absent or aged and syncs them one after another. The
 * cycle's quote list supplies the candidates, the stored metadata supplies their ages, and a pure
 * selection step turns both into a short ordered list that the refresh works through.
 */
#include "app/logic/services/background/fundamentals_refresh.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/logic/services/background/log_target.h"
#include "core/unicode.h"
#include "data/sync_fundamentals/refresh.h"
#include "log/log.h"

namespace vek::app::background {

std::vector<std::string> due_fundamentals(const std::set<std::string>& symbols,
                                          const std::vector<data::repo::FundamentalsMeta>& meta,
                                          core::Instant now) {
  std::map<std::string, const data::repo::FundamentalsMeta*> by_symbol;
  // Keys are upper-cased to match the symbols; if two entries differ just by case, the later one
  // wins. The map points into `meta`, which outlives it.
  for (const auto& m : meta) by_symbol.insert_or_assign(core::unicode::ascii_upper(m.symbol), &m);

  std::vector<std::string> missing;
  std::vector<std::pair<core::Instant, std::string>> stale;
  for (const std::string& symbol : symbols) {
    auto it = by_symbol.find(symbol);
    if (it == by_symbol.end()) {
      missing.push_back(symbol);
      continue;
    }
    const std::chrono::nanoseconds limit =
        it->second->coverage == "none" ? kNoFundamentalsAge : kFundamentalsAge;
    // The age must exceed the limit. Data fetched 4 days ago is stale when its coverage is "none"
    // (limit 3 days) but not otherwise (limit 7).
    if (now - it->second->fetched_at > limit) stale.emplace_back(it->second->fetched_at, symbol);
  }
  // The set is ordered by bytes already; ties among the stale keep that order.
  std::stable_sort(stale.begin(), stale.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> chosen = std::move(missing);
  for (auto& [at, symbol] : stale) chosen.push_back(std::move(symbol));
  // The cut comes after joining the two groups, so missing symbols use up places first: 6 missing
  // leave room for 2 stale, and 10 missing leave none.
  if (chosen.size() > kFundamentalsPerCycle) chosen.resize(kFundamentalsPerCycle);
  return chosen;
}

void refresh_fundamentals(LoopState& loop, Cycle& cycle) {
  if (cycle.offline || !loop.fundamentals) return;
  std::set<std::string> symbols;
  // Upper-casing while filling a set merges tickers that differ by case and meets the precondition
  // of `due_fundamentals`.
  for (const std::string& ticker : cycle.quote_list) symbols.insert(core::unicode::ascii_upper(ticker));
  auto meta = data::repo::list_fundamentals_meta(*loop.repo);
  if (!meta) {
    log::warn(kLogTarget, "fundamentals ages query failed", {{"error", meta.error().fmt()}});
    return;
  }
  uint64_t refreshed = 0;
  uint64_t errors = 0;
  for (const std::string& symbol : due_fundamentals(symbols, *meta, wall_now(loop))) {
    // Checked between symbols, so a stop request takes effect after the sync in progress, and what
    // was refreshed so far is still reported.
    if (loop_stopping(loop)) break;
    auto synced = data::sync_fundamentals::refresh_symbol(*loop.repo, *loop.fundamentals, symbol);
    if (!synced) {
      log::debug(kLogTarget, "fundamentals fetch failed",
                 {{"symbol", symbol}, {"error", synced.error().fmt()}});
      ++errors;
      continue;
    }
    ++refreshed;
  }
  if (refreshed > 0)
    push_fetch(loop, "Refreshed fundamentals for " + std::to_string(refreshed) + " security(ies)");
  else if (errors > 0)
    log::debug(kLogTarget, "fundamentals refresh cycle ended with errors",
               {{"errors", std::to_string(errors)}});
}

}  // namespace vek::app::background
