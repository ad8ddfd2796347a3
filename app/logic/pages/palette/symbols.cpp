/*
 * Finds symbols for the palette's query in the local index, the window's known securities and a
 * remote search with a cache, and merges them into one list. make_symbol_search wires this with
 * four effects: one mirrors the offline state, one runs the local search and may start a remote
 * job, one takes in the job's outcome on the main thread, and one merges local and remote rows.
 * They talk through the model's signals and a shared slot, whose generation counter goes up with
 * each search so that a job can be told from a newer one.
 */
#include "app/logic/pages/palette/symbols.h"

#include <array>
#include <cctype>
#include <set>
#include <utility>
#include <variant>

#include "app/logic/pages/palette/rank.h"
#include "app/logic/window/security/names.h"
#include "core/unicode.h"
#include "data/repo/prices.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
constexpr std::string_view kSymbolsLogTarget = "vek::views::palette::symbols";

std::optional<std::string> non_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Whether `needle` starts a word of `hay`, both lower-cased: at its start or after a byte
// that is no ASCII letter or digit.
bool starts_a_word(std::string_view hay, std::string_view needle) {
  // Goes on past a hit inside a word: in "pineapple apple" the needle "apple" is first found at 4,
  // after an "e", and is refused, then found at 10, after the space, and accepted. An empty needle
  // would match at once; the caller rules it out.
  for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) {
    // The start of the text counts as following a space. The cast keeps std::isalnum within its
    // valid range, and a byte of 0x80 or more, part of a multi-byte character, does not count as a
    // word break.
    const auto before = static_cast<unsigned char>(at == 0 ? ' ' : hay[at - 1]);
    if (before < 0x80 && !std::isalnum(before)) return true;
  }
  return false;
}
}  // namespace

void add_known_rows(std::string_view text, const std::vector<core::Security>& known, size_t limit,
                    std::vector<SymbolRow>& rows) {
  const std::string q = core::unicode::to_lower(core::unicode::trim(text));
  if (q.empty() || rows.size() >= limit) return;
  // Holds upper-cased symbols and security ids together, so a known security is skipped if either
  // its ticker or its id is already listed.
  std::set<std::string> taken;
  for (const SymbolRow& r : rows) {
    taken.insert(core::unicode::ascii_upper(r.symbol));
    if (r.security_id) taken.insert(*r.security_id);
  }
  // 0 the ticker itself, 1 a ticker prefix, 2 a word of the name.
  std::array<std::vector<const core::Security*>, 3> found;
  // Sorted into groups first and appended later, so a weak match early in the list cannot take the
  // place of a better one further on. For "gold", ticker GOLD comes first, then GOLDX, then a
  // security with Gold as a word of its name.
  for (const core::Security& sec : known) {
    if (data::repo::is_store_series_id(sec.id.str())) continue;
    const std::string& ticker = sec.ticker ? *sec.ticker : sec.id.str();
    if (taken.contains(core::unicode::ascii_upper(ticker)) || taken.contains(sec.id.str())) continue;
    const std::string lower = core::unicode::to_lower(ticker);
    if (lower == q)
      found[0].push_back(&sec);
    else if (lower.starts_with(q))
      found[1].push_back(&sec);
    else if (starts_a_word(core::unicode::to_lower(sec.name), q))
      found[2].push_back(&sec);
  }
  for (const auto& group : found)
    for (const core::Security* sec : group) {
      // The limit counts the rows passed in too: with a limit of 5 and 3 rows present, 2 are
      // added.
      if (rows.size() >= limit) return;
      rows.push_back(
          {sec->ticker.value_or(sec->id.str()), sec->name, std::nullopt, std::nullopt, sec->id.str()});
    }
}

// Rows without a security id keep the name they came with.
void name_rows_as_now(std::vector<SymbolRow>& rows, const std::vector<core::Security>& known) {
  for (SymbolRow& row : rows)
    if (row.security_id) row.name = security::name_by_id_as_now(*row.security_id, row.name, known);
}

SymbolRow row_from_hit(const core::SearchHit& hit) {
  SymbolRow row{hit.ticker, hit.name, hit.detail, hit.type_label, std::nullopt};
  if (const auto* id = std::get_if<core::SecurityId>(&hit.target)) row.security_id = id->str();
  return row;
}

// Remote quotes carry no security id, so the rows have none; an empty exchange or type becomes an
// absent value.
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
  // A failed search is logged and not delivered, which leaves the local rows standing.
  job.deliver_failure = false;
  job.log_target = std::string(kSymbolsLogTarget);
  job.log_message = "palette yahoo symbol search failed; showing local results only";
  return job;
}

SymbolSearchModel make_symbol_search(const state::StatusState& window_status,
                                     state::Signal<std::string> query, SymbolSearchServices services,
                                     state::Signal<std::vector<core::Security>> known) {
  SymbolSearchModel m{reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(std::vector<SymbolRow>()),
                      reactive::create_signal(uint8_t{0}),
                      reactive::create_trigger(),
                      std::make_shared<window::RemoteSearchSlot>(),
                      reactive::create_signal(false),
                      reactive::create_signal(false)};
  std::shared_ptr<platform::UiWaker> waker;
  // Without a waker factory the waker stays null. The callback captures the arrival trigger alone,
  // and firing it runs the effect that drains the slot.
  if (services.main_thread_waker)
    waker = services.main_thread_waker([arrival = m.arrival] { arrival.try_notify(); });
  const state::Signal<uint8_t> network = window_status.network_state;

  reactive::create_effect([m, network] {
    // Any state other than offline is reported as 0. The untracked comparison avoids both a
    // needless update and a dependency of this effect on its own output.
    const uint8_t status = network.get() == kSymbolSearchOffline ? kSymbolSearchOffline : 0;
    if (m.status.get_untracked() != status) m.status.set(status);
  });

  // The search: local rows at once, a remote job after the pause unless cached or offline.
  // The seed's end runs it again, for what the index has found by then.
  reactive::create_effect([m, query, network, services, waker, known, startup = window_status.startup_state] {
    // Only a text that may name a symbol is looked up, and without its scope sign: a
    // command, tag or note typed after ">", "#" or "/" never leaves the machine.
    const ScopedQuery scoped = scoped_query(core::unicode::trim(query.get()));
    const bool names_symbols = scoped.scope == PaletteScope::None || scoped.scope == PaletteScope::Securities;
    const std::string text = names_symbols ? scoped.text : std::string();
    // Tracked ahead of the returns below, so a run that ends early still depends on the startup
    // state.
    startup.track();
    if (!m.local.is_alive()) return;
    std::vector<SymbolRow> local;
    bool index_full = false;
    if (!text.empty() && services.local) {
      const std::vector<core::SearchHit> hits = services.local(text, kLocalSymbolHits);
      // Measured before filtering: a full batch from the index may hide further symbols even if
      // accounts and tags are then dropped and few rows remain.
      index_full = hits.size() >= kLocalSymbolHits;
      for (const core::SearchHit& hit : hits)
        // The index finds accounts, the portfolio and tags too; a symbol is a security, and
        // not the benchmark's series the store keeps as one.
        if (const auto* id = std::get_if<core::SecurityId>(&hit.target);
            id && !hit.ticker.empty() && !data::repo::is_store_series_id(id->str()))
          local.push_back(row_from_hit(hit));
    }
    if (!text.empty())
      known.with([&](const std::vector<core::Security>& list) {
        name_rows_as_now(local, list);
        add_known_rows(text, list, kLocalSymbolHits, local);
      });
    const bool cut = index_full || local.size() >= kLocalSymbolHits;
    // Batched so that the merging effect sees the rows and their cut flag change together.
    reactive::batch([&] {
      if (m.local_cut.get_untracked() != cut) m.local_cut.set(cut);
      if (m.local.get_untracked() != local) m.local.set(std::move(local));
    });
    // Raised before the returns below, so clearing the text or a cache hit also makes a running
    // job's number outdated. fetch_add yields the old value: from 4, both the counter and this
    // search become 5.
    const uint64_t generation = m.shared->generation.fetch_add(1) + 1;
    if (text.empty()) {
      m.remote.set({});
      return;
    }
    // Asked before the offline check, so cached answers also serve without a network.
    if (services.cache)
      if (auto cached = services.cache->get(text)) {
        m.remote.set(rows_from_cache(*cached));
        return;
      }
    if (!services.remote || !services.runtime || !services.runtime->valid()) return;
    // Read untracked: a change of the network alone does not start the search again.
    if (network.get_untracked() == kSymbolSearchOffline) return;
    // Drops the previous query's remote rows while the new job is under way.
    m.remote.set({});
    window::start_remote_search(*services.runtime,
                                palette_search_job(text, generation, services, m.shared, waker));
  });

  // Arrivals, on the main thread.
  reactive::create_effect([m] {
    m.arrival.track();
    if (!m.remote.is_alive()) return;
    const std::optional<window::RemoteSearchOutcome> taken = window::drain_remote_search(*m.shared);
    // No outcome, or one without hits, leaves the remote rows as they are.
    if (taken && taken->hits) m.remote.set(rows_from_cache(*taken->hits));
  });

  reactive::create_effect([m, query] {
    const std::string q = query.get();
    const std::vector<SymbolRow> remote = m.remote.get();
    auto merged = merge_symbol_rows(q, m.local.get(), remote);
    // True when a source reached its limit, so more matches may exist; an empty list is not
    // reported as cut.
    const bool cut = !merged.empty() && (m.local_cut.get() || remote.size() >= kRemoteSymbolHits);
    reactive::batch([&] {
      if (m.cut.get_untracked() != cut) m.cut.set(cut);
      if (m.merged.get_untracked() != merged) m.merged.set(std::move(merged));
    });
  });
  return m;
}

}  // namespace vek::app::palette
