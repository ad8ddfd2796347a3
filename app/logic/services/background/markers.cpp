/*
 * Loads what the repository has stored about securities without quotes and about where histories
 * begin, then reconciles the first set with the securities now held. The markers must be loaded
 * before clear_stale_markers runs, since it looks up held ids in the loaded set. Repository errors
 * end as warnings here, so callers get a usable result either way.
 */
#include "app/logic/services/background/markers.h"

#include <chrono>
#include <cstdint>

#include "core/ids.h"
#include "data/repo/quotes.h"
#include "log/log.h"

namespace vek::app::startup {

Markers load_markers(const data::SqliteRepository& repo) {
  Markers out;
  if (auto ids = data::repo::load_unavailable_ids(repo))
    out.unavailable = std::move(*ids);
  else
    log::warn(kLogTarget, "failed to load unavailable-ticker set: " + ids.error().fmt());
  if (auto starts = data::repo::load_history_start_map(repo))
    out.history_starts = std::move(*starts);
  else
    log::warn(kLogTarget, "failed to load history-inception map: " + starts.error().fmt());
  return out;
}

TickerList held_list(const std::vector<state::PositionRow>& rows,
                     const std::map<std::string, std::optional<std::string>>& ticker_of) {
  TickerList out;
  std::set<std::string> taken;
  for (const state::PositionRow& row : rows) {
    auto known = ticker_of.find(row.security_id);
    if (known == ticker_of.end() || !known->second || known->second->empty()) continue;
    if (!taken.insert(row.security_id).second) continue;
    out.emplace_back(row.security_id, *known->second);
  }
  return out;
}

void clear_stale_markers(const data::SqliteRepository& repo, const TickerList& held, Markers& markers) {
  // The ids are collected before any is erased, so the count logged at the end includes ids whose
  // repository clear failed.
  std::vector<std::string> stale;
  for (const auto& [id, ticker] : held)
    if (markers.unavailable.count(id)) stale.push_back(id);
  for (const std::string& id : stale) {
    if (auto r = data::repo::clear_quote_unavailable(repo, core::SecurityId(id)); !r)
      log::warn(kLogTarget, "clear_unavailable failed for " + id + ": " + r.error().fmt());
    markers.unavailable.erase(id);
  }
  if (!stale.empty())
    log::info(kLogTarget,
              "cleared stale unavailable marker for " + std::to_string(stale.size()) + " held ticker(s)");
}

std::optional<core::Instant> history_start_instant(int64_t seconds) {
  // An instant counts nanoseconds in 64 bits: about 292 years either side of 1970.
  constexpr int64_t kLimit = INT64_MAX / 1'000'000'000;
  // The limit works out to 9,223,372,036 seconds: that value still fits once converted to
  // nanoseconds, while one second more would overflow the signed 64-bit count.
  if (seconds > kLimit || seconds < -kLimit) return std::nullopt;
  return core::Instant{std::chrono::seconds(seconds)};
}

}  // namespace vek::app::startup
