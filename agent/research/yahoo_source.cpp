/*
 * Turns blocking client calls into operations that answer through a callback. Each live method
 * packs its call and arguments into a closure and hands it to one guard, which refuses early or
 * sets a deadline, listens for cancellation and puts the closure on a runtime worker. Worker,
 * deadline and cancellation then compete for one shared outcome; the first to take the reply out
 * of it settles the operation, and the others find nothing left to do. Client failures are
 * converted to agent errors before they reach that outcome. The local search goes round all of
 * this and runs on the calling thread.
 */
#include "agent/research/yahoo_source.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "agent/server/deadline.h"
#include "data/search/index.h"
#include "data/yahoo/bar_fetch.h"
#include "data/yahoo/client.h"
#include "data/yahoo/search.h"
#include "data/yahoo_overview/fetch.h"
#include "data/yahoo_profile/fetch.h"

namespace vek::agent::research {

namespace {
namespace yahoo_source_detail {

// One operation's outcome, delivered once: by the work, by the deadline, or not at all
// when the caller gave up first.
template <class T>
class Outcome {
 public:
  explicit Outcome(AgentReply<T> reply) : reply_(std::move(reply)) {}

  // Comes after construction because the deadline and cancel callbacks both need the outcome to
  // exist first. Until it runs, deadline_ stays 0 and take has no deadline to withdraw.
  void arm(server::DeadlineId deadline, CancelRegistration registration) {
    std::lock_guard lock(mu_);
    deadline_ = deadline;
    registration_ = std::move(registration);
  }
  bool settled() const {
    std::lock_guard lock(mu_);
    return !reply_;
  }
  // The reply runs after take has released the mutex, so a callback that takes long or comes back
  // to this outcome does not block on mu_.
  void finish(AgentResult<T> result) {
    if (auto reply = take(true)) (*reply)(std::move(result));
  }
  // On the cancelling thread, which may not drop the registration it runs from.
  void abandon() { take(false); }

 private:
  // The one place where the operation is settled. Under the mutex, the first caller leaves with
  // the reply and each later one gets nullopt. For example, if the deadline fires while the client
  // call is still running, the worker's finish finds no reply and its result is discarded.
  std::optional<AgentReply<T>> take(bool drop_registration) {
    std::optional<AgentReply<T>> reply;
    // Declared outside the locked block so that a registration moved into it is destroyed only
    // after mu_ is released.
    CancelRegistration registration;
    server::DeadlineId deadline = 0;
    {
      std::lock_guard lock(mu_);
      if (!reply_) return std::nullopt;
      reply = std::move(reply_);
      // Moving from an optional leaves it engaged, so without this reset the `!reply_` tests here
      // and in settled would still see a reply, and the operation could be settled twice.
      reply_.reset();
      deadline = deadline_;
      if (drop_registration) registration = std::move(registration_);
    }
    if (deadline != 0) server::withdraw_deadline(deadline);
    return reply;
  }

  mutable std::mutex mu_;
  std::optional<AgentReply<T>> reply_;
  server::DeadlineId deadline_ = 0;
  CancelRegistration registration_;
};

// Rounds towards the past on both sides of the epoch: 1.9 s after it gives 1, and 0.5 s before it
// gives -1, where plain truncation would give 0.
int64_t unix_seconds(core::Instant t) {
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// The closures hold their own shared pointer to the client and own their arguments, and none
// captures `this`, so work still queued or running does not depend on the source staying alive.
class YahooResearchSource final : public ResearchSource {
 public:
  YahooResearchSource(YahooClients clients, data::RuntimeHandle runtime, ResearchOptions options)
      : clients_(std::move(clients)), runtime_(std::move(runtime)), options_(std::move(options)) {}

  void fetch_quotes(std::vector<std::string> tickers, bool refresh, CancelToken cancel,
                    AgentReply<std::vector<core::Quote>> reply) override {
    guarded<std::vector<core::Quote>>(
        clients_.market != nullptr, "market", std::move(cancel), std::move(reply),
        [market = clients_.market, tickers = std::move(tickers), refresh] {
          return quotes_outcome(data::yahoo::fetch_quotes(*market, tickers, refresh));
        });
  }

  void fetch_bars(std::string symbol, core::Instant start, core::Instant end, std::string interval,
                  CancelToken cancel, AgentReply<std::vector<core::PriceBar>> reply) override {
    guarded<std::vector<core::PriceBar>>(
        clients_.market != nullptr, "market", std::move(cancel), std::move(reply),
        [market = clients_.market, symbol = std::move(symbol), interval = std::move(interval), start,
         end]() -> AgentResult<std::vector<core::PriceBar>> {
          auto bars =
              data::yahoo::fetch_bars(*market, symbol, interval, unix_seconds(start), unix_seconds(end));
          if (!bars) return Err(from_client_error(bars.error()));
          std::vector<core::PriceBar> sorted = std::move(bars).value();
          // Gives the oldest-first order the interface promises, whatever order the client
          // returned. Being stable, it leaves bars with equal timestamps in the client's order.
          std::stable_sort(sorted.begin(), sorted.end(),
                           [](const core::PriceBar& a, const core::PriceBar& b) { return a.ts < b.ts; });
          return sorted;
        });
  }

  void fetch_overview(std::string symbol, CancelToken cancel,
                      AgentReply<core::CompanyOverview> reply) override {
    guarded<core::CompanyOverview>(
        clients_.overview != nullptr, "overview", std::move(cancel), std::move(reply),
        [overview = clients_.overview, symbol = std::move(symbol)]() -> AgentResult<core::CompanyOverview> {
          auto fetched = data::yahoo_overview::fetch_overview(*overview, symbol);
          if (!fetched) return Err(from_client_error(fetched.error()));
          return std::move(fetched).value();
        });
  }

  void fetch_profile(std::string symbol, CancelToken cancel, AgentReply<core::SectorProfile> reply) override {
    guarded<core::SectorProfile>(
        clients_.profile != nullptr, "profile", std::move(cancel), std::move(reply),
        [profile = clients_.profile, symbol = std::move(symbol)]() -> AgentResult<core::SectorProfile> {
          auto fetched = data::yahoo_profile::fetch_profile(*profile, symbol);
          if (!fetched) return Err(from_client_error(fetched.error()));
          // Only the profile part of the fetched value goes on to the agent.
          return std::move(fetched).value().profile;
        });
  }

  void search_symbols(std::string query, size_t limit, CancelToken cancel,
                      AgentReply<std::vector<RemoteSymbolHit>> reply) override {
    guarded<std::vector<RemoteSymbolHit>>(
        clients_.market != nullptr, "market", std::move(cancel), std::move(reply),
        [market = clients_.market, query = std::move(query),
         limit]() -> AgentResult<std::vector<RemoteSymbolHit>> {
          auto hits = data::yahoo::search_symbols(*market, query, limit);
          if (!hits) return Err(from_client_error(hits.error()));
          std::vector<RemoteSymbolHit> out;
          out.reserve(hits->size());
          for (auto& h : *hits)
            out.push_back({std::move(h.symbol), std::move(h.name), std::move(h.exchange)});
          return out;
        });
  }

  std::vector<core::SearchHit> search_local(const std::string& query, size_t limit) const override {
    if (!clients_.index) return {};
    return clients_.index->search(query, limit);
  }

 private:
  // The live-request guard: the offline refusal before anything else, then the refusal of a
  // source built without the client the work needs, then the work on a worker under the
  // deadline. A result that arrives after the deadline is dropped.
  template <class T, class Work>
  void guarded(bool has_client, std::string_view client, CancelToken cancel, AgentReply<T> reply,
               Work work) const {
    // Both refusals call the reply on the caller's thread before this function returns, so a
    // caller must be ready for its callback to run inside the call. Nothing has been scheduled at
    // that point.
    if (options_.offline && options_.offline->load()) return reply(Err(offline_error()));
    if (!has_client) return reply(Err(client_missing(client)));
    auto outcome = std::make_shared<Outcome<T>>(std::move(reply));
    // The clock starts before the work is queued, so waiting for a worker counts too: with a 30 s
    // deadline, 10 s in the queue leaves 20 s for the client call.
    const server::DeadlineId deadline =
        server::set_deadline(std::chrono::steady_clock::now() + options_.deadline,
                             [outcome] { outcome->finish(Err(research_timed_out())); });
    // The cancel callback is registered while the arguments are evaluated, before arm locks the
    // mutex, so registering never happens with mu_ held.
    outcome->arm(deadline, cancel.on_cancel([outcome] { outcome->abandon(); }));
    runtime_.spawn([outcome, work = std::move(work)]() mutable {
      // Spares the blocking client call when the deadline or a cancellation came while the work
      // was queued. Once the call has begun nothing here interrupts it, as the work is given no
      // cancel token; it runs to its end and finish drops a late result.
      if (outcome->settled()) return;
      outcome->finish(work());
    });
  }

  YahooClients clients_;
  data::RuntimeHandle runtime_;
  ResearchOptions options_;
};

}  // namespace yahoo_source_detail
}  // namespace

AgentError offline_error() {
  return AgentError{"Vek reports the machine is offline", false, ErrorCode::NetworkOffline};
}

AgentError research_timed_out() {
  return AgentError{"research request timed out after " + std::to_string(kResearchTimeout.count()) + "s",
                    true, ErrorCode::Timeout};
}

AgentError client_missing(std::string_view client) {
  return AgentError{"no " + std::string(client) + " client is configured for research", false,
                    ErrorCode::UpstreamError};
}

AgentError from_client_error(const core::CoreError& error) { return AgentError::from_core(error); }

AgentError from_client_error(const data::DataError& error) {
  // Transport failures are rewrapped as core network errors so that they get the same agent error
  // as a network error from the other clients.
  if (error.is<data::DataError::Http>()) return AgentError::from_core(core::CoreError::network(error.fmt()));
  return AgentError::from_core(error.to_string());
}

AgentResult<std::vector<core::Quote>> quotes_outcome(data::yahoo::QuoteBatch batch) {
  // One quote is enough for success: 1 quote and 2 failures return the quote, and the failures are
  // not reported. A batch with neither quotes nor failures is an empty success. Only failures
  // without a single quote reach the error below, where two of them read "A: x; B: y" after the
  // prefix.
  if (!batch.quotes.empty() || batch.failures.empty()) return std::move(batch.quotes);
  std::string joined;
  for (const auto& [ticker, message] : batch.failures) {
    if (!joined.empty()) joined += "; ";
    joined += ticker + ": " + message;
  }
  return Err(AgentError{"quote fetch failed for all tickers: " + joined, true, ErrorCode::UpstreamError});
}

std::shared_ptr<ResearchSource> yahoo_research_source(YahooClients clients, data::RuntimeHandle runtime,
                                                      ResearchOptions options) {
  return std::make_shared<yahoo_source_detail::YahooResearchSource>(std::move(clients), std::move(runtime),
                                                                    std::move(options));
}

}  // namespace vek::agent::research
