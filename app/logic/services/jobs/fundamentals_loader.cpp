/*
 * Hands the window what the database holds for the requested symbols, then fetches what is absent
 * or too old and hands that over symbol by symbol. Both phases walk the same normalised list: the
 * first notes which symbols need periods or an overview, the second spends a capped number of
 * throttled fetches on them. What the cap leaves over goes back through the service after a delay,
 * as a new request that starts again from the cache. The job and its timer hold the service only
 * weakly, so follow-ups end when its last holder lets it go.
 */
#include "app/logic/services/jobs/fundamentals_loader.h"

#include <algorithm>
#include <map>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/jobs/security_reads.h"
#include "app/logic/services/jobs/shown_by_window.h"
#include "core/unicode.h"
#include "data/repo/fundamentals.h"
#include "data/repo/overviews.h"
#include "data/sync_fundamentals/refresh.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

// One batch on its way to the mailbox, filled and emptied again for the cache phase and then for
// each symbol fetched.
struct Results {
  std::vector<state::FundamentalsPeriods> periods;
  std::vector<state::FundamentalsOverview> overviews;
  std::vector<state::FundamentalsFilings> filings;
};

// Appends to whatever the window has not drained yet; nothing at all when all are empty.
void push_fundamentals(const window::MailboxHandle& mailbox, Results& r) {
  if (r.periods.empty() && r.overviews.empty() && r.filings.empty()) return;
  auto append = [](auto& slot, auto& list) {
    if (list.empty()) return;
    if (!slot) slot.emplace();
    std::move(list.begin(), list.end(), std::back_inserter(*slot));
  };
  mailbox.write([&](window::UiMailbox& m) {
    append(m.fundamentals_periods, r.periods);
    append(m.fundamentals_overviews, r.overviews);
    append(m.fundamentals_filings, r.filings);
  });
  // The moves above leave hollow elements behind in the lists; without this reset the next push
  // would append them again.
  r = Results{};
}

// Reads the periods back from the database, so a fetch must have stored its rows before this runs.
// The fetch path passes no `shown`, which leaves nothing to hold its rows back.
void add_periods(const LoaderEnv& env, Results& r, const std::string& symbol,
                 const ShownByWindow& shown = {}) {
  auto periods = services::read_fundamental_periods(*env.repo, symbol);
  if (periods.empty() || already_shown(shown.periods, symbol, periods)) return;
  r.periods.push_back({symbol, std::move(periods)});
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

// Order and duplicates are kept, blank entries dropped: {" aapl ", "", "MSFT"} gives {"AAPL",
// "MSFT"}. The upper case matters because the metadata lookup and the throttle keys compare
// symbols exactly.
std::vector<std::string> normalise_symbols(const state::FundamentalsRequest& request) {
  std::vector<std::string> raw;
  if (const auto* one = std::get_if<std::string>(&request))
    raw.push_back(*one);
  else if (const auto* periods = std::get_if<state::PeriodsRequest>(&request))
    raw = periods->symbols;
  else
    raw = std::get<std::vector<std::string>>(request);
  std::vector<std::string> out;
  for (const std::string& s : raw) {
    auto trimmed = core::unicode::trim(s);
    if (!trimmed.empty()) out.push_back(core::unicode::ascii_upper(trimmed));
  }
  return out;
}

// Needs a repository; a null fundamentals or overview source merely skips that kind of fetch,
// using up neither a slot nor a throttle key.
void fundamentals_load_job(const FundamentalsLoader& loader, const state::FundamentalsRequest& request) {
  const LoaderEnv& env = loader.env;
  const data::Clock& clock = env.clock_ref();
  const auto start = clock.now();
  // Filings are read and handed over only for a request naming a single symbol.
  const bool one = std::holds_alternative<std::string>(request);
  // The tag insights job reads, hands over and fetches these overviews itself: reading every
  // one here too parsed each twice and handed the window each twice.
  const bool overviews = !std::holds_alternative<state::PeriodsRequest>(request);
  const std::vector<std::string> symbols = normalise_symbols(request);
  if (symbols.empty()) return;

  // Cache phase.
  std::map<std::string, data::repo::FundamentalsMeta> meta;
  // A failed read leaves the map empty, so each symbol then counts as lacking periods and is put
  // up for a fetch.
  if (auto rows = data::repo::list_fundamentals_meta(*env.repo))
    for (auto& row : *rows) meta[core::unicode::ascii_upper(row.symbol)] = std::move(row);
  // Wall-clock time, for the ages of stored rows; the throttle and the timings use the clock's own
  // time points.
  const core::Instant now = env.now_utc();
  std::vector<std::string> need_periods;
  std::vector<std::string> need_overview;
  Results results;
  // The cache's rows the window already holds are left out; fetched ones always go.
  const ShownByWindow shown = shown_by_window(env.mailbox);
  std::vector<std::pair<std::string, core::CompanyOverview>> stored_overviews;
  for (const std::string& symbol : symbols) {
    add_periods(env, results, symbol, shown);
    auto m = meta.find(symbol);
    if (m == meta.end()) {
      need_periods.push_back(symbol);
    } else {
      // A symbol recorded as having no coverage has its own time limit. A row exactly as old as
      // its limit still counts as fresh.
      const auto limit = m->second.coverage == "none" ? kPeriodsFreshWithoutCoverage : kPeriodsFresh;
      if (now - m->second.fetched_at > limit) need_periods.push_back(symbol);
    }
    if (one) {
      auto filings = data::repo::list_filings(*env.repo, symbol);
      if (!filings)
        log::debug(kLogTarget, "filings read failed: " + filings.error().fmt(), {{"symbol", symbol}});
      else if (!filings->empty())
        results.filings.push_back({symbol, std::move(*filings)});
    }
    if (!overviews) continue;
    auto stored = data::repo::get_overview(*env.repo, symbol);
    // A failed read and a missing row both ask for a fetch. A row that is merely old is still
    // shown below while its replacement is fetched.
    if (!stored) {
      log::debug(kLogTarget, "fundamentals overview cache read failed: " + stored.error().fmt(),
                 {{"symbol", symbol}});
      need_overview.push_back(symbol);
    } else if (!*stored) {
      need_overview.push_back(symbol);
    } else {
      // Whole seconds, rounded down: 86399.9 s counts as 86399 and stays fresh, 86400 s (24 hours)
      // is stale. The age has to be taken before the overview is moved out below.
      const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - (*stored)->fetched_at);
      if (age >= std::chrono::seconds(86400)) need_overview.push_back(symbol);
      stored_overviews.emplace_back(symbol, std::move(**stored));
    }
  }
  // With the multiples the security page shows, as every table that shows them reads them.
  std::vector<core::CompanyOverview> filled;
  filled.reserve(stored_overviews.size());
  // Only the overviews are moved; the symbols stay behind, and entry i of both lists must keep
  // belonging together for the loop below. The multiples go in before the comparison with what the
  // window shows, since they are part of what it was given.
  for (auto& [symbol, overview] : stored_overviews) filled.push_back(std::move(overview));
  services::fill_current_multiples(*env.repo, filled);
  for (size_t i = 0; i < filled.size(); ++i)
    if (!already_shown(shown.overviews, filled[i].symbol, filled[i]))
      results.overviews.push_back({stored_overviews[i].first, std::move(filled[i])});
  // Pushed before the first fetch, so that stored data does not wait for the network.
  push_fundamentals(env.mailbox, results);
  record_since(perf::stage(perf::PerfStage::FundamentalsFromCache), clock, start);

  // Network phase. The cap is tested first: once reached, every further symbol that needs
  // a fetch is deferred, throttled or not, and a deferred fetch records no throttle key.
  size_t started = 0;
  std::vector<std::string> deferred;
  for (const std::string& symbol : symbols) {
    // Looked at between symbols, not between the two fetches of one. What earlier symbols fetched
    // is already pushed; deferred ones get no follow-up.
    if (env.stopped()) return;
    const bool periods = contains(need_periods, symbol);
    const bool overview = contains(need_overview, symbol);
    if (!periods && !overview) continue;
    if (periods) {
      // Fetches are counted, not symbols: with one slot left, a symbol needing both kinds takes it
      // for its periods and is deferred for its overview. The follow-up checks the cache again, so
      // periods stored by then are not fetched twice.
      if (started >= kFundamentalsFetchCap) {
        deferred.push_back(symbol);
      } else if (env.fundamentals && loader.throttle->try_begin("periods:" + symbol, clock.now())) {
        // Counted before the outcome is known, so a failed fetch uses up its slot too. A throttled
        // one does not, and is not deferred either.
        ++started;
        const auto fetch_start = clock.now();
        auto synced = perf::count_round_trip(perf::RoundTrip::FundamentalsRefresh, [&] {
          return data::sync_fundamentals::refresh_symbol(*env.repo, *env.fundamentals, symbol);
        });
        if (!synced) {
          log::debug(kLogTarget, "fundamentals periods fetch failed: " + synced.error().fmt(),
                     {{"symbol", symbol}});
        } else {
          add_periods(env, results, symbol);
          if (one)
            if (auto filings = data::repo::list_filings(*env.repo, symbol); filings && !filings->empty())
              results.filings.push_back({symbol, std::move(*filings)});
        }
        record_since(perf::stage(perf::PerfStage::FundamentalsNetworkRefresh), clock, fetch_start);
      }
    }
    if (overview) {
      if (started >= kFundamentalsFetchCap) {
        // The periods branch may have deferred this symbol a moment ago; it would then be the last
        // entry, so looking at the back is enough.
        if (deferred.empty() || deferred.back() != symbol) deferred.push_back(symbol);
      } else if (env.overview && loader.throttle->try_begin("overview:" + symbol, clock.now())) {
        ++started;
        auto fetched = perf::count_round_trip(perf::RoundTrip::CompanyOverview, [&] {
          return data::yahoo_overview::fetch_overview(*env.overview, symbol);
        });
        if (!fetched) {
          log::debug(kLogTarget, "fundamentals overview fetch failed: " + fetched.error().fmt(),
                     {{"symbol", symbol}});
        } else {
          (void)data::repo::store_overview(*env.repo, *fetched, {});
          // Filled in after the store, so the cached row keeps the overview as fetched and the
          // multiples are worked out anew at each read. The overview is handed over even if the
          // store failed.
          services::fill_current_multiples(*env.repo, std::span(&*fetched, 1));
          results.overviews.push_back({symbol, std::move(*fetched)});
        }
      }
    }
    push_fundamentals(env.mailbox, results);
  }

  if (deferred.empty()) return;
  log::debug(
      kLogTarget,
      "fundamentals loader: per-request network fetch cap reached, deferred fetch(es) served from cache and "
      "left for a follow-up",
      {{"deferred", std::to_string(deferred.size())}, {"cap", std::to_string(kFundamentalsFetchCap)}});
  // Something is deferred only once the cap is reached, so `started` could be zero here only with
  // a cap of zero, which would otherwise reschedule forever. A periods-only request stays one, so
  // its follow-up leaves overviews alone.
  if (started > 0 && !loader.self.expired())
    fundamentals_followup_job(loader, overviews ? state::FundamentalsRequest(std::move(deferred))
                                                : state::PeriodsRequest{std::move(deferred)});
}

void fundamentals_followup_job(const FundamentalsLoader& loader, state::FundamentalsRequest deferred) {
  const data::Clock& clock = loader.env.clock_ref();
  // The timer calls the service rather than the job, so the work is spawned on the runtime like a
  // first request. If the service is gone by then, the timer does nothing.
  clock.call_at(loader.runtime.io(), clock.now() + kFundamentalsFollowUp,
                [self = loader.self, deferred = std::move(deferred)] {
                  if (auto service = self.lock()) (*service)(deferred);
                });
}

FundamentalsService fundamentals_service(FundamentalsLoader loader) {
  auto self = std::make_shared<FundamentalsService>();
  // Must be set before the lambda below copies the loader, or its follow-ups would find no
  // service. It is weak because the function holds that copy: a strong pointer would make it own
  // itself and never be freed.
  loader.self = self;
  *self = [loader](const state::FundamentalsRequest& request) {
    // Loader and request are captured by value, as the caller's request may be gone before the job
    // runs.
    loader.runtime.spawn_asked([loader, request] { fundamentals_load_job(loader, request); });
  };
  // This wrapper holds the lasting strong reference: the service lives as long as some copy of it
  // does.
  return [self](const state::FundamentalsRequest& request) { (*self)(request); };
}

}  // namespace vek::app::jobs
