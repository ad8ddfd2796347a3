/*
 * Answers a list of tickers from the quote cache where it can and sends the rest through up to two
 * pipelines, one of them on the calling thread. Each pipeline claims a ticker, waits for a permit,
 * requests a chart and turns its last complete row into a quote, or a problem into a failure text.
 * Outcomes gather under one mutex; once the workers are joined, the calling thread sorts them into
 * the batch. Plausible quotes enter the cache as they are fetched, and the cache is pruned last.
 */
#include "data/yahoo/quotes.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "data/yahoo/chart_answer.h"
#include "data/yahoo/connector.h"
#include "data/yahoo/day_change.h"
#include "data/yahoo/vocabulary.h"
#include "log/log.h"

namespace vek::data::yahoo {

namespace {
namespace quotes_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo";

// One ticker's result: either the quote is set or the failure text tells why not. Region and
// currency come only with a quote.
struct QuoteOutcome {
  std::string ticker;
  std::optional<core::Quote> quote;
  std::optional<std::string_view> region;
  std::optional<core::Currency> currency;
  std::string failure;
  bool network_failure = false;
};

QuoteOutcome quote_failure(const std::string& ticker, std::string message, bool network) {
  QuoteOutcome out;
  out.ticker = ticker;
  out.failure = std::move(message);
  out.network_failure = network;
  return out;
}

// The bar's time, or the wall clock's when the time type cannot hold it.
core::Instant quote_bar_instant(int64_t seconds, const Clock& clock) {
  // The largest count of seconds whose nanoseconds still fit 64 signed bits: 9223372036 either
  // way.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000;
  if (seconds > kLimit || seconds < -kLimit) return core::Instant(clock.wall().time_since_epoch());
  return core::Instant(std::chrono::seconds(seconds));
}

bool blank(const std::optional<std::string>& s) {
  return !s || s->find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

vek::Result<ChartAnswer, YahooError> request_quote_chart(const YahooClient& client,
                                                         const std::string& ticker) {
  const Connector* connector = client.connector();
  // Having no connector is reported as a connection failure, so it counts toward stopping the call
  // early.
  if (!connector)
    return Err(YahooError{YahooError::Kind::Connection,
                          "connection to yahoo! finance server failed: no connection"});
  // Counted from here, after the caller's wait for a permit, so pacing does not use up the 15
  // seconds.
  const auto deadline = client.clock().now() + kQuoteDeadline;
  auto answer = fetch_chart(
      *connector, ticker,
      {{"symbol", ticker}, {"interval", "1d"}, {"range", "5d"}, {"events", "div|split|capitalGains"}},
      deadline);
  // An answer that came in after the deadline is dropped, even if it decoded.
  if (answer && client.clock().now() > deadline)
    return Err(YahooError{YahooError::Kind::TimedOut, "request timed out"});
  return answer;
}

QuoteOutcome fetch_one_quote(const YahooClient& client, const std::string& ticker,
                             Clock::TimePoint call_start) {
  wait_rate_limit(client);
  log::debug(kLogTarget, "fetching yahoo quote", {{"ticker", ticker}});
  auto answer = request_quote_chart(client, ticker);
  if (!answer) {
    const YahooError& e = answer.error();
    switch (e.kind) {
      case YahooError::Kind::TimedOut:
        log::warn(kLogTarget, "yahoo quote fetch timed out", {{"ticker", ticker}});
        return quote_failure(ticker, "request timed out", true);
      case YahooError::Kind::EmptyDataSet:
      case YahooError::Kind::Inconsistent:
        log::warn(kLogTarget, "yahoo returned no quote data", {{"ticker", ticker}, {"error", e.message}});
        return quote_failure(ticker, e.message, false);
      // Of the kinds that land here only Connection marks the service as unreached; a rate-limit
      // or undecodable answer shows that it responded.
      default:
        log::warn(kLogTarget, "yahoo quote fetch failed", {{"ticker", ticker}, {"error", e.message}});
        return quote_failure(ticker, e.message, e.kind == YahooError::Kind::Connection);
    }
  }
  const ChartRow* latest = latest_complete_row(*answer);
  if (!latest) {
    log::warn(kLogTarget, "yahoo returned no quote data",
              {{"ticker", ticker}, {"error", std::string(kEmptyDataSet)}});
    return quote_failure(ticker, std::string(kEmptyDataSet), false);
  }

  const ChartMeta& meta = answer->meta;
  QuoteOutcome out;
  out.ticker = ticker;
  // The full name is preferred; the short one steps in when it is absent or only white space.
  const auto& exchange = blank(meta.full_exchange_name) ? meta.exchange_name : meta.full_exchange_name;
  if (exchange) out.region = exchange_region(*exchange);
  if (meta.currency) out.currency = quote_currency(*meta.currency);

  std::vector<const ChartRow*> complete;
  for (const ChartRow& r : answer->rows) {
    if (r.complete()) complete.push_back(&r);
  }
  std::optional<core::Decimal> from_bars;
  // The bar before the last complete one. Rows closing at 10, 11, nothing and 12 leave three
  // complete ones, and 11 is taken.
  if (complete.size() >= 2 && complete[complete.size() - 2]->close->is_positive())
    from_bars = complete[complete.size() - 2]->close;
  const DayChange change = day_change(meta.previous_close, from_bars, *latest->close);

  core::Quote quote;
  quote.security_id = core::SecurityId(ticker);
  quote.ts = quote_bar_instant(latest->timestamp, client.clock());
  quote.last = *latest->close;
  quote.previous_close = change.previous_close;
  quote.day_change = change.change;
  quote.source = "yahoo";
  quote.currency = out.currency;

  // An implausible quote still goes back to the caller; an older cached one is left as it is.
  if (change.implausible) {
    log::warn(
        kLogTarget, "implausible day move; skipping cache to force refetch next cycle",
        {{"ticker", ticker},
         {"last", quote.last.to_string()},
         {"previous_close", change.previous_close ? change.previous_close->to_string() : std::string()}});
  } else {
    // Stamped with the start of the whole call, so time spent waiting for permits already counts
    // as age.
    client.quote_cache().store(ticker, quote, call_start, client.config().quote_ttl);
  }
  out.quote = std::move(quote);
  return out;
}

}  // namespace quotes_detail
}  // namespace

QuoteBatch fetch_quotes(const YahooClient& client, std::span<const std::string> tickers, bool force) {
  using namespace quotes_detail;  // NOLINT: function scope
  const Clock::TimePoint start = client.clock().now();
  QuoteBatch batch;
  std::vector<std::string> to_fetch;
  for (const std::string& ticker : tickers) {
    if (!force) {
      if (auto cached = client.quote_cache().lookup(ticker, client.clock().now())) {
        batch.quotes.push_back(std::move(*cached));
        continue;
      }
    }
    to_fetch.push_back(ticker);
  }

  // Two pipelines take the next ticker as each finishes; outcomes in finishing order. When
  // the first answers all fail to reach the service, the rest are not asked: offline, each
  // would wait for the pace and fail the same way.
  std::vector<QuoteOutcome> outcomes;
  std::mutex outcomes_mu;
  std::atomic<size_t> next{0};
  // This flag and the counter below are read and written only under outcomes_mu.
  bool reached = false;
  size_t unreached = 0;
  auto pipeline = [&] {
    for (size_t i = next++; i < to_fetch.size(); i = next++) {
      QuoteOutcome outcome = fetch_one_quote(client, to_fetch[i], start);
      std::lock_guard lock(outcomes_mu);
      if (outcome.network_failure)
        ++unreached;
      else
        reached = true;
      outcomes.push_back(std::move(outcome));
      // The other pipeline may still be inside a request. With ten tickers and no connection, four
      // failures stop one pipeline, the other ends after the fifth, and five are not asked.
      if (!reached && unreached >= kUnreachedBeforeStop) return;
    }
  };
  {
    // A jthread joins when this block ends, so outcomes can be read below without the lock. The
    // calling thread is the first pipeline, so a single ticker starts no thread.
    std::vector<std::jthread> workers;
    for (size_t w = 1; w < std::min(kQuoteRequestsInFlight, to_fetch.size()); ++w)
      workers.emplace_back(pipeline);
    if (!to_fetch.empty()) pipeline();
  }

  batch.attempted = outcomes.size();
  batch.not_asked = to_fetch.size() - std::min(to_fetch.size(), outcomes.size());
  for (QuoteOutcome& o : outcomes) {
    if (!o.quote) {
      ++batch.failed;
      if (o.network_failure) ++batch.network_failures;
      batch.failures.emplace_back(o.ticker, std::move(o.failure));
      continue;
    }
    // Cache hits bring no region or currency entry; these come from fetched answers alone.
    if (o.region) batch.regions.emplace_back(o.ticker, std::string(*o.region));
    if (o.currency) batch.currencies.emplace_back(o.ticker, *o.currency);
    batch.quotes.push_back(std::move(*o.quote));
  }
  client.quote_cache().prune(client.clock().now());
  return batch;
}

QuoteBatch fetch_quote(const YahooClient& client, std::span<const std::string> tickers) {
  return fetch_quotes(client, tickers, false);
}

}  // namespace vek::data::yahoo
