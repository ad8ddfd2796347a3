/*
 * Keeps one counter per label for the life of the process and hands out references to it. A stage
 * or round trip is first turned into its label and then looked up like any other, so callers that
 * use the same text add to the same counter. Timers and request counters live in separate tables,
 * each with its own lock; the lock covers the lookup, while counting itself is atomic. The page
 * switch instant stands apart from the tables and belongs to the thread that marked it.
 */
#include "app/logic/support/perf/perf.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "data/net/transport.h"

namespace vek::app::perf {

void PerfMetric::add(uint64_t ms) {
  count_.fetch_add(1, std::memory_order_relaxed);
  total_ms_.fetch_add(ms, std::memory_order_relaxed);
  last_ms_.store(ms, std::memory_order_relaxed);
  uint64_t seen = max_ms_.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends once this value is stored or a larger one
  // is there. With 40 seen and 70 to add, a thread that stores 90 first makes `seen` 90 and the
  // loop stops.
  while (ms > seen && !max_ms_.compare_exchange_weak(seen, ms, std::memory_order_relaxed)) {}
}

namespace {

// Labels are copied into the table, so the counters' views of them stay valid.
template <class T>
T& named(std::string_view label) {
  // Never destroyed: a worker may still count when the process exits.
  static auto* mu = new std::mutex();
  static auto* table = new std::map<std::string, std::unique_ptr<T>, std::less<>>();
  std::lock_guard lock(*mu);
  auto [it, fresh] = table->try_emplace(std::string(label));
  // The counter keeps a view of its label, so it gets the map's key, which later inserts do not
  // move, and not the caller's text.
  if (fresh) it->second = std::make_unique<T>(it->first);
  return *it->second;
}

}  // namespace

PerfMetric& timer(std::string_view label) { return named<PerfMetric>(label); }
RequestCounter& requests(std::string_view label) { return named<RequestCounter>(label); }

// The drain's counter is the stage's, so the usage section reads what the drain records.
PerfMetric& ui_mailbox_drain() { return stage(PerfStage::UiMailboxDrain); }

std::string_view stage_label(PerfStage stage) {
  switch (stage) {
    case PerfStage::SecurityOpenFirstData: return "Security open, first data";
    case PerfStage::SecurityOpenComplete: return "Security open, complete";
    case PerfStage::FundamentalsFromCache: return "Fundamentals from cache";
    case PerfStage::FundamentalsNetworkRefresh: return "Fundamentals network refresh";
    case PerfStage::PortfolioSnapshotRebuild: return "Portfolio snapshot rebuild";
    case PerfStage::UiMailboxDrain: return "UI mailbox drain";
    case PerfStage::OverviewWidgetDerivation: return "Overview widget derivation";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

PerfMetric& stage(PerfStage s) { return timer(stage_label(s)); }

std::string_view round_trip_label(RoundTrip trip) {
  switch (trip) {
    case RoundTrip::CompanyOverview: return "Company overview fetches";
    case RoundTrip::PriceHistory: return "Price history fetches";
    case RoundTrip::FundamentalsRefresh: return "Fundamentals refreshes";
  }
  return "";
}

RequestCounter& round_trips(RoundTrip trip) { return requests(round_trip_label(trip)); }

uint64_t answered_requests_here() { return data::net::answered_on_this_thread(); }

bool tracing_enabled(std::optional<std::string_view> value) { return value && *value != "0"; }

bool tracing_on() {
  static const bool on = [] {
    const char* v = std::getenv("VEK_PERF_LOG");
    // An unset variable gives a null pointer, from which no string_view may be built, so it
    // becomes nullopt.
    return tracing_enabled(v ? std::optional<std::string_view>(v) : std::nullopt);
  }();
  return on;
}

uint64_t elapsed_ms(std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t1) {
  // Must come before the cast below, which would turn a negative span into a huge count.
  if (t1 <= t0) return 0;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
  // Rounds down: 1,999,999 ns is 1 ms.
  return static_cast<uint64_t>(ns) / 1'000'000;
}

std::string trace_line(std::string_view label, uint64_t ms) {
  return "[vek-perf] " + std::string(label) + ": " + std::to_string(ms) + "ms";
}

void record(PerfMetric& metric, uint64_t ms, bool trace) {
  metric.add(ms);
  if (!trace) return;
  // The newline joins the line first, so one write carries it whole.
  std::string line = trace_line(metric.label(), ms) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {
thread_local std::optional<std::chrono::steady_clock::time_point> page_switch;
}  // namespace

void mark_page_switch(std::chrono::steady_clock::time_point at) { page_switch = at; }

std::optional<std::chrono::steady_clock::time_point> page_switch_instant() { return page_switch; }

}  // namespace vek::app::perf
