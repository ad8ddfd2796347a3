/*
 * Decides which tickers need price history at start-up and queues one background request for each.
 * The list starts from the held tickers and grows by active securities that are not held; the
 * queueing step then gives all requests the same time range and generation.
 */
#include "app/logic/startup/tasks/backfill.h"

#include <set>

#include "data/repo/active_set.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
bool is_balance_placeholder(const std::string& id) {
  constexpr std::string_view kSuffix = ":VALUE";
  // "ACC1:VALUE" matches and "VALUE" does not. The length test comes first because the subtraction
  // would wrap around for an id shorter than the suffix.
  return id.size() >= kSuffix.size() && id.compare(id.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}
}  // namespace

TickerList to_fetch_list(const data::SqliteRepository& repo, const TickerList& held) {
  TickerList out = held;
  std::set<std::string> held_ids;
  for (const auto& [id, ticker] : held) held_ids.insert(id);

  auto active = data::repo::list_active_security_ids(repo);
  auto securities = data::repo::list_securities(repo);
  if (!active) log::warn(kLogTarget, "active-id sweep skipped (tagged backfill): " + active.error().fmt());
  if (!securities)
    log::warn(kLogTarget, "security list sweep skipped (tagged backfill): " + securities.error().fmt());
  // The sweep needs both lists, so if either read fails the held tickers are still returned
  // unchanged.
  if (!active || !securities) return out;

  for (const core::Security& s : *securities) {
    const std::string& id = s.id.str();
    if (s.security_type == core::SecurityType::Other) continue;
    if (is_balance_placeholder(id)) continue;
    if (!active->count(id) || held_ids.count(id)) continue;
    if (!s.ticker) continue;
    out.emplace_back(id, *s.ticker);
  }
  return out;
}

void enqueue_backfill(services::HistoryQueue& queue, const std::shared_ptr<std::atomic<uint64_t>>& generation,
                      const TickerList& to_fetch, const std::map<std::string, int64_t>& history_starts,
                      core::Instant now) {
  if (to_fetch.empty()) return;
  const core::Instant from = now - kBackfillRange;
  // Read once for the whole batch. Each request carries this number beside the live counter, so a
  // later change of the counter shows as a difference; without a counter the number is 0.
  const uint64_t generation_value = generation ? generation->load() : 0;
  log::info(kLogTarget,
            "enqueueing initial history fetch for " + std::to_string(to_fetch.size()) + " active tickers");
  std::vector<services::HistoryRequest> requests;
  requests.reserve(to_fetch.size());
  for (const auto& [id, ticker] : to_fetch) {
    services::HistoryRequest request;
    request.security_id = id;
    request.ticker = ticker;
    request.generation = generation;
    request.generation_at_enqueue = generation_value;
    request.from = from;
    request.to = now;
    request.background = true;
    if (auto start = history_starts.find(id); start != history_starts.end())
      request.history_start_hint = history_start_instant(start->second);
    requests.push_back(std::move(request));
  }
  if (auto sent = queue.send_backlog(std::move(requests)); !sent)
    log::warn(kLogTarget, "history fetch queue closed",
              {{"error", std::string(services::send_error_text(sent.error()))}});
}

}  // namespace vek::app::startup
