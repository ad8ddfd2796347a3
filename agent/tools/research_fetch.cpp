/*
 * Gathers one company overview per ticker in three stages: read the stored copies, settle the
 * budget for those that need fetching, then run the fetches a few at a time. An Entry carries each
 * ticker through the stages, and a filled result means that ticker is finished. Entries keep
 * request order while a separate list of positions names those still due, so fetches may finish in
 * any order without disturbing the answer. When nothing is due the reply is made directly;
 * otherwise LiveRun takes over the entries and the reply.
 */
#include "agent/tools/research_fetch.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "agent/readonly/market.h"

namespace vek::agent::tools {

namespace {
namespace research_fetch_detail {

struct Entry {
  std::string ticker;
  std::optional<core::CompanyOverview> stored;
  std::optional<AgentResult<CompanyCopy>> result;  // none while a live fetch is due
};

// The limit itself counts as aged: a copy fetched exactly 24 hours ago is due again, one of 23:59
// is not.
bool aged(const core::CompanyOverview& copy, core::Instant now) {
  return now - copy.fetched_at >= kOverviewFreshFor;
}

CompanyCopy fallback(core::CompanyOverview copy, core::Instant now) {
  // Worked out before the copy is moved from on the next line.
  const bool stale = aged(copy, now);
  return CompanyCopy{std::move(copy), stale};
}

// Empties the entries, and dereferences each result unchecked, so it may run only once every entry
// has one.
std::vector<OverviewOutcome> outcomes_of(std::vector<Entry>& entries) {
  std::vector<OverviewOutcome> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back({std::move(e.ticker), std::move(*e.result)});
  return out;
}

// The live phase: the due fetches in order, at most four open at once; the last one to
// finish answers.
class LiveRun : public std::enable_shared_from_this<LiveRun> {
 public:
  LiveRun(std::vector<Entry> entries, std::vector<size_t> due, core::Instant now,
          std::shared_ptr<ResearchSource> source, CancelToken cancel,
          AgentReply<std::vector<OverviewOutcome>> reply)
      : entries_(std::move(entries)),
        due_(std::move(due)),
        now_(now),
        source_(std::move(source)),
        cancel_(std::move(cancel)),
        reply_(std::move(reply)) {}

  // Starts fetches while fewer than four are open; a source that answers at once re-enters
  // through finish().
  void launch() {
    for (;;) {
      size_t position = 0;
      {
        // The lock covers only the choice of the next fetch. It must be released before the source
        // is called, because a source that answers at once enters finish() on this thread, and
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(mu_);
        if (next_ == due_.size() || open_ == kOverviewFetchesAtOnce) return;
        position = due_[next_++];
        ++open_;
      }
      // The callback's shared pointer keeps the run alive until the answer arrives.
      source_->fetch_overview(entries_[position].ticker, cancel_,
                              [self = shared_from_this(), position](AgentResult<core::CompanyOverview> r) {
                                self->finish(position, std::move(r));
                              });
    }
  }

 private:
  void finish(size_t position, AgentResult<core::CompanyOverview> fetched) {
    bool last = false;
    {
      std::lock_guard lock(mu_);
      Entry& e = entries_[position];
      if (fetched)
        e.result = CompanyCopy{std::move(fetched).value(), false};
      else if (e.stored)
        e.result = fallback(std::move(*e.stored), now_);
      else
        e.result = Err(std::move(fetched).error());
      --open_;
      // Counted under the lock, so exactly one call sees the final count and the reply is made
      // once.
      last = ++finished_ == due_.size();
    }
    // No fetch is open any more, so the entries can be read without the lock.
    if (last) return reply_(outcomes_of(entries_));
    launch();
  }

  std::mutex mu_;
  std::vector<Entry> entries_;
  const std::vector<size_t> due_;
  const core::Instant now_;
  std::shared_ptr<ResearchSource> source_;
  CancelToken cancel_;
  AgentReply<std::vector<OverviewOutcome>> reply_;
  // Index into due_, not into entries_.
  size_t next_ = 0;
  size_t open_ = 0;
  size_t finished_ = 0;
};

}  // namespace research_fetch_detail
}  // namespace

void research_fetch(const ResearchScope& scope, std::vector<std::string> tickers, bool refresh,
                    CancelToken cancel, AgentReply<std::vector<OverviewOutcome>> reply) {
  using namespace research_fetch_detail;
  if (tickers.size() > kMaxOverviewTickers)
    return reply(Err(AgentError::invalid_params("at most " + std::to_string(kMaxOverviewTickers) +
                                                " tickers per call, got " + std::to_string(tickers.size()))));
  // One instant for the whole call, so all tickers are measured against the same age limit.
  const core::Instant now = scope.now ? scope.now() : core::now_utc();

  // Stored copies, one read after another.
  std::vector<Entry> entries;
  entries.reserve(tickers.size());
  for (auto& ticker : tickers) {
    auto stored = readonly::get_overview(scope.pool, ticker);
    // A failed read ends the call before any token is taken.
    if (!stored) return reply(Err(std::move(stored).error()));
    Entry e{std::move(ticker), std::move(stored).value(), std::nullopt};
    // Moving from stored leaves the optional set but its content spent; the filled result keeps
    // later stages away from it.
    if (e.stored && !refresh && !aged(*e.stored, now)) e.result = CompanyCopy{std::move(*e.stored), false};
    entries.push_back(std::move(e));
  }

  // Every budget decision before any fetch starts.
  std::vector<size_t> due;
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (e.result) continue;
    auto token = take_research_token(scope);
    if (token) {
      due.push_back(i);
    } else if (e.stored) {
      // With refresh set, a copy two hours old can end up here when the budget refuses; it is then
      // returned with stale = false.
      e.result = fallback(std::move(*e.stored), now);
    } else {
      e.result = Err(std::move(token).error());
    }
  }
  // Also the way out without a source: every token request fails then, so LiveRun never holds a
  // null one.
  if (due.empty()) return reply(outcomes_of(entries));
  auto run = std::make_shared<LiveRun>(std::move(entries), std::move(due), now, scope.source,
                                       std::move(cancel), std::move(reply));
  run->launch();
}

}  // namespace vek::agent::tools
