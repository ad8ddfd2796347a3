#pragma once
// Session performance counters: how often a timed operation ran and how long it took, in
// whole milliseconds, kept in lock-free atomics any thread may add to; and the trace line
// each timing writes to standard error when VEK_PERF_LOG asks for it.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vek::app::perf {

class PerfMetric {
 public:
  explicit constexpr PerfMetric(std::string_view label) : label_(label) {}

  std::string_view label() const { return label_; }
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }
  uint64_t total_ms() const { return total_ms_.load(std::memory_order_relaxed); }
  uint64_t last_ms() const { return last_ms_.load(std::memory_order_relaxed); }
  uint64_t max_ms() const { return max_ms_.load(std::memory_order_relaxed); }

  // One run of `ms`; each of the four figures is its own atomic step, no lock.
  void add(uint64_t ms);

 private:
  std::string_view label_;
  std::atomic<uint64_t> count_{0};
  std::atomic<uint64_t> total_ms_{0};
  std::atomic<uint64_t> last_ms_{0};
  std::atomic<uint64_t> max_ms_{0};
};

// The counter of the window's mailbox drain ("UI mailbox drain").
PerfMetric& ui_mailbox_drain();

// A count of network requests started, under its label.
class RequestCounter {
 public:
  explicit constexpr RequestCounter(std::string_view label) : label_(label) {}
  std::string_view label() const { return label_; }
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }
  void add() { count_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::string_view label_;
  std::atomic<uint64_t> count_{0};
};

// The process's timer and request counter of a label, made at first use and kept.
PerfMetric& timer(std::string_view label);
RequestCounter& requests(std::string_view label);

// The stages the usage section always lists, in its order.
enum class PerfStage : uint8_t {
  SecurityOpenFirstData,
  SecurityOpenComplete,
  FundamentalsFromCache,
  FundamentalsNetworkRefresh,
  PortfolioSnapshotRebuild,
  UiMailboxDrain,
  OverviewWidgetDerivation,
};
inline constexpr std::array<PerfStage, 7> kPerfStages = {
    PerfStage::SecurityOpenFirstData,    PerfStage::SecurityOpenComplete,
    PerfStage::FundamentalsFromCache,    PerfStage::FundamentalsNetworkRefresh,
    PerfStage::PortfolioSnapshotRebuild, PerfStage::UiMailboxDrain,
    PerfStage::OverviewWidgetDerivation,
};
std::string_view stage_label(PerfStage stage);  // "Security open, first data" …
// The stage's timer, the one `timer` keeps under its label.
PerfMetric& stage(PerfStage stage);

// The network round trips the usage section counts, in its order.
enum class RoundTrip : uint8_t { CompanyOverview, PriceHistory, FundamentalsRefresh };
inline constexpr std::array<RoundTrip, 3> kRoundTrips = {RoundTrip::CompanyOverview, RoundTrip::PriceHistory,
                                                         RoundTrip::FundamentalsRefresh};
std::string_view round_trip_label(RoundTrip trip);  // "Company overview fetches" …
RequestCounter& round_trips(RoundTrip trip);
// The requests this thread has sent that a server answered (data/net/transport.h).
uint64_t answered_requests_here();
// Runs `call` and gives its result, counting one round trip of `trip` when a request it sent
// on this thread was answered by a server: one that reached none (offline, refused) is none.
template <class F>
auto count_round_trip(RoundTrip trip, F&& call) {
  const uint64_t before = answered_requests_here();
  auto out = std::forward<F>(call)();
  if (answered_requests_here() != before) round_trips(trip).add();
  return out;
}

// Tracing is on for any value but "0"; an empty value counts as on.
bool tracing_enabled(std::optional<std::string_view> value);
// VEK_PERF_LOG as read at the first call of the process.
bool tracing_on();

// Whole milliseconds from `t0` to `t1`; 0 when the clock went backwards.
uint64_t elapsed_ms(std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t1);

// "[vek-perf] <label>: <ms>ms"
std::string trace_line(std::string_view label, uint64_t ms);

// Adds the run to the counter and, when `trace`, writes its trace line to standard error.
void record(PerfMetric& metric, uint64_t ms, bool trace);
inline void record(PerfMetric& metric, uint64_t ms) { record(metric, ms, tracing_on()); }

// The monotonic instant of the last page switch on this thread (the main thread's), from
// which a page that becomes visible times its "nav" trace line.
void mark_page_switch(std::chrono::steady_clock::time_point at);
std::optional<std::chrono::steady_clock::time_point> page_switch_instant();

}  // namespace vek::app::perf
