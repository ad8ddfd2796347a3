/*
 * Keeps stored company overviews fresh by fetching again those that are missing or too old.
 * overview_sweep starts a loop that calls overview_sweep_once, which builds a client, picks the
 * stale tickers and fetches and stores them one after another. The loop then sets a timer for the
 * next round, and a runtime that stops or quits ends it.
 */
#include "app/logic/startup/tasks/overview_sweep.h"

#include "app/logic/services/background/markers.h"
#include "data/repo/overviews.h"
#include "data/yahoo/vocabulary.h"
#include "data/yahoo_overview/fetch.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
// Changes ASCII letters only, whatever the locale: "brk-b" becomes "BRK-B", and other bytes pass
// through.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::optional<std::string> region_of(std::string_view exchange) {
  auto region = data::yahoo::exchange_region(exchange);
  if (!region) return std::nullopt;
  return std::string(*region);
}
}  // namespace

// The outer closure keeps the environment for later sweeps; each call makes a client that the
// returned fetch owns, so the client lives as long as that fetch.
OverviewClients yahoo_overview_clients(data::net::NetEnvironment net) {
  return [net = std::move(net)]() -> std::optional<OverviewFetch> {
    auto client = data::yahoo_overview::YahooOverviewClient::create(net);
    if (!client) return std::nullopt;
    return [client = std::move(*client)](std::string_view symbol) {
      return data::yahoo_overview::fetch_overview(*client, symbol);
    };
  };
}

std::vector<std::string> stale_tickers(const std::vector<std::string>& tickers,
                                       const std::map<std::string, core::Instant>& fetched_at,
                                       core::Instant now) {
  std::vector<std::string> out;
  for (const std::string& ticker : tickers) {
    // The map's keys must be upper case to be found. An age of exactly 24 hours counts as stale,
    // while a stored time ahead of `now` gives a negative age and counts as fresh.
    auto stored = fetched_at.find(upper(ticker));
    if (stored == fetched_at.end() || now - stored->second >= kOverviewMaxAge) out.push_back(ticker);
  }
  return out;
}

std::optional<SweepCounts> overview_sweep_once(const std::vector<std::string>& tickers,
                                               const data::SqliteRepository& repo,
                                               const OverviewClients& clients, core::Instant now,
                                               const std::function<bool()>& stopping) {
  // Comes before the age query, so a sweep without a client never touches the database.
  std::optional<OverviewFetch> fetch = clients ? clients() : std::nullopt;
  if (!fetch) return std::nullopt;
  auto ages = data::repo::overview_fetched_at(repo);
  if (!ages) {
    log::warn(kLogTarget, "overview age query failed: " + ages.error().fmt());
    return std::nullopt;
  }
  const std::vector<std::string> stale = stale_tickers(tickers, *ages, now);
  SweepCounts counts{stale.size(), 0};
  // Zero counts, unlike an empty result, say that the sweep ran and found nothing to do.
  if (stale.empty()) return counts;
  log::info(kLogTarget, "refreshing " + std::to_string(stale.size()) + " stale overviews");
  for (const std::string& ticker : stale) {
    // Asked between tickers only, so a fetch already under way finishes first.
    if (stopping && stopping()) break;
    const std::string symbol = upper(ticker);
    auto overview = (*fetch)(symbol);
    if (!overview) {
      log::debug(kLogTarget, "overview refresh failed for " + symbol + ": " + overview.error().fmt());
      continue;
    }
    // Counts stored overviews only: of 5 stale tickers, one failed fetch and one failed store
    // leave 3/5.
    if (data::repo::store_overview(repo, *overview, region_of)) ++counts.refreshed;
  }
  log::info(kLogTarget, "overview sweep done (" + std::to_string(counts.refreshed) + "/" +
                            std::to_string(counts.stale) + " refreshed)");
  return counts;
}

void overview_sweep(std::vector<std::string> tickers, std::shared_ptr<const data::SqliteRepository> repo,
                    data::RuntimeHandle runtime, OverviewClients clients) {
  // Owned by its own pending callback: the timer holds a shared_ptr to the loop, and a sweep that
  // returns without setting another lets the last one go.
  struct Loop : std::enable_shared_from_this<Loop> {
    std::vector<std::string> tickers;
    std::shared_ptr<const data::SqliteRepository> repo;
    data::RuntimeHandle runtime;
    OverviewClients clients;
    void sweep() {
      // A wake-up after shutdown (or once the quit began) ends the loop, so nothing keeps the
      // runtime alive.
      if (runtime.stopped() || runtime.quitting()) return;
      // Ages are measured on the wall clock, as they outlive the process; the timer below uses the
      // runtime's own clock.
      const core::Instant now{
          std::chrono::duration_cast<std::chrono::nanoseconds>(runtime.clock().wall().time_since_epoch())};
      // Each fetch is paced: a runtime that stops must not wait for the whole list.
      overview_sweep_once(tickers, *repo, clients, now,
                          [this] { return runtime.stopped() || runtime.quitting(); });
      // Counted from the end of the sweep: one that runs from 09:00 to 09:10 is followed by the
      // next at 09:10 a day later.
      runtime.clock().call_at(runtime.io(), runtime.clock().now() + kOverviewSweepPeriod,
                              [self = shared_from_this()] { self->sweep(); });
    }
  };
  auto loop = std::make_shared<Loop>();
  loop->tickers = std::move(tickers);
  loop->repo = std::move(repo);
  // Copied, not moved, because the spawn below still needs the handle.
  loop->runtime = runtime;
  loop->clients = std::move(clients);
  runtime.spawn([loop] { loop->sweep(); });
}

}  // namespace vek::app::startup
