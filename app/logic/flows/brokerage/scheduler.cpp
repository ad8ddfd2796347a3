/*
 * Keeps a chain of one-shot waits going: a wait runs a tick, and the end of the tick arms the next
 * wait. A tick carries nothing over from the one before; it reads the stored settings afresh,
 * passes its gates in order (switch, write gate, network, linked user) and lets resync_due_reason
 * decide, asking a second time with the transaction lag filled in only when the first answer was
 * none. The chain ends by not arming again once the runtime has stopped or the clock is gone.
 */
#include "app/logic/flows/brokerage/scheduler.h"

#include <utility>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "log/log.h"

namespace vek::app::snaptrade_flow {
namespace {
// Tied to kBehindInterval in texts.cpp, also 7200 s: after a success 1 h ago even a lagging
// account is not due, so the lag queries can wait. A larger value here would delay resyncs for
// lagging data.
constexpr std::chrono::seconds kFreshWindow{7200};
constexpr int kStaleDays = 2;

// Missing and unreadable text both give none, so a damaged success time counts as never synced.
std::optional<WallTime> parse_time(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto at = core::parse_rfc3339(*text);
  if (!at) return std::nullopt;
  return std::chrono::time_point_cast<WallTime::duration>(*at);
}

std::string text_of(const std::optional<WallTime>& t) {
  return t ? core::format_rfc3339_offset(std::chrono::time_point_cast<std::chrono::nanoseconds>(*t))
           : std::string("none");
}

bool flag(const std::shared_ptr<const std::atomic<bool>>& f, bool absent) {
  return f ? f->load(std::memory_order_acquire) : absent;
}

void retry_owed_deletion(const SchedulerContext& ctx) {
  auto owed = data::repo::get_setting(*ctx.repo, kPendingDeleteKey);
  if (!owed || !*owed) return;
  const std::string user_id = **owed;
  if (delete_user_server_side(*ctx.repo, user_id, ctx.make_client))
    audit_lifecycle(*ctx.repo,
                    "snaptrade user " + user_id + " deleted server-side (retried after an earlier failure)");
}

// What the pending wait holds. The clock is held weakly: a manual clock keeps its pending
// waits, and one holding the clock would keep both alive for good.
struct Ticks {
  data::RuntimeHandle runtime;
  std::weak_ptr<const data::Clock> clock;
  SchedulerContext ctx;  // without its clock
};

// The next wait counts from the end of this tick's work, so ticks drift by its length.
void tick_later(const std::shared_ptr<const Ticks>& ticks, std::chrono::seconds delay) {
  const auto clock = ticks->clock.lock();
  if (!clock || ticks->runtime.stopped()) return;
  // now() times the wait, while the tick gets wall(), because it compares against stored calendar
  // times.
  clock->call_at(ticks->runtime.io(), clock->now() + delay, [ticks] {
    // Asked again because the runtime may have stopped, or the clock gone, during the wait.
    const auto now = ticks->clock.lock();
    if (!now || ticks->runtime.stopped()) return;
    scheduler_tick(ticks->ctx, now->wall());
    tick_later(ticks, kSchedulerInterval);
  });
}
}  // namespace

// A failed read leaves the defaults in place, so settings that cannot be read look like a first
// run.
ResyncState read_resync_state(const data::SqliteRepository& repo) {
  ResyncState state;
  auto success = data::repo::get_setting(repo, "sync.last_snaptrade_at");
  if (success) state.last_success = parse_time(*success);
  if (auto attempt = load_sync_attempt(repo)) {
    state.last_attempt = parse_time(attempt->at);
    state.failure_streak = attempt->consecutive_failures;
    state.last_failed = attempt->error.has_value();
  }
  return state;
}

bool transactions_behind(const data::SqliteRepository& repo, core::Date today) {
  auto rows = data::repo::list_snaptrade_account_sync(repo);
  if (rows) {
    // With today at 10 June, a sync dated 8 June is still fresh and one dated 7 June is behind.
    const auto oldest_fresh = std::chrono::sys_days(today) - std::chrono::days(kStaleDays);
    for (const auto& row : *rows) {
      if (!row.transactions_last_successful_sync) return true;
      auto date = core::parse_date(*row.transactions_last_successful_sync);
      if (!date) return true;
      if (std::chrono::sys_days(*date) < oldest_fresh) return true;
    }
  }
  // Also reached when the rows could not be listed, so a ledger mismatch alone can still report a
  // lag.
  return !find_position_mismatches(repo).empty();
}

TickOutcome scheduler_tick(const SchedulerContext& ctx, WallTime now) {
  const bool enabled = flag(ctx.enabled, true);
  const bool busy = ctx.busy && ctx.busy->flag.load(std::memory_order_acquire) != 0;
  const bool offline = ctx.offline && ctx.offline();
  // The automatic sync switch is left out of this test: an owed deletion is retried even while
  // scheduled resyncs are off.
  if (!offline && !busy) retry_owed_deletion(ctx);
  if (!enabled || busy || offline) {
    log::debug(kFlowLogTarget, "snaptrade scheduler: tick skipped",
               {{"enabled", enabled ? "true" : "false"},
                {"busy", busy ? "true" : "false"},
                {"offline", offline ? "true" : "false"}});
    return TickOutcome::Skipped;
  }
  auto user = data::repo::get_snaptrade_user(*ctx.repo);
  if (!user) {
    log::debug(kFlowLogTarget, "snaptrade scheduler: user lookup failed: " + user.error().fmt());
    return TickOutcome::NoUser;
  }
  if (!*user) {
    log::debug(kFlowLogTarget, "snaptrade scheduler: no linked user");
    return TickOutcome::NoUser;
  }

  ResyncState state = read_resync_state(*ctx.repo);
  std::optional<std::string> reason = resync_due_reason(state, now);
  const bool fresh = state.last_success && now - *state.last_success < kFreshWindow;
  // After a failure the back-off alone decides and the lag is not looked at, so the queries would
  // change nothing. When they do run, the second answer can only be the lag or none.
  if (!reason && !state.last_failed && !fresh) {
    state.behind = transactions_behind(*ctx.repo, data::local_calendar_date(now));
    reason = resync_due_reason(state, now);
  }
  if (!reason) {
    log::debug(
        kFlowLogTarget, "snaptrade scheduler: not due",
        {{"last_success", text_of(state.last_success)}, {"last_attempt", text_of(state.last_attempt)}});
    return TickOutcome::NotDue;
  }
  log::info(kFlowLogTarget, "snaptrade scheduler: triggering scheduled resync",
            {{"reason", *reason},
             {"last_success", text_of(state.last_success)},
             {"failure_streak", std::to_string(state.failure_streak)}});
  if (ctx.trigger) ctx.trigger();
  return TickOutcome::Triggered;
}

void start_resync_scheduler(const data::RuntimeHandle& runtime, SchedulerContext ctx) {
  auto ticks = std::make_shared<Ticks>();
  ticks->runtime = runtime;
  ticks->clock = ctx.clock ? ctx.clock : runtime.shared_clock();
  // The strong reference must go before ctx moves into ticks; otherwise the pending wait would own
  // its clock through the context.
  ctx.clock.reset();
  ticks->ctx = std::move(ctx);
  tick_later(ticks, kSchedulerFirstDelay);
}

}  // namespace vek::app::snaptrade_flow
