#include "app/logic/services/workers/history_worker.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/workers/snapshot/rows.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "core/split_day.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/sector_profiles.h"
#include "data/repo/securities.h"
#include "data/yahoo/error.h"
#include "log/log.h"

namespace vek::app::services {

namespace {
constexpr std::string_view kFetchLogTarget = "vek::fetch";
constexpr uint32_t kStoredRowLimit = 10000;
constexpr std::chrono::seconds kRecentWindow{300};
constexpr std::chrono::seconds kHistoryStartGap{604800};
constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::milliseconds(300),
                                                     std::chrono::milliseconds(800)};

core::Instant worker_now_utc(const data::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
}

std::string date_text(core::Instant t) { return core::format_date(core::utc_date(t)); }

bool finite(double v) { return std::isfinite(v); }

// Holds one permit for as long as it lives.
class Permit {
 public:
  explicit Permit(std::counting_semaphore<kHistoryPermits>& pool) : pool_(pool) { pool_.acquire(); }
  ~Permit() { pool_.release(); }
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;

 private:
  std::counting_semaphore<kHistoryPermits>& pool_;
};

std::string failure_toast_body(std::string_view ticker, const std::string& error) {
  if (error.find("symbol may be delisted") != std::string::npos ||
      error.find("Not Found") != std::string::npos)
    return std::string(ticker) + " may be delisted or unavailable on Yahoo Finance.";
  return "Couldn't load history: " + error;
}

// The day of the newest stored quote, which the offline notice names.
std::optional<core::Date> stored_quotes_date(const data::SqliteRepository& repo) {
  auto quotes = data::repo::list_live_quotes(repo);
  if (!quotes) return std::nullopt;
  auto newest = snapshot::newest_quote_time(*quotes);
  if (!newest) return std::nullopt;
  return core::utc_date(*newest);
}

// The ledger's splits of every security; none when they cannot be read (the series then
// reads as stored, and says so in the log).
core::split_day::SplitDays ledger_splits(const data::SqliteRepository& repo) {
  auto days = data::repo::list_split_days(repo);
  if (days) return std::move(days).value();
  log::debug(kFetchLogTarget, "failed to read the ledger's splits for chart_store: " + days.error().fmt());
  return {};
}

const core::split_adjust::Splits& splits_of(const core::split_day::SplitDays& days, const std::string& id) {
  static const core::split_adjust::Splits kNone;
  const auto it = days.find(core::SecurityId(id));
  return it == days.end() ? kNone : it->second;
}

// The stored series, with `fetched` over it where both have a bar on the same instant.
HistorySeries stored_history_series(const data::SqliteRepository& repo, const std::string& id,
                                    const std::string& ticker, const std::vector<core::PriceBar>& fetched,
                                    const core::split_day::SplitDays& splits) {
  auto rows = data::repo::load_recent_prices(repo, core::SecurityId(id), kStoredRowLimit);
  if (!rows) {
    log::debug(kFetchLogTarget,
               "failed to read prices for chart_store after fetch of " + ticker + ": " + rows.error().fmt());
    return history_series(fetched, splits_of(splits, id));
  }
  std::map<core::Instant, core::PriceBar> by_time;
  for (auto& r : rows.value()) by_time.insert_or_assign(r.ts, std::move(r));
  for (const auto& r : fetched) by_time.insert_or_assign(r.ts, r);
  std::vector<core::PriceBar> merged;
  merged.reserve(by_time.size());
  for (auto& [ts, r] : by_time) merged.push_back(std::move(r));
  return history_series(std::move(merged), splits_of(splits, id));
}
}  // namespace

HistorySeries history_series(std::vector<core::PriceBar> sorted, const core::split_adjust::Splits& splits) {
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  if (!splits.empty()) sorted = core::split_adjust::adjust_bars(sorted, splits).bars;
  // The window keeps these as they come: sized once, they hold no spare room.
  HistorySeries out;
  state::DatedSeries points;
  points.reserve(sorted.size());
  std::vector<state::SeriesBar> bars;
  bars.reserve(sorted.size());
  for (const core::PriceBar& r : sorted) {
    const int64_t t = unix_seconds(r.ts);
    const double value = r.price().to_double();
    if (finite(value)) points.push_back({t, value});
    state::SeriesBar bar{
        t, r.open.to_double(), r.high.to_double(), r.low.to_double(), r.close.to_double(), r.volume};
    if (finite(bar.open) && finite(bar.high) && finite(bar.low) && finite(bar.close)) bars.push_back(bar);
  }
  out.points = state::PackedPoints(points);
  out.bars = state::PackedBars(std::span<const state::SeriesBar>(bars));
  return out;
}

void HistoryWorker::schedule() {
  // A fetch nobody waits for once the quit begins.
  runtime_.spawn_read([weak = weak_from_this()] {
    if (auto w = weak.lock()) w->run_pending();
  });
}

std::chrono::seconds offline_wait(uint32_t tries) {
  constexpr std::chrono::seconds kFirst{5};
  constexpr std::chrono::seconds kLongest{300};
  if (tries == 0) return std::chrono::seconds(0);
  const uint32_t doublings = std::min<uint32_t>(tries - 1, 16);
  return std::min(kFirst * (int64_t{1} << doublings), kLongest);
}

void HistoryWorker::retry_now() {
  held_.store(false);
  if (runtime_.valid() && !runtime_.stopped()) schedule();
}

void HistoryWorker::wait_offline(const std::string& error) {
  const uint32_t tries = offline_tries_.fetch_add(1) + 1;
  held_.store(true);
  ctx_.queue->hold(true);
  const auto wait = offline_wait(tries);
  if (tries == 1) {
    // One line for the episode; each later try only at debug level.
    log::warn(kFetchLogTarget, "price-history source unreachable; history fetches wait",
              {{"error", error}, {"retry_in_s", std::to_string(wait.count())}});
    activity::log_activity(activity::ActivityKind::Fetch, true,
                           "Price history paused: the market-data service can't be reached (" + error + ")");
  } else {
    log::debug(kFetchLogTarget, "price-history source still unreachable",
               {{"tries", std::to_string(tries)}, {"retry_in_s", std::to_string(wait.count())}});
  }
  if (!runtime_.valid() || runtime_.stopped()) return;
  ctx_.clock->call_at(runtime_.io(), ctx_.clock->now() + wait, [weak = weak_from_this()] {
    if (auto w = weak.lock()) w->retry_now();
  });
}

bool HistoryWorker::Outbox::empty() const {
  return !notice && activity_posts.empty() && loading_add.empty() && loading_remove.empty() &&
         points.empty() && bars.empty() && unavailable_add.empty() && unavailable_remove.empty() &&
         none_stored.empty() && history_starts.empty();
}

void HistoryWorker::Outbox::write_to(const window::MailboxHandle& mailbox) {
  if (empty()) return;
  auto append = [](auto& to, auto& from) {
    if (to.empty()) {
      to = std::move(from);
    } else {
      to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    }
  };
  mailbox.write([&](window::UiMailbox& m) {
    if (notice) m.history_notice.put(std::move(*notice));
    append(m.activity_posts, activity_posts);
    append(m.history_loading_add, loading_add);
    append(m.history_loading_remove, loading_remove);
    append(m.series_points, points);
    append(m.series_bars, bars);
    append(m.history_unavailable_add, unavailable_add);
    append(m.history_unavailable_remove, unavailable_remove);
    append(m.history_none_stored, none_stored);
    append(m.history_start_updates, history_starts);
  });
  *this = Outbox{};
}

void HistoryWorker::stage_series(Outbox& box, const std::string& id, HistorySeries series,
                                 std::optional<core::Currency> quoted) {
  const auto key = window::security_series_key(id);
  box.bar_rows += series.bars.size();
  box.points.push_back({key, std::move(series.points), quoted});
  box.bars.push_back({key, std::move(series.bars)});
}

void HistoryWorker::write_outbox_locked() { outbox_.write_to(ctx_.mailbox); }

void HistoryWorker::flush() {
  std::lock_guard lock(outbox_mu_);
  write_outbox_locked();
}

void HistoryWorker::read_stored(std::span<const HistoryRequest> requests, Gathering& gathering) {
  const core::split_day::SplitDays splits = ledger_splits(*ctx_.repo);
  for (const HistoryRequest& request : requests) {
    HistorySeries series = stored_history_series(*ctx_.repo, request.security_id, request.ticker, {}, splits);
    std::lock_guard lock(gathering.mu);
    if (series.points.empty()) {
      if (request.ask != 0) gathering.box.none_stored.emplace_back(request.security_id, request.ask);
      continue;
    }
    stage_series(gathering.box, request.security_id, std::move(series));
    if (gathering.box.bar_rows >= kOutboxBarRows) gathering.box.write_to(ctx_.mailbox);
  }
  std::lock_guard lock(gathering.mu);
  if (--gathering.jobs_left == 0) gathering.box.write_to(ctx_.mailbox);
}

void HistoryWorker::publish_stored(const std::vector<HistoryRequest>& requests) {
  Gathering gathering;
  read_stored(requests, gathering);
}

void HistoryWorker::publish_stored_later(std::vector<HistoryRequest> requests) {
  if (requests.empty() || shutting_down()) return;
  if (!runtime_.valid()) {
    publish_stored(requests);
    return;
  }
  const size_t jobs = std::min(kPublishJobs, (requests.size() + kPublishShare - 1) / kPublishShare);
  auto all = std::make_shared<const std::vector<HistoryRequest>>(std::move(requests));
  auto gathering = std::make_shared<Gathering>();
  gathering->jobs_left = jobs;
  publishing_.fetch_add(jobs);
  for (size_t j = 0; j < jobs; ++j) {
    const size_t begin = all->size() * j / jobs;
    const size_t end = all->size() * (j + 1) / jobs;
    runtime_.spawn([weak = weak_from_this(), all, gathering, begin, end] {
      auto w = weak.lock();
      if (!w) return;
      w->read_stored(std::span<const HistoryRequest>(*all).subspan(begin, end - begin), *gathering);
      if (w->publishing_.fetch_sub(1) == 1) ::malloc_trim(0);
    });
  }
}

void HistoryWorker::back_online() {
  ctx_.queue->hold(false);
  offline_tries_.store(0);
  log::info(kFetchLogTarget, "price-history source reachable again; history fetches resume");
  activity::log_activity(activity::ActivityKind::Fetch, false, "Price history fetching resumed");
  toast::report_online(false);
}

// Serving reads and decodes far more than it publishes (at start, every held security's
// bars): once a burst is over, the allocator's whole free pages go back.
void HistoryWorker::run_pending() {
  bool served = false;
  for (;;) {
    if (held_.load()) break;
    auto batch = ctx_.queue->take_waiting_or_idle();
    if (batch.empty()) break;
    serve_requests(std::move(batch));
    served = true;
  }
  flush();
  if (served) ::malloc_trim(0);
}

void HistoryWorker::serve_requests(std::vector<HistoryRequest> batch) {
  std::string notice = batch.size() == 1
                           ? "Fetching " + batch[0].ticker + " history"
                           : "Fetching history (" + std::to_string(batch.size()) + " securities)";
  stage([&](Outbox& o) { o.notice = std::move(notice); });
  bool fetched = false;
  std::optional<std::string> unreachable;
  // Requests that arrive meanwhile wait for the next batch, as the worker's own repairs do.
  // Once the runtime stops (the window quit), the rest of the batch goes unserved: each
  // request would wait for the rate limit and its retries while shutdown joins this thread.
  for (size_t i = 0; i < batch.size(); ++i) {
    if (shutting_down()) break;
    Served served = serve(batch[i]);
    if (served.unreachable) {
      // Offline: the rest would fail the same way, one after another. They wait, in order,
      // and the next try asks for the first of them only.
      unreachable = last_error_;
      ctx_.queue->put_back({std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(i)),
                            std::make_move_iterator(batch.end())});
      break;
    }
    if (served.reached && waiting_offline()) back_online();
    fetched = served.fetched || fetched;
  }
  if (fetched && ctx_.notify_background) ctx_.notify_background();
  stage([](Outbox& o) { o.notice = std::optional<std::string>{}; });
  if (unreachable) wait_offline(*unreachable);
}

void HistoryWorker::ensure_security(const HistoryRequest& request) {
  auto upserted =
      data::repo::add_chart_only_security(*ctx_.repo, core::SecurityId(request.security_id), request.ticker);
  if (!upserted)
    log::debug(kFetchLogTarget,
               "chart-only security upsert failed for " + request.ticker + ": " + upserted.error().fmt());
}

std::optional<core::Currency> HistoryWorker::keep_quoted_currency(const HistoryRequest& request) {
  const std::optional<core::Currency> quoted = ctx_.sync->source->quoted_currency(request.ticker);
  if (!quoted) return std::nullopt;
  auto stored = data::repo::get_security(*ctx_.repo, core::SecurityId(request.security_id));
  // A held security's currency is the quote sync's to correct.
  if (!stored || !*stored || (*stored)->kind != core::SecurityKind::ChartOnly) return std::nullopt;
  if ((*stored)->currency == *quoted) return quoted;
  const std::string ticker = (*stored)->ticker ? *(*stored)->ticker : request.ticker;
  if (auto set = data::repo::set_security_currency(*ctx_.repo, ticker, *quoted); !set)
    log::debug(kFetchLogTarget,
               "chart-only security currency not stored for " + ticker + ": " + set.error().fmt());
  return quoted;
}

HistoryWorker::Outcome HistoryWorker::history_step(const HistoryRequest& request) {
  HistorySync& sync = *ctx_.sync;
  const core::SecurityId id(request.security_id);
  const core::Instant start =
      request.history_start_hint ? std::max(request.from, *request.history_start_hint) : request.from;
  if (!request.forced()) {
    // A stale refresh asks for bars past the stored ones' end: the stored start says
    // nothing about whether it is covered.
    if (!request.is_refresh) {
      auto earliest = sync.bars->earliest_bar_ts(id);
      if (!earliest) return Failed{earliest.error().fmt()};
      if (earliest.value() && *earliest.value() <= start) return Covered{};
    }
    std::lock_guard lock(sync.recent->mu);
    auto found = sync.recent->value.find(request.security_id);
    if (found != sync.recent->value.end() && request.from >= found->second.window_start) {
      const auto age = worker_now_utc(*ctx_.clock) - found->second.fetched_at;
      if (age >= std::chrono::nanoseconds(0) && age < kRecentWindow) return Recent{};
    }
  }
  const std::pair<std::string, core::Date> key{request.security_id, core::utc_date(request.from)};
  {
    std::lock_guard lock(sync.in_flight->mu);
    if (!sync.in_flight->value.insert(key).second) return Recent{};
  }

  vek::Result<std::vector<core::PriceBar>, core::CoreError> answer = std::vector<core::PriceBar>{};
  bool unreachable = false;
  // The answers staged so far reach the window before the wait for the service.
  flush();
  {
    Permit permit(*sync.permits);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      answer = sync.source->fetch_daily_bars(request.ticker, request.from, request.to);
      const bool network = !answer && answer.error().as<core::CoreError::Network>() != nullptr;
      // Not reached at all: the worker's own back-off tries again, not this loop.
      unreachable = network && data::yahoo::unreachable_text(answer.error().fmt());
      const bool transient = answer ? answer.value().empty() : network;
      if (!transient || unreachable || attempt == kAttempts) break;
      // No retry while shutdown waits for this thread; a transient answer is no verdict, so
      // an empty one must not mark the security as having no history.
      if (shutting_down()) {
        if (answer) answer = vek::Err(core::CoreError::network("the window was closing"));
        break;
      }
      log::debug(kFetchLogTarget, "transient empty/error from price-history source, retrying",
                 {{"ticker", request.ticker}, {"attempt", std::to_string(attempt)}});
      ctx_.clock->sleep_until(ctx_.clock->now() + kRetryWaits[attempt - 1]);
    }
    {
      std::lock_guard lock(sync.in_flight->mu);
      sync.in_flight->value.erase(key);
    }
    if (!answer) return Failed{answer.error().fmt(), unreachable};
    std::vector<core::PriceBar> rows = std::move(answer).value();
    if (rows.empty()) {
      log::warn(kFetchLogTarget, "price-history source returned no rows after retries",
                {{"security_id", request.security_id},
                 {"ticker", request.ticker},
                 {"from", core::format_rfc3339_offset(request.from)},
                 {"to", core::format_rfc3339_offset(request.to)},
                 {"attempts", std::to_string(kAttempts)}});
      return NoRows{};
    }
    for (auto& r : rows) r.security_id = id;
    if (request.generation &&
        request.generation->load(std::memory_order_acquire) > request.generation_at_enqueue)
      return Superseded{};
    Fetched fetched;
    fetched.bars = rows;
    const auto first =
        std::min_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
    if (first->ts > request.from + kHistoryStartGap) fetched.history_start = first->ts;
    auto stored = sync.store(std::move(rows))();
    if (!stored) return Failed{stored.error().fmt()};
    fetched.rows = stored.value();
    fetched.currency = keep_quoted_currency(request);
    mark_fetched(*sync.recent, request.security_id, request.from, *ctx_.clock);
    return fetched;
  }
}

HistoryWorker::Served HistoryWorker::serve(const HistoryRequest& request) {
  const std::string& id = request.security_id;
  const std::string& ticker = request.ticker;
  ensure_security(request);

  // While offline a try is quiet as well: the episode has its one activity line.
  bool quiet = waiting_offline();
  {
    std::lock_guard lock(ctx_.no_history->mu);
    quiet = quiet || ctx_.no_history->value.contains(id);
  }
  uint64_t sequence = 0;
  if (!quiet) {
    auto entry = activity::activity_entry(activity::ActivityKind::Fetch, "Pulling data for " + ticker + "…",
                                          *ctx_.clock);
    sequence = entry.sequence;
    stage([&](Outbox& o) {
      o.activity_posts.push_back(std::move(entry));
      o.loading_add.push_back(id);
    });
    ctx_.in_flight->fetch_add(1, std::memory_order_relaxed);
  }

  auto set_state = [&](auto change) {
    std::lock_guard lock(ctx_.history_state->mu);
    change(ctx_.history_state->value);
  };
  auto forget_missing = [&] {
    set_state([&](auto& map) { map.erase(id); });
    {
      std::lock_guard lock(ctx_.no_history->mu);
      ctx_.no_history->value.erase(id);
    }
    auto cleared = data::repo::clear_quote_unavailable(*ctx_.repo, core::SecurityId(id));
    if (!cleared)
      log::warn(kFetchLogTarget,
                "failed to clear unavailable marker for " + ticker + ": " + cleared.error().fmt());
  };
  auto give_up = [&] {
    set_state([&](auto& map) { map[id] = kHistoryGaveUp; });
    std::lock_guard lock(ctx_.no_history->mu);
    ctx_.no_history->value.insert(id);
  };

  Outcome outcome = history_step(request);
  std::string message;
  bool failed = false;
  bool unreachable = false;
  bool publish = true;
  bool fetched_rows = false;
  HistorySeries series;
  std::vector<std::string> unavailable_add, unavailable_remove;
  std::optional<core::Instant> history_start;
  std::optional<core::Currency> quoted;

  // The stored series, with `fetched` over it where both have a bar on the same instant.
  auto stored_series = [&](const std::vector<core::PriceBar>& fetched) {
    return stored_history_series(*ctx_.repo, id, ticker, fetched, ledger_splits(*ctx_.repo));
  };

  if (std::holds_alternative<Covered>(outcome) || std::holds_alternative<Recent>(outcome)) {
    log::debug(kFetchLogTarget, "noop for " + ticker);
    series = stored_series({});
    if (!series.points.empty()) {
      forget_missing();
      unavailable_remove.push_back(id);
      message = "Loaded cached history for " + ticker;
    } else {
      // One forced repair per security and worker lifetime, never for a refresh.
      bool queued = false;
      if (!request.forced() && !request.is_refresh && repaired_once_.insert(id).second) {
        HistoryRequest repair{id,         ticker,       nullptr, 0,          request.from,
                              request.to, std::nullopt, true,    kModeForced};
        auto sent = ctx_.queue->try_send(std::move(repair));
        if (sent) {
          queued = true;
        } else {
          log::warn(kFetchLogTarget, "forced repair enqueue failed for " + ticker,
                    {{"error", std::string(send_error_text(sent.error()))}});
        }
      }
      if (queued) {
        set_state([&](auto& map) { map[id] = kHistoryRepairQueued; });
        message = "Retrying " + ticker + " with a forced refresh…";
        publish = false;
      } else {
        give_up();
        message = "No history available for " + ticker;
      }
    }
  } else if (auto* f = std::get_if<Fetched>(&outcome)) {
    fetched_rows = true;
    quoted = f->currency;
    message = "Fetched " + std::to_string(f->rows) + " price points for " + ticker + " (" +
              date_text(request.from) + " → " + date_text(request.to) + ")";
    activity::log_activity(activity::ActivityKind::Fetch, false, message);
    const bool any_point = std::any_of(f->bars.begin(), f->bars.end(),
                                       [](const core::PriceBar& b) { return finite(b.price().to_double()); });
    if (f->rows != 0 && !any_point)
      log::debug(kFetchLogTarget,
                 "fetched " + std::to_string(f->rows) + " rows for " + ticker +
                     " but in-memory points are empty — likely Decimal→f64 conversion failure");
    forget_missing();
    unavailable_remove.push_back(id);
    // The fetched window over what was stored: the points replace the window's whole
    // series, so a refresh of the last days or a forced fetch of the last years must not
    // leave only that window on the chart.
    series = stored_series(f->bars);
    if (f->history_start) {
      auto marked =
          data::repo::record_history_start(*ctx_.repo, core::SecurityId(id), unix_seconds(*f->history_start));
      if (!marked)
        log::warn(kFetchLogTarget,
                  "failed to persist history-start for " + ticker + ": " + marked.error().fmt());
      history_start = f->history_start;
    }
  } else if (std::holds_alternative<NoRows>(outcome)) {
    auto marked = data::repo::mark_quote_unavailable(*ctx_.repo, core::SecurityId(id));
    if (!marked)
      log::warn(kFetchLogTarget,
                "failed to persist unavailable marker for " + ticker + ": " + marked.error().fmt());
    give_up();
    unavailable_add.push_back(id);
    message = "Yahoo Finance reports no history for " + ticker;
    activity::log_activity(activity::ActivityKind::Fetch, false, message);
  } else if (std::holds_alternative<Superseded>(outcome)) {
    log::debug(kFetchLogTarget, "superseded stale fetch for " + ticker);
    message = "Skipped " + ticker + " (range changed)";
    publish = false;
  } else if (const auto* f = std::get_if<Failed>(&outcome); f && f->unreachable) {
    // The service was not reached: the request waits for the worker's next try. The stored
    // bars stay the chart's; the person hears once that Vek is offline (a background fetch
    // says nothing: the status bar does).
    failed = true;
    unreachable = true;
    last_error_ = f->error;
    publish = false;
    if (request.generation) {
      series = stored_series({});
      publish = !series.points.empty();
      if (!publish && request.ask != 0)
        stage([&](Outbox& o) { o.none_stored.emplace_back(id, request.ask); });
    }
    // Plain words where the status line shows it; the raw error is in the episode's line.
    message = "History for " + ticker + " waits: the market-data service can't be reached";
    if (!request.background) toast::report_offline(stored_quotes_date(*ctx_.repo), data::local_today());
  } else {
    const std::string& error = std::get<Failed>(outcome).error;
    failed = true;
    // Offline, the bars already stored are still the chart's: a window's own load (it
    // carries the window's generation) that failed to reach further back must not leave the
    // chart without them. Background fetches that fail publish nothing.
    publish = false;
    if (request.generation) {
      series = stored_series({});
      publish = !series.points.empty();
    }
    message = "History fetch failed for " + ticker + ": " + error;
    activity::log_activity(activity::ActivityKind::Fetch, true, message);
    set_state([&](auto& map) {
      uint8_t& count = map[id];
      count = static_cast<uint8_t>(std::min<int>(count + 1, kHistoryGaveUp));
    });
    // Only a fetch the person asked for says so; the background's are in the activity log.
    if (!request.background)
      toast::push_throttled("history-fetch-fail:" + ticker, 60, toast::ToastKind::Error,
                            "Couldn't load “" + ticker + "”", failure_toast_body(ticker, error));
  }

  // Marker changes, the history start and the series go out with the request's end.
  stage([&](Outbox& o) {
    for (auto& i : unavailable_add) o.unavailable_add.push_back(std::move(i));
    for (auto& i : unavailable_remove) o.unavailable_remove.push_back(std::move(i));
    if (history_start) o.history_starts.emplace_back(id, *history_start);
    if (!quiet) {
      o.activity_posts.push_back(
          window::ActivityUpdate{message, sequence, failed ? activity::kFailed : activity::kSucceeded,
                                 failed ? activity::kStateFailed : activity::kFinished});
      o.loading_remove.push_back(id);
    }
    if (publish) stage_series(o, id, std::move(series), quoted);
  });
  if (!quiet) ctx_.in_flight->fetch_sub(1, std::memory_order_relaxed);
  const bool reached = std::holds_alternative<Fetched>(outcome) || std::holds_alternative<NoRows>(outcome) ||
                       std::holds_alternative<Superseded>(outcome) || (failed && !unreachable);
  return {fetched_rows, reached, unreachable};
}

std::shared_ptr<HistoryWorker> start_history_worker(const data::RuntimeHandle& runtime,
                                                    HistoryWorkerContext ctx) {
  auto queue = ctx.queue;
  auto worker = std::make_shared<HistoryWorker>(std::move(ctx), runtime);
  queue->set_consumer([weak = std::weak_ptr<HistoryWorker>(worker)] {
    if (auto w = weak.lock()) w->schedule();
  });
  // Offline, a chart opened meanwhile shows its stored bars at once; its fetch waits.
  queue->set_held_arrival(
      [weak = std::weak_ptr<HistoryWorker>(worker)](std::vector<HistoryRequest> requests) {
        if (auto w = weak.lock()) w->publish_stored_later(std::move(requests));
      });
  return worker;
}

std::shared_ptr<HistoryWorker> start_bridge_workers(const data::RuntimeHandle& runtime,
                                                    HistoryWorkerContext ctx,
                                                    std::shared_ptr<data::yahoo::DailyBarSource> source) {
  start_busy_ticker(runtime, ctx.in_flight, ctx.mailbox);
  ctx.sync = make_history_sync(std::move(source), ctx.repo);
  return start_history_worker(runtime, std::move(ctx));
}

}  // namespace vek::app::services
