#include "app/logic/window/mailbox/mailbox_drain.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/effects/saved_views_store.h"
#include "app/logic/window/mailbox/flow_notices.h"
#include "app/logic/window/mailbox/log_target.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/mailbox/snapshot_notice.h"
#include "app/logic/window/state/network_state.h"
#include "app/logic/window/state/notes_reads.h"
#include "log/log.h"
#include "reactive/set_if_changed.h"

namespace vek::app::window {

namespace {

void apply_activity_post(DrainContext& ctx, ActivityPost post) {
  if (auto* entry = std::get_if<activity::ActivityEntry>(&post)) {
    ctx.app.status.activity.update([&](auto& list) { activity::append_trimmed(list, std::move(*entry)); });
    return;
  }
  auto& update = std::get<ActivityUpdate>(post);
  const bool known = ctx.app.status.activity.with_untracked([&](const auto& list) {
    for (const auto& e : list)
      if (e.sequence == update.sequence) return true;
    return false;
  });
  // An update for an entry never applied, or already rotated out, changes nothing.
  if (!known) return;
  std::string now = activity::local_time_text(ctx.clock->wall());
  ctx.app.status.activity.update([&](auto& list) {
    for (auto& e : list) {
      if (e.sequence != update.sequence) continue;
      e.state = update.status;
      if (update.message) e.message = std::move(*update.message);
      if (update.outcome != ActivityUpdate::kOutcomeUnchanged) e.outcome = update.outcome;
      e.time = std::move(now);
      break;
    }
  });
}

void apply_history_loading(DrainContext& ctx, UiMailbox& m) {
  auto add = std::exchange(m.history_loading_add, {});
  auto remove = std::exchange(m.history_loading_remove, {});
  if (!add.empty() || !remove.empty()) {
    ctx.app.history.loading.update([&](auto& set) {
      for (auto& id : add) set.insert(std::move(id));
      for (const auto& id : remove) set.erase(id);
    });
  }
  if (ctx.no_history) {
    std::set<std::string> copy;
    {
      std::lock_guard lock(ctx.no_history->mu);
      copy = ctx.no_history->value;
    }
    reactive::set_if_changed(ctx.app.history.no_history, std::move(copy));
  }
}

// `arrived` merged into `held` by time, a newer bar replacing one at the same time (the
// last of several at one time in `arrived` wins). A first arrival in order is kept as the
// worker packed it.
state::PackedBars merge_bars(const state::PackedBars& held, state::PackedBars arrived) {
  if (held.empty() && arrived.ascending()) return arrived;
  const std::vector<state::SeriesBar> stored = held.unpack();
  std::vector<state::SeriesBar> incoming = arrived.unpack();
  std::stable_sort(incoming.begin(), incoming.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  std::vector<state::SeriesBar> out;
  out.reserve(stored.size() + incoming.size());
  size_t i = 0;
  for (size_t j = 0; j < incoming.size(); ++j) {
    if (j + 1 < incoming.size() && incoming[j + 1].time == incoming[j].time) continue;
    while (i < stored.size() && stored[i].time < incoming[j].time) out.push_back(stored[i++]);
    if (i < stored.size() && stored[i].time == incoming[j].time) ++i;
    out.push_back(incoming[j]);
  }
  out.insert(out.end(), stored.begin() + static_cast<std::ptrdiff_t>(i), stored.end());
  return state::PackedBars(std::span<const state::SeriesBar>(out));
}

// Points replace their key's points; bars merge by time, for the securities a chart asked
// bars of (see `HistoryState::bars_wanted`). Only the entries this drain changes
// are built anew; every other entry is the published one, shared, so a burst of arriving
// series costs each series once rather than the whole cache per arrival. The worker
// publishes a ticker's stored series again whenever a request finds it covered; when nothing
// changed the cache is left as it is, so no chart redraws for it.
void drain_series(DrainContext& ctx, UiMailbox& m) {
  auto points = std::exchange(m.series_points, {});
  auto bars = std::exchange(m.series_bars, {});
  if (points.empty() && bars.empty()) return;
  const state::SeriesCache before = ctx.app.history.series.get_untracked();
  std::map<state::SeriesKey, state::CachedSeries> changed;
  auto working = [&](const state::SeriesKey& key) -> state::CachedSeries& {
    if (auto it = changed.find(key); it != changed.end()) return it->second;
    const state::CachedSeries* published = state::find_series(before, key);
    return changed.emplace(key, published ? *published : state::CachedSeries{}).first->second;
  };
  for (auto& p : points) {
    state::CachedSeries& series = working(p.key);
    series.points = std::move(p.points);
    if (p.currency) series.currency = p.currency;
  }
  const std::set<std::string> wanted = ctx.app.history.bars_wanted.get_untracked();
  for (auto& b : bars) {
    // A security's bars come with its points; only a chart that asked keeps them.
    if (b.key.kind == state::SeriesKind::Security && !wanted.contains(b.key.name)) continue;
    auto& stored = working(b.key).bars;
    stored = merge_bars(stored, std::move(b.bars));
  }
  std::shared_ptr<state::SeriesMap> next;
  for (auto& [key, series] : changed) {
    const state::CachedSeries* published = state::find_series(before, key);
    if (published && *published == series) continue;
    if (!next)
      next = before ? std::make_shared<state::SeriesMap>(*before) : std::make_shared<state::SeriesMap>();
    (*next)[key] = std::make_shared<const state::CachedSeries>(std::move(series));
  }
  if (next) ctx.app.history.series.set(std::move(next));
}

void apply_unavailable(DrainContext& ctx, UiMailbox& m) {
  auto add = std::exchange(m.history_unavailable_add, {});
  auto remove = std::exchange(m.history_unavailable_remove, {});
  if (add.empty() && remove.empty()) return;
  ctx.app.history.unavailable.update([&](auto& set) {
    for (auto& id : add) set.insert(std::move(id));
    for (const auto& id : remove) set.erase(id);
  });
}

// Offline answers that a request's stored bars are none; the stored data changing (a new
// snapshot) or the network coming back voids every earlier one. A voided answer, one held
// or one arriving late, still wakes the set's readers: the pane that asked waits for it, and
// a snapshot equal to the last one changes nothing else it reads, so without the wake it
// would wait for good.
void apply_none_stored(DrainContext& ctx, UiMailbox& m, bool stored_changed) {
  auto answers = std::exchange(m.history_none_stored, {});
  const auto& s = ctx.app;
  const bool void_all = stored_changed || s.status.network_state.get_untracked() !=
                                              static_cast<uint8_t>(state::NetworkState::Offline);
  if (void_all && ctx.history_asks) ctx.none_stored_from = ctx.history_asks->load() + 1;
  const bool held = !s.history.none_stored.get_untracked().empty();
  std::set<std::string> next = void_all ? std::set<std::string>() : s.history.none_stored.get_untracked();
  bool wake = void_all && held;
  uint64_t voided = wake ? ctx.none_stored_from - 1 : 0;  // the newest ask voided here
  for (auto& [id, ask] : answers) {
    if (ask >= ctx.none_stored_from) {
      next.insert(std::move(id));
    } else {
      wake = true;
      voided = std::max(voided, ask);
    }
  }
  if (!wake) {
    reactive::set_if_changed(s.history.none_stored, std::move(next));
    return;
  }
  // The asks made again in their place are no duplicates (see `HistoryEnqueueContext::voided`).
  if (ctx.history_voided && ctx.history_voided->load() < voided) ctx.history_voided->store(voided);
  s.history.none_stored.set(std::move(next));
}

void apply_history_starts(DrainContext& ctx, UiMailbox& m) {
  auto starts = std::exchange(m.history_start_updates, {});
  if (starts.empty()) return;
  auto next =
      std::make_shared<std::map<std::string, core::Instant>>(*ctx.app.history.first_dates.get_untracked());
  for (auto& [id, at] : starts) next->insert_or_assign(std::move(id), at);
  ctx.app.history.first_dates.set(std::move(next));
}

template <class Map, class Entries, class Key, class Value>
void merge_by_symbol(const state::Signal<Map>& signal, Entries entries, Key key, Value value) {
  if (entries.empty()) return;
  using Stored = std::remove_const_t<typename Map::element_type>;
  std::vector<std::pair<std::string, typename Stored::mapped_type>> staged;
  staged.reserve(entries.size());
  for (auto& e : entries) {
    std::string k = key(e);
    staged.emplace_back(std::move(k), value(e));
  }
  const Map now = signal.get_untracked();
  // The same rows read again (a page opened twice) wake none of their readers.
  if constexpr (std::equality_comparable<typename Stored::mapped_type>) {
    if (std::all_of(staged.begin(), staged.end(), [&](const auto& kv) {
          auto it = now->find(kv.first);
          return it != now->end() && it->second == kv.second;
        }))
      return;
  }
  auto next = std::make_shared<Stored>(*now);
  for (auto& [k, v] : staged) next->insert_or_assign(std::move(k), std::move(v));
  signal.set(std::move(next));
}

void apply_market_data(DrainContext& ctx, UiMailbox& m) {
  const auto& loaded = ctx.app.loaded;
  auto symbol = [](const auto& e) { return e.symbol; };
  auto itself = [](auto& e) { return std::move(e); };

  if (auto detail = m.position_detail_a.take()) loaded.position_detail.set(std::move(*detail));
  if (auto page = m.transactions_page.take()) {
    const bool older = loaded.transactions_page.with_untracked(
        [&](const auto& shown) { return shown && page->sequence < shown->sequence; });
    if (!older) loaded.transactions_page.set(std::move(*page));
    loaded.transactions_loading.set(false);
  }
  if (auto research = m.security_research.take()) {
    // The awaited research ends the wait with it, in one change, so nothing builds for the
    // wait's end with the research before.
    reactive::batch([&] {
      const bool awaited =
          *research && loaded.security_research_awaited.get_untracked() == (*research)->symbol;
      loaded.security_research.set(std::move(*research));
      if (awaited) loaded.security_research_awaited.set(std::nullopt);
    });
  }
  if (auto detail = m.position_detail_b.take()) loaded.position_detail_all.set(std::move(*detail));
  if (auto batch = m.tag_overview_batch.take())
    merge_by_symbol(loaded.overviews, std::move(*batch), symbol, itself);
  if (auto insights = m.tag_insights.take()) loaded.tag_insights.set(std::move(*insights));
  if (auto holders = m.holders.take()) loaded.holders.set(std::move(*holders));
  if (auto bars = m.price_bars.take()) {
    const bool older = loaded.price_bars.with_untracked(
        [&](const auto& shown) { return shown && bars->sequence < shown->sequence; });
    if (!older) loaded.price_bars.set(std::move(*bars));
  }
  merge_by_symbol(loaded.market_events, std::exchange(m.market_events, {}), symbol, itself);
  merge_by_symbol(loaded.market_snapshots, std::exchange(m.market_snapshots, {}), symbol, itself);

  if (auto periods = std::exchange(m.fundamentals_periods, std::nullopt))
    merge_by_symbol(loaded.fundamentals_periods, std::move(*periods), symbol,
                    [](auto& e) { return std::move(e.periods); });
  if (auto overviews = std::exchange(m.fundamentals_overviews, std::nullopt)) {
    std::vector<core::CompanyOverview> found;
    for (auto& o : *overviews)
      if (o.overview) found.push_back(std::move(*o.overview));
    merge_by_symbol(loaded.overviews, std::move(found), symbol, itself);
  }
  if (auto filings = std::exchange(m.fundamentals_filings, std::nullopt))
    merge_by_symbol(loaded.fundamentals_filings, std::move(*filings), symbol,
                    [](auto& e) { return std::move(e.filings); });
  m.shown_overviews = loaded.overviews.get_untracked();
  m.shown_periods = loaded.fundamentals_periods.get_untracked();
}

void handle_agent_requests(DrainContext& ctx, std::vector<UiPrefRequest> requests) {
  for (auto& r : requests) {
    if (ctx.agent.ui_pref)
      ctx.agent.ui_pref(ctx.app, std::move(r));
    else
      log::warn(kMailboxLogTarget, "agent UI preference request dropped: no handler",
                {{"surface", r.surface}});
  }
}

void handle_show_requests(DrainContext& ctx, std::vector<ShowRequest> requests) {
  for (auto& r : requests) {
    if (ctx.agent.show)
      ctx.agent.show(ctx.app, std::move(r));
    else
      r.reply.send(Err(agent::AgentError::not_found("the window cannot show pages for the agent yet")));
  }
}

constexpr std::string_view kPortfolioNotLoaded = "The portfolio could not be loaded. The log says why.";

// Everything under the UiMailbox lock, in the record's field order.
void drain_ui_record(DrainContext& ctx, UiMailbox& m) {
  const auto& s = ctx.app;

  // A build dropped as unchanged counts too: the stored data may have moved.
  const bool snapshot_arrived = m.snapshot.take_arrival();
  // A build that succeeded, by whichever path (a retried start, an agent's change), ends the
  // notice of one that failed.
  if (snapshot_arrived) toast::withdraw(kSnapshotBuildFailedSubject);
  if (auto snapshot = m.snapshot.take()) {
    state::PortfolioSnapshot replaced;
    state::HoldingRows::List rows_before = s.portfolio.holding_rows.get_untracked().list();
    reactive::batch([&] {
      if (ctx.apply_snapshot)
        ctx.apply_snapshot(s, std::move(*snapshot));
      else
        replaced = apply_portfolio_snapshot(s, std::move(*snapshot));
    });
    if (ctx.release_memory) ctx.release_memory(std::move(replaced));
    // Ten thousand rows took 5 ms to free at the end of the turn that took their successors.
    if (ctx.release_when_alone && !rows_before->empty() &&
        rows_before != s.portfolio.holding_rows.get_untracked().list())
      ctx.release_when_alone(std::move(rows_before));
  }
  handle_agent_requests(ctx, std::exchange(m.ui_pref_requests, {}));
  if (auto widgets = m.overview_widgets.take()) s.layout.overview_layout.set(std::move(*widgets));
  handle_show_requests(ctx, std::exchange(m.show_requests, {}));
  if (auto saves = std::exchange(m.note_saves, {}); !saves.empty()) {
    // Numbered after the last delivery's, so a watcher tells new outcomes from seen ones.
    uint64_t next = s.notes.save_outcomes.with_untracked([](const std::vector<state::NoteSaveOutcome>& last) {
      return last.empty() ? uint64_t{1} : last.back().sequence + 1;
    });
    for (state::NoteSaveOutcome& o : saves) o.sequence = next++;
    s.notes.save_outcomes.set(std::move(saves));
  }
  for (state::SavedViewRefusal& refusal : std::exchange(m.saved_view_refusals, {}))
    apply_saved_view_refusal(s.holdings, std::move(refusal));
  if (auto notes = m.notes.take(); notes && state::take_notes_read(s.subject.notes_read_at, notes->read_at)) {
    // The notes shown are no longer the last snapshot's: an equal build must come through.
    m.snapshot.forget_shown();
    reactive::batch([&] {
      reactive::set_if_changed(s.subject.notes_from_files, notes->from_files);
      reactive::set_if_changed(s.subject.notes, std::move(notes->notes));
      reactive::set_if_changed(s.subject.agent_note_ids, std::move(notes->agent_note_ids));
      reactive::set_if_changed(s.subject.note_provenance, std::move(notes->note_provenance));
    });
  }

  reactive::set_if_changed(s.status.last_sync_label, m.last_sync_label);
  if (auto at = m.last_sync_at.take()) s.status.last_sync_at.set(std::move(*at));
  if (auto entries = std::exchange(m.activity, {}); !entries.empty()) {
    s.status.activity.update([&](auto& list) {
      for (auto& e : entries) activity::append_trimmed(list, std::move(e));
    });
  }
  for (auto& post : std::exchange(m.activity_posts, {})) apply_activity_post(ctx, std::move(post));
  reactive::set_if_changed(s.history.tick, m.tick);
  apply_history_loading(ctx, m);
  apply_refresh_and_connection(ctx, m.prices_refreshing, m.sync_flag.take(), m.online);
  if (auto notice = m.history_notice.take()) s.history.notice.set(std::move(*notice));
  drain_series(ctx, m);
  apply_unavailable(ctx, m);
  apply_none_stored(ctx, m, snapshot_arrived);
  apply_history_starts(ctx, m);

  bool panel_told = false;
  if (auto startup = m.startup_state.take()) {
    using Phase = state::StartupState::Phase;
    // A start that failed, or that finished without the portfolio's first snapshot, leaves no
    // total to wait for: the failed state shows instead of a load that never ends.
    const std::string why = startup->error.empty() ? std::string(kPortfolioNotLoaded) : startup->error;
    if (startup->phase == Phase::Failed ||
        (startup->phase != Phase::NotReported && s.portfolio.total_value_text.get_untracked().empty())) {
      s.portfolio.portfolio_load_error.set(why);
      panel_told = true;
    }
    s.status.startup_state.set(std::move(*startup));
  }
  if (auto ms = m.startup_ms.take())
    s.status.startup_time_line.set(std::to_string(*ms) + " ms — " + local_timestamp_text(ctx.clock->wall()));
  apply_market_data(ctx, m);
  apply_flow_results(ctx, m);
  const bool work_finished = !m.finished_work.empty();
  for (auto& apply : std::exchange(m.finished_work, {}))
    if (apply) apply();
  // While no figure is shown, the failure panel says why: the toast of a rebuild that met
  // the same failure would say it twice on one screen.
  if ((work_finished || panel_told) && s.portfolio.portfolio_load_error.get_untracked())
    toast::withdraw(kSnapshotBuildFailedSubject);
}
}  // namespace

void drain_ui_mailbox(DrainContext& ctx) {
  {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    drain_ui_record(ctx, ctx.mailbox.ui->value);
  }
  std::lock_guard lock(ctx.mailbox.sync->mu);
  apply_sync_results(ctx, ctx.mailbox.sync->value);
}

MailboxDrain make_mailbox_drain(DrainContext ctx) {
  auto shared = std::make_shared<DrainContext>(std::move(ctx));
  return [shared] { drain_ui_mailbox(*shared); };
}

}  // namespace vek::app::window
