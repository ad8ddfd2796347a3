#include "app/logic/window/effects/remote_search.h"

#include <utility>

#include "app/logic/window/state/app_state.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"
#include "log/log.h"

namespace vek::app::window {

SymbolSearchServices symbol_search_services(const state::SharedHandles& shared) {
  return SymbolSearchServices{shared.local_symbol_search, shared.remote_symbol_search, shared.runtime,
                              shared.prefix_cache, shared.main_thread_waker};
}

SymbolSearchServices symbol_search_services(const state::AppState& s) {
  return symbol_search_services(*s.shared);
}

void run_remote_search(const RemoteSearchJob& job) {
  if (!job.slot || !job.remote || job.slot->generation.load() != job.generation) return;
  auto found = job.remote->search(job.query, job.limit);
  RemoteSearchOutcome outcome;
  if (found.ok()) {
    std::vector<state::RemoteQuote> quotes;
    for (const data::yahoo::SymbolHit& h : found.value()) {
      if (quotes.size() == job.limit) break;
      quotes.push_back({h.symbol, h.name, h.exchange, h.quote_type});
    }
    if (job.cache) job.cache->insert(job.query, quotes);
    outcome.hits = std::move(quotes);
  } else {
    vek::log::warn(job.log_target, job.log_message, {{"query", job.query}, {"error", found.error().fmt()}});
    if (job.on_failure) job.on_failure();
    if (!job.deliver_failure) return;
  }
  if (job.slot->generation.load() != job.generation) return;
  {
    std::lock_guard lock(job.slot->mu);
    job.slot->pending = std::move(outcome);
    job.slot->pending_generation = job.generation;
  }
  if (job.waker) job.waker->wake();
}

void start_remote_search(const data::RuntimeHandle& runtime, RemoteSearchJob job) {
  if (!runtime.valid()) return;
  runtime.clock().call_at(runtime.io(), runtime.clock().now() + kRemoteSearchPause,
                          [job = std::move(job)] { run_remote_search(job); });
}

std::optional<RemoteSearchOutcome> drain_remote_search(RemoteSearchSlot& slot) {
  std::lock_guard lock(slot.mu);
  std::optional<RemoteSearchOutcome> taken = std::move(slot.pending);
  slot.pending.reset();
  if (slot.pending_generation != slot.generation.load()) return std::nullopt;
  return taken;
}

}  // namespace vek::app::window
