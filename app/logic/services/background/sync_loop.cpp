/*
 * Builds the state shared by the sync loop and its callers, then repeats wait, wake-up and cycle
 * on the I/O context. Callers hold a handle whose channels and shared settings reach the loop;
 * results come back through the latest-value cells and the activity list. A wait ends by the clock
 * or by the wake channel, and a generation number makes the later of the two do nothing. Each
 * cycle first lists the active securities into its Cycle, which the later steps read, and the
 * network state found on the way decides which of them run.
 */
#include "app/logic/services/background/sync_loop.h"

#include <asio/execution_context.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <limits>
#include <utility>

#include "app/logic/services/background/backfill_names.h"
#include "app/logic/services/background/fx_refresh.h"
#include "app/logic/services/background/log_target.h"
#include "app/logic/services/background/phases.h"
#include "app/logic/services/background/quote_refresh.h"
#include "app/logic/services/background/reclassify.h"
#include "core/unicode.h"
#include "data/repo/active_set.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "log/log.h"

namespace vek::app::background {

namespace {

// Owns the loops of one I/O context for as long as it exists: the loop holds no thread
// between cycles, and its pending timers and channel callbacks hold it only weakly, so
// nothing else keeps it (or the runtime) alive.
class LoopKeeper final : public asio::execution_context::service {
 public:
  // asio finds a service by this id, so use_service creates one keeper per context and returns the
  // same one afterwards.
  static asio::execution_context::id id;
  explicit LoopKeeper(asio::execution_context& ctx) : asio::execution_context::service(ctx) {}
  void keep(std::shared_ptr<void> loop) {
    std::lock_guard lock(mu_);
    kept_.push_back(std::move(loop));
  }

 private:
  // asio calls this as the context is torn down. The loops are swapped out under the lock and
  // released after it, so no loop's destructor runs while mu_ is held.
  void shutdown() override {
    std::vector<std::shared_ptr<void>> kept;
    {
      std::lock_guard lock(mu_);
      kept.swap(kept_);
    }
  }
  std::mutex mu_;
  std::vector<std::shared_ptr<void>> kept_;
};

asio::execution_context::id LoopKeeper::id;

// One loop, passing from wake_up to arm_wait to end_wait and back. The next wait is armed after
// run_cycle has returned, so two cycles never overlap, whatever the number of threads running the
// context. It must be owned by a shared_ptr before begin, which calls shared_from_this.
class SyncLoop : public std::enable_shared_from_this<SyncLoop> {
 public:
  SyncLoop(asio::io_context& io, Background bg, BackgroundInputs& in,
           std::shared_ptr<RequestChannel<Unit>> wake, std::shared_ptr<RequestChannel<Unit>> price_refresh,
           std::shared_ptr<RequestChannel<core::Currency>> fx_requests)
      : io_(io),
        state_(std::move(bg.state)),
        wake_(std::move(wake)),
        price_refresh_(std::move(price_refresh)),
        fx_requests_(std::move(fx_requests)),
        phases_(in.phases ? in.phases : standard_phases()),
        run_(in.run),
        on_wait_(std::move(in.on_wait)) {
    // The context keeps the loop (LoopKeeper), so it outlives every cycle that asks.
    state_->stopping = [&io] { return io.stopped(); };
  }

  // The first cycle is posted in either case, so it never runs inside the caller. The gate gets a
  // weak pointer and does not prolong the loop's life.
  void begin(const std::shared_ptr<StartGate>& gate) {
    std::weak_ptr<SyncLoop> weak = shared_from_this();
    auto go = [weak] {
      if (auto self = weak.lock()) asio::post(self->io_, [self] { self->first_cycle(); });
    };
    if (gate)
      gate->when_open(std::move(go));
    else
      go();
  }

 private:
  void first_cycle() {
    // Loaded before the first cycle so that its phases already see the fetch times stored by an
    // earlier run.
    hydrate_last_bars_fetch(*state_);
    state_->cycle_count = 0;
    wake_up();
  }

  // One wake-up: counted always, a cycle only with the run flag.
  void wake_up() {
    // first_cycle is read before the count goes up, so the first cycle runs with cycle_count at 1.
    Cycle cycle;
    cycle.first_cycle = state_->cycle_count == 0;
    ++state_->cycle_count;
    if (run_) {
      // Taking all messages folds several requests into one cycle. The same holds for currencies
      // below: one or more force the FX refresh, and the base asked for is merely logged.
      cycle.prices_requested = !price_refresh_->take_all().empty();
      cycle.fx_forced = cycle.first_cycle;
      for (core::Currency base : fx_requests_->take_all()) {
        cycle.fx_forced = true;
        log::debug(kLogTarget, "manual FX refresh requested", {{"base", std::string(core::code(base))}});
      }
      run_cycle(*state_, cycle, *phases_);
    }
    arm_wait();
  }

  void arm_wait() {
    // Computed after the cycle, whose outcome sets offline_cycles. The interval is read anew for
    // each wait, so a change applies from the next wait, not to one already armed.
    const auto length = offline_wait_length(state_->sync_interval_secs->load(), state_->offline_cycles);
    uint64_t gen = 0;
    {
      std::lock_guard lock(mu_);
      // The timer is not cancelled when a wake ends the wait early. It still fires, but with the
      // old number, and end_wait ignores it.
      gen = ++wait_gen_;
      waiting_ = true;
    }
    std::weak_ptr<SyncLoop> weak = shared_from_this();
    state_->clock->call_at(io_, state_->clock->now() + length, [weak, gen] {
      if (auto self = weak.lock()) self->end_wait(gen, false);
    });
    listen_for_wake(gen);
    // Told once the wait is armed, so a test that moves the clock or wakes next ends it.
    if (on_wait_) on_wait_(length);
  }

  // The channel keeps one callback and a later one replaces it, so only the current wait
  // may leave one: a listener for a wait the timer already ended, reaching the channel
  // after the next wait's, would replace that one and lose the next wake. Registering
  // under the lock keeps that order; the callback posts, so running it at once (a message
  // already waiting) never takes the lock held here.
  void listen_for_wake(uint64_t gen) {
    std::weak_ptr<SyncLoop> weak = shared_from_this();
    std::lock_guard lock(mu_);
    if (!waiting_ || gen != wait_gen_) return;
    wake_->when_ready([weak, gen] {
      if (auto self = weak.lock()) asio::post(self->io_, [self, gen] { self->end_wait(gen, true); });
    });
  }

  // A wake ends the wait only with a message taken, or as the last sender goes; a wait
  // begun after that waits out its time, so a closed channel never spins the loop.
  void end_wait(uint64_t gen, bool woken) {
    bool listen_again = false;
    {
      std::lock_guard lock(mu_);
      if (!waiting_ || gen != wait_gen_) return;
      // A timer's end does not reach try_take, so a message arriving at the same moment stays in
      // the channel and ends the next wait at once. A wake that finds the channel empty but open
      // has nothing to act on and listens again.
      if (woken && !wake_->try_take() && !wake_->closed())
        listen_again = true;
      else
        waiting_ = false;
    }
    // Done after the lock is released, because listen_for_wake takes mu_ itself and would
    // deadlock.
    if (listen_again) {
      listen_for_wake(gen);
      return;
    }
    asio::post(io_, [self = shared_from_this()] { self->wake_up(); });
  }

  asio::io_context& io_;
  std::shared_ptr<LoopState> state_;
  std::shared_ptr<RequestChannel<Unit>> wake_;
  std::shared_ptr<RequestChannel<Unit>> price_refresh_;
  std::shared_ptr<RequestChannel<core::Currency>> fx_requests_;
  std::shared_ptr<CyclePhases> phases_;
  const bool run_;
  std::function<void(std::chrono::nanoseconds)> on_wait_;

  // Guards wait_gen_ and waiting_, which timer and wake callbacks may touch from different
  // threads.
  std::mutex mu_;
  uint64_t wait_gen_ = 0;
  bool waiting_ = false;
};

// The last whole second whose nanoseconds fit in an int64_t: 9,223,372,036, which falls in the
// year 2262.
constexpr int64_t kUnixSecondsLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000;
}  // namespace

// Starts nothing. Each latest-value pair is split, sender to the state and receiver to the handle,
// while the settings, activity list and in-flight set are the same objects on both sides, so a
// change made through the handle is seen by the loop.
Background make_background(const BackgroundInputs& inputs, std::shared_ptr<const data::Clock> clock) {
  auto [quote_tx, quote_rx] = data::LatestValue<std::optional<core::Instant>>::make(std::nullopt);
  auto [running_tx, running_rx] = data::LatestValue<bool>::make(false);
  auto [network_tx, network_rx] = data::LatestValue<state::NetworkState>::make(state::NetworkState::Unknown);
  auto [fx_tx, fx_rx] = data::LatestValue<bool>::make(false);

  auto state = std::make_shared<LoopState>(
      WatchSenders{std::move(quote_tx), std::move(running_tx), std::move(network_tx), std::move(fx_tx)});
  state->repo = inputs.repo;
  state->market = inputs.market;
  state->clock = clock;
  state->sync_interval_secs = inputs.sync_interval_secs;
  state->always_open = inputs.always_open;
  state->benchmark_ticker = inputs.benchmark_ticker;
  state->base_currency = inputs.base_currency;
  state->activity = std::make_shared<activity::ActivityList>(nullptr, clock);
  state->quotes_in_flight = std::make_shared<window::SharedIdSet>();
  state->chart_republish = inputs.chart_republish;
  state->fundamentals = inputs.fundamentals;
  {
    std::lock_guard lock(inputs.benchmark_ticker->mu);
    state->last_benchmark_ticker = inputs.benchmark_ticker->value;
  }

  auto wake = RequestChannel<Unit>::make();
  auto price_refresh = RequestChannel<Unit>::make();
  auto fx_requests = RequestChannel<core::Currency>::make(kFxRequestCapacity);
  BackgroundHandle handle{
      .last_quote_refresh = std::move(quote_rx),
      .sync_running = std::move(running_rx),
      .network_state = std::move(network_rx),
      .wake = wake->sender(),
      .price_refresh = price_refresh->sender(),
      .activity = state->activity,
      .quotes_in_flight = state->quotes_in_flight,
      .sync_interval_secs = inputs.sync_interval_secs,
      .always_open = inputs.always_open,
      .benchmark_ticker = inputs.benchmark_ticker,
      .base_currency = inputs.base_currency,
      .fx_requests = fx_requests->sender(),
      .fx_refreshing = std::move(fx_rx),
  };
  return Background{std::move(state), std::move(handle), std::move(wake), std::move(price_refresh),
                    std::move(fx_requests)};
}

BackgroundHandle start(const data::RuntimeHandle& runtime, BackgroundInputs inputs) {
  Background bg = make_background(inputs, runtime.shared_clock());
  // Without network inputs, or if the client cannot be made, profile_client stays empty and the
  // cycle leaves out the sector profiles; the other steps run as usual.
  if (inputs.net) {
    auto client = data::yahoo_profile::YahooProfileClient::create(*inputs.net);
    if (client.ok())
      bg.state->profile_client = std::move(*client);
    else
      log::warn(kLogTarget, "sector profile client unavailable; skipping refresh",
                {{"error", client.error().fmt()}});
  }
  // Copied out first: the whole of bg is moved into the loop below, and the order in which the
  // arguments of one call are evaluated is not fixed.
  BackgroundHandle handle = bg.handle;
  auto wake = bg.wake;
  auto price_refresh = bg.price_refresh;
  auto fx_requests = bg.fx_requests;
  auto loop = std::make_shared<SyncLoop>(runtime.io(), std::move(bg), inputs, std::move(wake),
                                         std::move(price_refresh), std::move(fx_requests));
  // Must come before begin, which captures the loop weakly: the local pointer goes when start
  // returns, and the queued first cycle would then find no loop.
  asio::use_service<LoopKeeper>(runtime.io()).keep(loop);
  loop->begin(inputs.start_gate);
  return handle;
}

// The price request is sent before the wake, so the cycle that the wake starts finds it. True
// means that the network was not known to be offline; the results of the two sends are dropped.
bool request_price_refresh(const BackgroundHandle& handle) {
  if (handle.network_state.borrow() == state::NetworkState::Offline) return false;
  (void)handle.price_refresh.try_send(Unit{});
  (void)handle.wake.try_send(Unit{});
  return true;
}

// Queues the base without a wake, so it is taken up by the next cycle that runs; false when the
// channel did not accept it.
bool request_fx_refresh(const BackgroundHandle& handle, core::Currency base) {
  return handle.fx_requests.try_send(base).ok();
}

void push_sync(LoopState& loop, bool failed, std::string message) {
  activity::push_activity(*loop.activity, activity::ActivityKind::Sync,
                          failed ? activity::kFailed : activity::kSucceeded, std::move(message));
}

void push_fetch(LoopState& loop, std::string message) {
  activity::push_activity(*loop.activity, activity::ActivityKind::Fetch, activity::kSucceeded,
                          std::move(message));
}

// An unset callback counts as not stopping, as in a state from make_background that no SyncLoop
// has taken over.
bool loop_stopping(const LoopState& loop) { return loop.stopping && loop.stopping(); }

// Wall time is for values that are stored or compared with stored ones; waits are timed on the
// clock's now() instead.
core::Instant wall_now(const LoopState& loop) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(loop.clock->wall());
}

std::chrono::seconds wait_length(uint64_t interval_secs) {
  const auto secs = std::max<uint64_t>(interval_secs, static_cast<uint64_t>(kMinimumWait.count()));
  // Beyond what a time point can add, a wait is as good as for ever.
  constexpr uint64_t kCap = uint64_t{1} << 40;
  return std::chrono::seconds(static_cast<int64_t>(std::min(secs, kCap)));
}

// The wait doubles from 30 seconds up to the normal length. With an interval of 900 seconds,
// offline cycles 1 to 6 wait 30, 60, 120, 240, 480 and 900, the sixth being cut from 960. Capping
// the doublings at 20 keeps the shift in range however long the network is away.
std::chrono::seconds offline_wait_length(uint64_t interval_secs, uint32_t offline_cycles) {
  const std::chrono::seconds full = wait_length(interval_secs);
  if (offline_cycles == 0) return full;
  constexpr std::chrono::seconds kFirst{30};
  const uint32_t doublings = std::min<uint32_t>(offline_cycles - 1, 20);
  return std::min(full, kFirst * (int64_t{1} << doublings));
}

std::optional<core::Instant> instant_from_unix(int64_t seconds) {
  if (seconds > kUnixSecondsLimit || seconds < -kUnixSecondsLimit) return std::nullopt;
  return core::Instant(std::chrono::seconds(seconds));
}

// A failed read is logged and leaves the map as it was, and a stored time out of range is skipped,
// so neither keeps the loop from starting.
void hydrate_last_bars_fetch(LoopState& loop) {
  auto stored = data::repo::load_last_fetch_map(*loop.repo);
  if (!stored) {
    log::warn(kLogTarget, "failed to hydrate last_bars_fetch: " + stored.error().fmt());
    return;
  }
  std::lock_guard lock(loop.last_bars_fetch.mu);
  for (const auto& [id, seconds] : *stored) {
    if (auto at = instant_from_unix(seconds)) loop.last_bars_fetch.value[id] = *at;
  }
}

// True implies that a ticker is present; list_securities_for_cycle dereferences it on that
// promise.
bool quotable(const core::Security& security) {
  if (!security.ticker) return false;
  if (security.ticker->starts_with("CUR:")) return false;
  const std::string& id = security.id.str();
  if (id.size() >= 6 && id.ends_with(":VALUE")) return false;
  return security.security_type != core::SecurityType::Other;
}

// The cycle is filled after both listings have succeeded, so a false return leaves it untouched.
bool list_securities_for_cycle(LoopState& loop, Cycle& cycle) {
  auto active = data::repo::list_active_security_ids(*loop.repo);
  if (!active) {
    const std::string err = active.error().fmt();
    log::warn(kLogTarget, "failed to list active security ids for sync: " + err);
    push_sync(loop, true, "Failed to list active securities: " + err);
    return false;
  }
  auto securities = data::repo::list_securities(*loop.repo);
  if (!securities) {
    const std::string err = securities.error().fmt();
    log::warn(kLogTarget, "failed to list securities for sync: " + err);
    push_sync(loop, true, "Failed to list securities: " + err);
    return false;
  }
  cycle.active_ids = std::move(*active);
  for (const core::Security& s : *securities) {
    if (!cycle.active_ids.count(s.id.str())) continue;
    // Gathered before the quotable test, so the currency of an active holding that is never quoted
    // still counts.
    cycle.currencies.insert(s.currency);
    // Keys here are upper case, while quote_ticker_map keeps the ticker as stored; a lookup must
    // use the matching form.
    if (s.ticker) cycle.ticker_currency[core::unicode::ascii_upper(*s.ticker)] = s.currency;
    if (!quotable(s)) continue;
    cycle.quote_list.push_back(*s.ticker);
    cycle.quote_ticker_map[*s.ticker] = s.id.str();
  }
  return true;
}

void prune_orphans(LoopState& loop) {
  std::string ticker;
  {
    // The lock covers just the copy, so the database work below does not hold up a thread changing
    // the ticker.
    std::lock_guard lock(loop.benchmark_ticker->mu);
    ticker = loop.benchmark_ticker->value;
  }
  const core::SecurityId keep = data::repo::benchmark_series_id(ticker);
  auto counts = data::repo::prune_orphans(*loop.repo, keep.str(), kAuditRetentionDays);
  if (!counts) {
    log::warn(kLogTarget, "orphan prune failed: " + counts.error().fmt());
    return;
  }
  const auto& c = *counts;
  if (c.prices_deleted + c.quotes_deleted + c.intraday_bars_deleted + c.audit_rows_deleted == 0) return;
  push_sync(loop, false,
            "Pruned orphans: " + std::to_string(c.prices_deleted) + " prices, " +
                std::to_string(c.quotes_deleted) + " quotes, " + std::to_string(c.intraday_bars_deleted) +
                " intraday, " + std::to_string(c.audit_rows_deleted) + " audit");
}

// Each way out after this first send must send false again, or watchers would see a sync running
// for good; a new early return has to do the same.
void run_cycle(LoopState& loop, Cycle& cycle, CyclePhases& phases) {
  loop.cells.sync_running.send(true);
  // Offline, a cycle first asks whether the network is back, with one request; until it is,
  // nothing else is tried (each step would fail per security) and the next try waits longer.
  if (loop.network == state::NetworkState::Offline && !cycle.prices_requested) {
    // A cycle with a price request does not come here: it goes on to the full run even when the
    // last known state is offline.
    probe_connectivity(loop);
    if (loop.network == state::NetworkState::Offline) {
      ++loop.offline_cycles;
      cycle.offline = true;
      log::debug(kLogTarget, "still offline; cycle skipped",
                 {{"offline_cycles", std::to_string(loop.offline_cycles)}});
      loop.cells.sync_running.send(false);
      return;
    }
  }
  loop.offline_cycles = 0;
  // A stopping runtime waits for the worker this cycle holds: the cycle ends at its next step.
  const auto go_on = [&loop] { return !loop_stopping(loop); };
  // The one-off repairs ask the service once per security: only once it has answered.
  const auto run_repairs = [&] {
    // The flag is set once the pass returns without an error, so a failed listing is tried again
    // next cycle, while a pass that changed nothing counts as done.
    if (!loop.reclassified && go_on()) {
      auto n = reclassify_stock_securities(*loop.repo, *loop.market, loop.stopping);
      if (n) {
        loop.reclassified = true;
        if (*n > 0)
          push_sync(loop, false, "Reclassified " + std::to_string(*n) + " securities via Yahoo quoteType");
      } else {
        log::warn(kLogTarget, "reclassify_stock_securities failed", {{"error", n.error().fmt()}});
      }
    }
    if (!loop.names_backfilled && go_on()) {
      auto n = backfill_security_names(*loop.repo, *loop.market, loop.stopping);
      if (n) {
        loop.names_backfilled = true;
        if (*n > 0)
          push_sync(loop, false, "Resolved display names for " + std::to_string(*n) + " securities");
      } else {
        log::warn(kLogTarget, "backfill_security_names failed", {{"error", n.error().fmt()}});
      }
    }
  };
  if (!go_on() || !list_securities_for_cycle(loop, cycle)) {
    loop.cells.sync_running.send(false);
    return;
  }
  // Placed before the empty-list exit, so a portfolio with nothing to quote still gets its
  // exchange rates.
  refresh_fx(loop, cycle);
  if (cycle.quote_list.empty()) {
    probe_connectivity(loop);
    if (loop.network != state::NetworkState::Offline) run_repairs();
    loop.cells.sync_running.send(false);
    return;
  }
  if (go_on()) refresh_quotes(loop, cycle);
  // The count was reset above, so a network lost in this cycle starts at 1 and waits at most 30
  // seconds; if the next probe fails too, it becomes 2 and the wait 60.
  if (cycle.offline) loop.offline_cycles = 1;
  if (!cycle.offline) run_repairs();
  if (go_on()) phases.refresh_price_bars(loop, cycle);
  // Splits, benchmark and sector profiles are left out offline. Bars, their summary and the
  // fundamentals are called either way and get the cycle with its offline flag.
  if (go_on() && !cycle.offline) phases.sync_splits(loop, cycle);
  if (go_on()) phases.price_bar_summary(loop, cycle);
  if (go_on() && !cycle.offline) phases.refresh_benchmark(loop, cycle);
  if (go_on() && !cycle.offline && loop.profile_client) phases.refresh_sector_profiles(loop, cycle);
  if (go_on()) phases.refresh_fundamentals(loop, cycle);
  // The count already includes this cycle, so were kPruneEvery 10, cycles 10 and 20 would prune. A
  // cycle that returned early does not make up for it later.
  if (go_on() && loop.cycle_count % kPruneEvery == 0) prune_orphans(loop);
  loop.cells.sync_running.send(false);
}

}  // namespace vek::app::background
