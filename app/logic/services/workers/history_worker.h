#pragma once
// The price-history worker: serves the history queue one request at a time, in arrival
// order, for the life of the runtime. For each request it makes sure the security has a
// row, skips the fetch when stored bars already reach the start (unless it is a stale
// refresh) or the same fetch ran lately, fetches daily bars with a short retry, stores
// them, keeps the "unavailable" and "history start" markers, and hands the series, a
// status line and activity lines to the window through the mailbox.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/services/workers/history_queue.h"
#include "app/logic/services/workers/history_sync.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/currency.h"
#include "core/error.h"
#include "core/split_adjust.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::services {

// history_state values: a forced repair was queued; no history or repeated failures.
inline constexpr uint8_t kHistoryRepairQueued = 1;
inline constexpr uint8_t kHistoryGaveUp = 3;
using HistoryStateMap = window::Locked<std::map<std::string, uint8_t>>;

struct HistoryWorkerContext {
  std::shared_ptr<HistoryQueue> queue;
  // Tells the background sync that bars were stored (one message, waiting for room).
  std::function<void()> notify_background;
  window::MailboxHandle mailbox;
  std::shared_ptr<data::SqliteRepository> repo;
  std::shared_ptr<std::atomic<uint32_t>> in_flight = std::make_shared<std::atomic<uint32_t>>(0);
  std::shared_ptr<window::SharedIdSet> no_history = std::make_shared<window::SharedIdSet>();
  std::shared_ptr<HistoryStateMap> history_state = std::make_shared<HistoryStateMap>();
  std::shared_ptr<HistorySync> sync;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
};

// The series handed to the window, built from stored or fetched bars.
struct HistorySeries {
  state::PackedPoints points;
  state::PackedBars bars;
};
// Sorted by time, read across the ledger's splits (core/split_adjust.h) as the security
// page reads them; the value is the adjusted close when present; a bar with a number that
// is not finite is left out of the bars.
HistorySeries history_series(std::vector<core::PriceBar> rows, const core::split_adjust::Splits& splits = {});

class HistoryWorker : public std::enable_shared_from_this<HistoryWorker> {
 public:
  explicit HistoryWorker(HistoryWorkerContext ctx, data::RuntimeHandle runtime = {})
      : ctx_(std::move(ctx)), runtime_(std::move(runtime)) {}
  // Serves what waits as a job on the runtime.
  void schedule();
  // Serves batches until the queue is empty.
  void run_pending();
  // While the service cannot be reached: the wait before the next try, and whether the
  // queue's requests are held.
  bool waiting_offline() const { return offline_tries_ > 0; }
  // Ends a wait now (the runtime's timer does it when one runs the worker).
  void retry_now();
  // Hands the window the requests' stored series, those there are (no fetch), in one write:
  // read by a few jobs on the runtime (the queue calls it under a sender's thread); a worker
  // driven by hand reads them at once.
  void publish_stored_later(std::vector<HistoryRequest> requests);

 private:
  void publish_stored(const std::vector<HistoryRequest>& requests);
  // The runtime it runs on has stopped; never without one (a worker driven by hand).
  bool shutting_down() const { return runtime_.valid() && runtime_.stopped(); }
  struct Covered {};
  struct Recent {};
  struct Fetched {
    std::vector<core::PriceBar> bars;  // as fetched
    uint64_t rows = 0;
    std::optional<core::Instant> history_start;
    std::optional<core::Currency> currency;  // a chart-only security's, as its answer named it
  };
  struct Superseded {};
  struct NoRows {};
  struct Failed {
    std::string error;         // its display text
    bool unreachable = false;  // the service was not reached (no connection, a time-out)
  };
  struct Served {
    bool fetched = false;      // bars were fetched and stored
    bool reached = false;      // the service answered, whatever it said
    bool unreachable = false;  // the request goes back to the queue
  };
  using Outcome = std::variant<Covered, Recent, Fetched, Superseded, NoRows, Failed>;

  Served serve(const HistoryRequest& request);
  void wait_offline(const std::string& error);
  void back_online();
  Outcome history_step(const HistoryRequest& request);
  void ensure_security(const HistoryRequest& request);
  // A chart-only security takes the currency its market-data answer gives its prices in;
  // that currency, for the window to write the first series in.
  std::optional<core::Currency> keep_quoted_currency(const HistoryRequest& request);

  // What the worker has for the window and not yet written. A pass's answers go out
  // together, so many securities arriving at once cost the window one drain and one
  // series update rather than one per security; a fetch (slow) sends what waits first,
  // and so does an outbox holding a million bars, which bounds what waits in memory.
  struct Outbox {
    std::optional<std::optional<std::string>> notice;
    std::vector<window::ActivityPost> activity_posts;
    std::vector<std::string> loading_add;
    std::vector<std::string> loading_remove;
    std::vector<window::SeriesPoints> points;
    std::vector<window::SeriesBars> bars;
    std::vector<std::string> unavailable_add;
    std::vector<std::string> unavailable_remove;
    std::vector<std::pair<std::string, uint64_t>> none_stored;
    std::vector<std::pair<std::string, core::Instant>> history_starts;
    size_t bar_rows = 0;
    bool empty() const;
    // Takes everything out under the mailbox's one lock, then wakes the window once.
    void write_to(const window::MailboxHandle& mailbox);
  };
  // Stored series that several jobs read at once and hand over together; the last job to
  // end writes what is left.
  struct Gathering {
    std::mutex mu;
    Outbox box;
    size_t jobs_left = 1;
  };
  void read_stored(std::span<const HistoryRequest> requests, Gathering& gathering);
  // Adds to the worker's outbox; a full one is written at once.
  template <class F>
  void stage(F&& f) {
    std::lock_guard lock(outbox_mu_);
    f(outbox_);
    if (outbox_.bar_rows >= kOutboxBarRows) write_outbox_locked();
  }
  void stage_series(Outbox& box, const std::string& id, HistorySeries series,
                    std::optional<core::Currency> quoted = std::nullopt);
  void flush();
  void write_outbox_locked();
  // Passes the runtime's batches on one after another without writing between them.
  void serve_requests(std::vector<HistoryRequest> batch);

  HistoryWorkerContext ctx_;
  data::RuntimeHandle runtime_;
  static constexpr size_t kOutboxBarRows = 1'000'000;
  // Offline a sweep's stored series are read by a few jobs side by side (one took three
  // times as long at 500 securities), each with a share of at least 32.
  static constexpr size_t kPublishJobs = 4;
  static constexpr size_t kPublishShare = 32;
  std::mutex outbox_mu_;  // a pass ending and the next one starting may overlap
  Outbox outbox_;
  std::set<std::string> repaired_once_;
  // Tries that found the service unreachable in a row; the waits between them double.
  std::atomic<uint32_t> offline_tries_{0};
  std::atomic<bool> held_{false};        // the queue's requests wait for the retry
  std::atomic<uint32_t> publishing_{0};  // stored series still to publish while held
  std::string last_error_;               // the last unreachable try's error text
};

// The wait after the n-th try in a row (from 1) that could not reach the service: 5 s,
// doubling, at most 5 minutes.
std::chrono::seconds offline_wait(uint32_t tries);

// Installs the worker as the queue's consumer: each pass runs as a job on the runtime.
// The caller keeps the worker alive for as long as it should serve; the queue holds it
// only weakly, so a queue that the runtime's own pending work keeps (the loop republishes
// into it) never keeps the runtime alive in turn.
std::shared_ptr<HistoryWorker> start_history_worker(const data::RuntimeHandle& runtime,
                                                    HistoryWorkerContext ctx);

// The UI bridge's first step: the busy ticker over the worker's in-flight count, then the
// worker over a fresh fetch side built on the daily-bar source and the worker's database.
std::shared_ptr<HistoryWorker> start_bridge_workers(const data::RuntimeHandle& runtime,
                                                    HistoryWorkerContext ctx,
                                                    std::shared_ptr<data::yahoo::DailyBarSource> source);

}  // namespace vek::app::services
