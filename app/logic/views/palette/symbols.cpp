/*
 * Runs symbol searches as the query changes and keeps a merged list of rows. make_symbol_search
 * wires signals and effects together: one effect fills the local rows and schedules a delayed
 * remote job, another takes the job's answer from the inbox, and a third merges both lists. A
 * generation counter ties a job to the query that started it, so an outdated job can tell and
 * stop. Signals are set only in the effects; the job itself touches just the shared block, the
 * cache and the waker.
 */
#include "app/logic/views/palette/symbols.h"

#include <utility>

#include "app/logic/views/palette/rank.h"
#include "core/unicode.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
namespace palette_symbols_detail {

constexpr std::string_view kLogTarget = "vek::views::palette::symbols";

// Cached quotes hold plain strings, while a SymbolRow expects an absent value for a missing
// exchange or type.
std::optional<std::string> non_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace palette_symbols_detail
}  // namespace

// Reads through s.shared unchecked, so it must be set. The services themselves may be empty or
// null; make_symbol_search and the job test for that.
SymbolSearchServices symbol_search_services(const state::AppState& s) {
  return SymbolSearchServices{s.shared->local_symbol_search, s.shared->remote_symbol_search,
                              s.shared->runtime, s.shared->prefix_cache, s.shared->main_thread_waker};
}

SymbolRow row_from_hit(const core::SearchHit& hit) {
  SymbolRow row{hit.ticker, hit.name, hit.detail, hit.type_label, std::nullopt};
  // Only a hit that targets a security carries an id; for other targets it stays absent.
  if (const auto* id = std::get_if<core::SecurityId>(&hit.target)) row.security_id = id->str();
  return row;
}

std::vector<SymbolRow> rows_from_cache(const std::vector<state::RemoteQuote>& quotes) {
  using namespace palette_symbols_detail;
  std::vector<SymbolRow> out;
  out.reserve(quotes.size());
  for (const state::RemoteQuote& q : quotes)
    out.push_back({q.symbol, q.name, non_empty(q.exchange), non_empty(q.quote_type), std::nullopt});
  return out;
}

void remote_symbol_search_job(const RemoteSearchJob& job) {
  using namespace palette_symbols_detail;
  // Checked before the request: if the job holds generation 5 and the counter is at 6, no search
  // is sent.
  if (job.shared->generation.load() != job.generation || !job.remote) return;
  auto found = job.remote->search(job.query, kRemoteSymbolHits);
  if (!found.ok()) {
    vek::log::warn(kLogTarget, "palette yahoo symbol search failed; showing local results only",
                   {{"query", job.query}, {"error", found.error().fmt()}});
    return;
  }
  std::vector<state::RemoteQuote> quotes;
  for (const data::yahoo::SymbolHit& h : found.value()) {
    // The source gets the limit too, but the cap is enforced here whatever it returns.
    if (quotes.size() == kRemoteSymbolHits) break;
    quotes.push_back({h.symbol, h.name, h.exchange, h.quote_type});
  }
  // Stored before the second generation check, because a late answer is still right for its own
  // query and saves a request if that text returns.
  if (job.cache) job.cache->insert(job.query, quotes);
  if (job.shared->generation.load() != job.generation) return;
  {
    // The inner block releases the lock before the wake, so the main thread does not wait on this
    // job for the inbox.
    std::lock_guard lock(job.shared->inbox_mu);
    job.shared->inbox = rows_from_cache(quotes);
  }
  if (job.waker) job.waker->wake();
}

SymbolSearchModel make_symbol_search(const state::AppState& s, state::Signal<std::string> query,
                                     SymbolSearchServices services) {
  SymbolSearchModel m{reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(uint8_t{0}),
                      reactive::create_trigger(),
                      std::make_shared<SymbolSearchShared>()};
  // Stays null without a waker factory; the job tests for that.
  std::shared_ptr<platform::UiWaker> waker;
  if (services.main_thread_waker)
    waker = services.main_thread_waker([arrival = m.arrival] { arrival.try_notify(); });
  const state::Signal<uint8_t> network = s.status.network_state;

  reactive::create_effect([m, network] {
    const uint8_t status = network.get() == kSymbolSearchOffline ? kSymbolSearchOffline : 0;
    // The untracked read keeps the effect from depending on the signal it sets, and an unchanged
    // status notifies nobody.
    if (m.status.get_untracked() != status) m.status.set(status);
  });

  // The search: local rows at once, a remote job after the pause unless cached or offline.
  reactive::create_effect([m, query, network, services, waker] {
    const std::string text(core::unicode::trim(query.get()));
    if (!m.local.is_alive()) return;
    // Stays empty for blank text, which clears the old rows. Hits without a ticker are dropped, as
    // the merge identifies rows by symbol.
    std::vector<SymbolRow> local;
    if (!text.empty() && services.local)
      for (const core::SearchHit& hit : services.local(text, kLocalSymbolHits))
        if (!hit.ticker.empty()) local.push_back(row_from_hit(hit));
    m.local.set(std::move(local));
    // Raised before the early returns, so clearing the query or hitting the cache also outdates a
    // waiting job. fetch_add returns the old value: from 4, this search becomes 5.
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
    // Clears the previous query's remote rows now, so they are not shown during the pause.
    m.remote.set({});
    RemoteSearchJob job{text, generation, services.remote, services.cache, m.shared, waker};
    const data::RuntimeHandle runtime = *services.runtime;
    // Each change schedules its own job and the generation check discards the early ones. With
    // changes at 0, 50 and 100 ms, the first job fires at 200 ms, finds the counter two ahead and
    // returns.
    runtime.clock().call_at(runtime.io(), runtime.clock().now() + kRemoteSearchPause,
                            [job = std::move(job)] { remote_symbol_search_job(job); });
  });

  // Arrivals, on the main thread.
  reactive::create_effect([m] {
    m.arrival.track();
    if (!m.remote.is_alive()) return;
    std::vector<SymbolRow> taken;
    {
      std::lock_guard lock(m.shared->inbox_mu);
      // Swapping empties the inbox under a short lock; the signal is set after it is released. An
      // empty inbox, as on the first run, leaves the remote rows alone.
      taken.swap(m.shared->inbox);
    }
    if (!taken.empty()) m.remote.set(std::move(taken));
  });

  reactive::create_effect([m, query] {
    const std::string q = query.get();
    auto merged = merge_symbol_rows(q, m.local.get(), m.remote.get());
    // Sets only on a real difference, so an answer that adds nothing new does not trigger
    // dependents.
    if (m.merged.get_untracked() != merged) m.merged.set(std::move(merged));
  });
  return m;
}

state::Signal<std::vector<SymbolRow>> symbol_search_model(const state::AppState& s,
                                                          state::Signal<std::string> query) {
  return make_symbol_search(s, std::move(query), symbol_search_services(s)).merged;
}

}  // namespace vek::app::palette
