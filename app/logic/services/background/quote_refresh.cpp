/*
 * Runs the quote step of a cycle: choose the tickers, fetch them in one batch, judge from the
 * failures whether the network is up, store the results and report them. Ticker symbols are what
 * the service knows and security ids are what the repository keys quotes by, so the cycle's ticker
 * map is consulted at each crossing. The set of ids in flight is shared under a mutex; it is
 * filled before the blocking fetch and emptied as quotes are stored, with a final sweep for the
 * rest. The verdict on the network is kept in the loop and also sets the cycle's offline flag,
 * which the price-bar phase reads.
 */
#include "app/logic/services/background/quote_refresh.h"

#include <unordered_map>
#include <vector>

#include "app/logic/services/background/background_filters.h"
#include "app/logic/services/background/log_target.h"
#include "core/market_hours.h"
#include "core/unicode.h"
#include "data/repo/audit.h"
#include "data/repo/quotes.h"
#include "data/repo/sector_profiles.h"
#include "data/repo/settings.h"
#include "log/log.h"

namespace vek::app::background {

namespace {

// Leaves out the tickers whose stored quote is newer than the last close; gives how many.
uint64_t drop_current_quotes(LoopState& loop, const Cycle& cycle, core::Instant last_close,
                             std::vector<std::string>& fetch) {
  services::QuoteSkipContext skip;
  skip.security_by_symbol.insert(cycle.quote_ticker_map.begin(), cycle.quote_ticker_map.end());
  // A failed read keeps every ticker.
  if (auto stored = data::repo::load_last_fetch_map(*loop.repo))
    skip.stored_at_by_security.insert(stored->begin(), stored->end());
  skip.cutoff = unix_seconds(last_close);
  // A true answer from skip_current_quote means the ticker is to be fetched, hence the negation.
  // The tally builds up in the context during the erase, so it is read only afterwards.
  std::erase_if(fetch,
                [&](const std::string& ticker) { return !services::skip_current_quote(skip, ticker); });
  return skip.skipped;
}

void mark_in_flight(LoopState& loop, const Cycle& cycle, const std::vector<std::string>& tickers, bool add) {
  std::lock_guard lock(loop.quotes_in_flight->mu);
  for (const std::string& t : tickers) {
    auto it = cycle.quote_ticker_map.find(t);
    // A ticker without a security has no id to mark; store_quotes counts it as failed if a quote
    // for it arrives.
    if (it == cycle.quote_ticker_map.end()) continue;
    if (add)
      loop.quotes_in_flight->value.insert(it->second);
    else
      loop.quotes_in_flight->value.erase(it->second);
  }
}

// Stores each quote under its security; gives how many could not be stored.
uint64_t store_quotes(LoopState& loop, const Cycle& cycle, std::vector<core::Quote>& quotes) {
  uint64_t failed = 0;
  for (core::Quote& q : quotes) {
    // The batch carries the ticker in the id field. It is copied out first because the field is
    // overwritten with the real security id before storing.
    const std::string ticker = q.security_id.str();
    auto it = cycle.quote_ticker_map.find(ticker);
    if (it == cycle.quote_ticker_map.end()) {
      log::warn(kLogTarget, "no security_id mapping for ticker", {{"ticker", ticker}});
      ++failed;
      continue;
    }
    q.security_id = core::SecurityId(it->second);
    if (auto stored = data::repo::upsert_quote(*loop.repo, q); !stored) {
      log::warn(kLogTarget, "failed to upsert quote: " + stored.error().fmt());
      ++failed;
    }
    // Released quote by quote, whether or not the write succeeded, so a security stops showing as
    // in flight once its own quote is dealt with. The lock is taken after the database write and
    // not held across it.
    std::lock_guard lock(loop.quotes_in_flight->mu);
    loop.quotes_in_flight->value.erase(it->second);
  }
  return failed;
}

void correct_regions_and_currencies(LoopState& loop, const Cycle& cycle, const QuoteBatch& batch) {
  for (const auto& [ticker, region] : batch.regions) {
    if (auto r = data::repo::set_security_region(*loop.repo, ticker, region); !r)
      log::warn(kLogTarget, "failed to set security region: " + r.error().fmt(), {{"ticker", ticker}});
  }
  for (const auto& [ticker, currency] : batch.currencies) {
    const std::string upper = core::unicode::ascii_upper(ticker);
    auto known = cycle.ticker_currency.find(upper);
    // The known currencies are looked up by upper-case ticker, and an unchanged one is not written
    // again. Regions have no such comparison and are written each time.
    if (known != cycle.ticker_currency.end() && known->second == currency) continue;
    if (auto r = data::repo::set_security_currency(*loop.repo, upper, currency); !r)
      log::warn(kLogTarget, "failed to set security currency: " + r.error().fmt(), {{"ticker", ticker}});
  }
}
}  // namespace

MarketClock market_clock(core::Instant now) {
  return {core::market_hours::is_regular_session_open(now), core::market_hours::last_session_close(now)};
}

std::optional<state::NetworkState> network_verdict(uint64_t fetched, uint64_t network_failed,
                                                   bool single_is_online) {
  // With nothing attempted there is no evidence either way, so callers leave the published state
  // as it was.
  if (fetched == 0) return std::nullopt;
  // One ticker that got past the network is enough: 4 network failures out of 5 is online, 5 out
  // of 5 is offline. A lone failure, 1 of 1, is online when single_is_online is set and offline
  // otherwise.
  if (network_failed < fetched || (single_is_online && fetched == 1)) return state::NetworkState::Online;
  return state::NetworkState::Offline;
}

std::string unpriced_list(std::span<const std::pair<std::string, std::string>> failures) {
  std::string text;
  // At most three tickers are named: failures of A, B, C, D and E give "A, B, C, +2 more".
  for (size_t i = 0; i < failures.size() && i < 3; ++i) {
    if (i) text += ", ";
    text += failures[i].first;
  }
  if (failures.size() > 3) text += ", +" + std::to_string(failures.size() - 3) + " more";
  return text;
}

void publish_network_state(LoopState& loop, state::NetworkState state) {
  // Only a change is sent, so receivers are not woken by a cycle that confirms the current state.
  if (state == loop.network) return;
  loop.network = state;
  loop.cells.network_state.send(state);
}

void probe_connectivity(LoopState& loop) {
  std::string ticker;
  {
    // The ticker is copied inside this block so that the lock is released before the fetch, which
    // blocks.
    std::lock_guard lock(loop.benchmark_ticker->mu);
    ticker = loop.benchmark_ticker->value;
  }
  const std::vector<std::string> tickers{ticker};
  // Never a cached answer: the point is to reach the service.
  const QuoteBatch batch = loop.market->fetch_quotes(tickers, true);
  // The probe asks for a single ticker, so that one network failure has to count as offline; the
  // lenient reading used by the refresh would never report it.
  if (auto state = network_verdict(batch.attempted, batch.network_failures, false))
    publish_network_state(loop, *state);
}

void refresh_quotes(LoopState& loop, Cycle& cycle) {
  // Being forced has two effects below: current quotes are not left out after hours, and the fetch
  // bypasses the quote cache.
  cycle.quotes_forced = cycle.first_cycle || cycle.prices_requested;
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(loop.clock->wall());
  const MarketClock market = market_clock(now);

  std::vector<std::string> fetch = cycle.quote_list;
  uint64_t skipped = 0;
  if (!market.open && !loop.always_open->load() && !cycle.quotes_forced)
    skipped = drop_current_quotes(loop, cycle, market.last_close, fetch);

  // Marked before the fetch, because the call blocks and the ids must be visible as pending
  // meanwhile.
  mark_in_flight(loop, cycle, fetch, true);
  QuoteBatch batch;
  if (!fetch.empty()) batch = loop.market->fetch_quotes(fetch, cycle.quotes_forced);

  // Cleared first, so a cycle without a verdict counts as online even if the published state still
  // says otherwise.
  cycle.offline = false;
  if (auto state = network_verdict(batch.attempted, batch.network_failures, true)) {
    publish_network_state(loop, *state);
    cycle.offline = *state == state::NetworkState::Offline;
  }

  const uint64_t store_failed = store_quotes(loop, cycle, batch.quotes);
  correct_regions_and_currencies(loop, cycle, batch);
  // Sweeps up the securities for which no quote came back; those with one were already released,
  // and erasing an absent id does nothing.
  mark_in_flight(loop, cycle, fetch, false);

  if (skipped > 0)
    push_sync(loop, false, "Skipped " + std::to_string(skipped) + " ticker(s) (data current after-hours)");
  if (store_failed >= 1) push_sync(loop, true, "Failed to save " + std::to_string(store_failed) + " quotes");
  // Offline, the unpriced tickers say nothing of the securities: one line says why.
  const bool unreached = cycle.offline && batch.quotes.empty();
  if (!batch.failures.empty() && !unreached)
    push_sync(loop, true,
              "Could not price " + std::to_string(batch.failures.size()) +
                  " ticker(s): " + unpriced_list(batch.failures));
  std::string summary = "Refreshed " + std::to_string(batch.quotes.size()) + " holdings";
  if (!batch.failures.empty()) summary += " (" + std::to_string(batch.failures.size()) + " failed)";
  if (unreached) {
    summary = "Quotes not refreshed: the market-data service can't be reached; stored quotes kept";
    // The service's own words are for the log, not for the person.
    if (!batch.failures.empty())
      log::warn(kLogTarget, "quote service unreachable: " + batch.failures.front().second);
  }
  push_sync(loop, unreached, summary);

  // The audit entry is written for an unreached cycle too, with the text that says stored quotes
  // were kept.
  if (auto r = data::repo::record_audit(*loop.repo, data::stored::AuditAction::Kind::Sync, summary,
                                        data::stored::AuditActor::Sync);
      !r)
    log::warn(kLogTarget, "failed to write quote-refresh audit entry: " + r.error().fmt());

  // A refresh that stored nothing makes no figure younger.
  if (unreached) return;
  // The clock is read again, so the stamp tells when the refresh finished, not when it began. It
  // is sent on even if saving the setting fails.
  const core::Instant done = std::chrono::time_point_cast<std::chrono::nanoseconds>(loop.clock->wall());
  if (auto r = data::repo::set_setting(*loop.repo, kLastYahooSetting, core::format_rfc3339_offset(done)); !r)
    log::warn(kLogTarget, "failed to persist sync.last_yahoo_at: " + r.error().fmt());
  loop.cells.last_quote_refresh.send(done);
}

}  // namespace vek::app::background
