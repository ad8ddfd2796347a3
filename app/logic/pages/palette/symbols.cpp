#include "app/logic/pages/palette/symbols.h"

#include <utility>
#include <variant>

#include "app/logic/pages/palette/rank.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
constexpr std::string_view kSymbolsLogTarget = "vek::views::palette::symbols";

std::optional<std::string> non_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}
}  // namespace

SymbolRow row_from_hit(const core::SearchHit& hit) {
  SymbolRow row{hit.ticker, hit.name, hit.detail, hit.type_label, std::nullopt};
  if (const auto* id = std::get_if<core::SecurityId>(&hit.target)) row.security_id = id->str();
  return row;
}

std::vector<SymbolRow> rows_from_cache(const std::vector<state::RemoteQuote>& quotes) {
  std::vector<SymbolRow> out;
  out.reserve(quotes.size());
  for (const state::RemoteQuote& q : quotes)
    out.push_back({q.symbol, q.name, non_empty(q.exchange), non_empty(q.quote_type), std::nullopt});
  return out;
}

window::RemoteSearchJob palette_search_job(std::string query, uint64_t generation,
                                           const SymbolSearchServices& services,
                                           std::shared_ptr<window::RemoteSearchSlot> slot,
                                           std::shared_ptr<platform::UiWaker> waker) {
  window::RemoteSearchJob job;
  job.query = std::move(query);
  job.generation = generation;
  job.remote = services.remote;
  job.cache = services.cache;
  job.slot = std::move(slot);
  job.waker = std::move(waker);
  job.limit = kRemoteSymbolHits;
  job.deliver_failure = false;
  job.log_target = std::string(kSymbolsLogTarget);
  job.log_message = "palette yahoo symbol search failed; showing local results only";
  return job;
}

SymbolSearchModel make_symbol_search(const state::StatusState& window_status,
                                     state::Signal<std::string> query, SymbolSearchServices services) {
  SymbolSearchModel m{reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(uint8_t{0}),
                      reactive::create_trigger(),
                      std::make_shared<window::RemoteSearchSlot>()};
  std::shared_ptr<platform::UiWaker> waker;
  if (services.main_thread_waker)
    waker = services.main_thread_waker([arrival = m.arrival] { arrival.try_notify(); });
  const state::Signal<uint8_t> network = window_status.network_state;

  reactive::create_effect([m, network] {
    const uint8_t status = network.get() == kSymbolSearchOffline ? kSymbolSearchOffline : 0;
    if (m.status.get_untracked() != status) m.status.set(status);
  });

  // The search: local rows at once, a remote job after the pause unless cached or offline.
  reactive::create_effect([m, query, network, services, waker] {
    const std::string text(core::unicode::trim(query.get()));
    if (!m.local.is_alive()) return;
    std::vector<SymbolRow> local;
    if (!text.empty() && services.local)
      for (const core::SearchHit& hit : services.local(text, kLocalSymbolHits))
        // The index finds accounts, the portfolio and tags too; a symbol is a security.
        if (!hit.ticker.empty() && std::holds_alternative<core::SecurityId>(hit.target))
          local.push_back(row_from_hit(hit));
    m.local.set(std::move(local));
    const uint64_t generation = m.shared->generation.fetch_add(1) + 1;
    if (text.empty()) {
      m.remote.set({});
      return;
    }
    if (services.cache)
      if (auto cached = services.cache->get(text)) {
        m.remote.set(rows_from_cache(*cached));
        return;
      }
    if (!services.remote || !services.runtime || !services.runtime->valid()) return;
    if (network.get_untracked() == kSymbolSearchOffline) return;
    m.remote.set({});
    window::start_remote_search(*services.runtime,
                                palette_search_job(text, generation, services, m.shared, waker));
  });

  // Arrivals, on the main thread.
  reactive::create_effect([m] {
    m.arrival.track();
    if (!m.remote.is_alive()) return;
    const std::optional<window::RemoteSearchOutcome> taken = window::drain_remote_search(*m.shared);
    if (taken && taken->hits) m.remote.set(rows_from_cache(*taken->hits));
  });

  reactive::create_effect([m, query] {
    const std::string q = query.get();
    auto merged = merge_symbol_rows(q, m.local.get(), m.remote.get());
    if (m.merged.get_untracked() != merged) m.merged.set(std::move(merged));
  });
  return m;
}

}  // namespace vek::app::palette
