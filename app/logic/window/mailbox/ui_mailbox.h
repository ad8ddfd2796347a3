#pragma once
// The road from background work to the window: two records behind one mutex each, the
// UiMailbox and the brokerage SyncMailbox. A producer builds its values, locks, moves them
// in, unlocks and wakes the window; the drain on the main thread takes what is pending.
//
// Three kinds of field: a Latest slot keeps only the newest untaken value (and knows
// "nothing posted" apart from every value); a queue (vector) collects in append order and
// is taken whole; a state field is overwritten by producers and read by every drain.
//
// Older names of three fields: `unavailable_tickers` is history_unavailable_add,
// `history_starts` is history_start_updates, `last_startup_ms` is startup_ms.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "agent/ui_bridge.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/window/state/accounts_status.h"
#include "app/logic/window/state/brokerage_status.h"
#include "app/logic/window/state/flow_outcome.h"
#include "app/logic/window/state/import_status.h"
#include "app/logic/window/state/maintenance.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/notes_reads.h"
#include "app/logic/window/state/position_detail.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/release_status.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/startup_status.h"
#include "app/logic/window/state/transactions_page.h"
#include "core/chart/workspace.h"
#include "core/note.h"
#include "data/config/pref_lists.h"
#include "data/repo/notes.h"

namespace vek::app::services {
struct UsageSnapshot;
}
namespace vek::app::window {

// The usage section's measurement, built by its worker (services/workers/usage.h).

// A latest-value slot: writing replaces (and drops) an untaken value; taking empties it.
template <class T>
class Latest {
 public:
  void put(T value) { value_.emplace(std::move(value)); }
  std::optional<T> take() { return std::exchange(value_, std::nullopt); }
  bool pending() const { return value_.has_value(); }

 private:
  std::optional<T> value_;
};

// A new activity entry, or a change to one posted earlier.
struct ActivityUpdate {
  std::optional<std::string> message;
  uint64_t sequence = 0;
  uint8_t outcome = kOutcomeUnchanged;
  uint8_t status = activity::kFinished;
  static constexpr uint8_t kOutcomeUnchanged = 2;
};
using ActivityPost = std::variant<activity::ActivityEntry, ActivityUpdate>;

// An agent's change to the item list of one customisable surface.
struct UiPrefRequest {
  std::string surface;
  std::vector<data::config::MetricPref> items;
};

// The one-shot answer to an agent's window request: the window state, or the refusal the
// agent receives. Dropped without an answer, it tells the waiting side that the window
// discarded the request.
class WindowReply {
 public:
  using Receive = std::function<void(std::optional<agent::AgentResult<agent::WindowState>>)>;
  WindowReply() = default;
  explicit WindowReply(Receive receive) : receive_(std::move(receive)) {}
  WindowReply(WindowReply&& o) noexcept : receive_(std::exchange(o.receive_, nullptr)) {}
  WindowReply& operator=(WindowReply&& o) noexcept {
    if (this != &o) {
      drop();
      receive_ = std::exchange(o.receive_, nullptr);
    }
    return *this;
  }
  WindowReply(const WindowReply&) = delete;
  WindowReply& operator=(const WindowReply&) = delete;
  ~WindowReply() { drop(); }

  void send(agent::AgentResult<agent::WindowState> answer) {
    if (auto r = std::exchange(receive_, nullptr)) r(std::move(answer));
  }

 private:
  void drop() {
    if (auto r = std::exchange(receive_, nullptr)) r(std::nullopt);
  }
  Receive receive_;
};

// An agent's window request (none: only report the state) with its answer.
struct ShowRequest {
  std::optional<agent::WindowRequest> request;
  WindowReply reply;
};

struct NotesUpdate {
  std::vector<core::UserEvent> notes;
  std::set<std::string> agent_note_ids;
  data::repo::AgentNoteProvenance note_provenance;
  uint64_t read_at = 0;     // the read's stamp (state/notes_reads.h); 0: not stamped
  bool from_files = false;  // read after the vault took in notes' files edited outside
};

// The notes read last of those posted and not taken yet: two workers may post their reads
// in the other order.
class LatestNotes {
 public:
  void put(NotesUpdate value) {
    if (!value_ || state::read_no_earlier(value.read_at, value_->read_at)) value_.emplace(std::move(value));
  }
  std::optional<NotesUpdate> take() { return std::exchange(value_, std::nullopt); }
  bool pending() const { return value_.has_value(); }

 private:
  std::optional<NotesUpdate> value_;
};

// The snapshot whose build began last of those posted and not taken yet. Builds run side by
// side (the quote cycle's, the one a failed tag write asks for), and one begun before a tag
// write landed may be posted after one begun after it: its tags are held back, and with that
// write already landed nothing would ask for the stored ones again. Likewise a build in a
// base currency the window has left (begun before an Undo, posted after the build it asked
// for): it is dropped, or the old currency's figures would come back for good.
//
// A build that holds what the window shows (the same digest, begun after the same tag writes
// landed) is dropped too: the quote cycle rebuilds every few seconds whether or not anything
// moved, and comparing and freeing a whole snapshot is no work for the window's thread. Its
// builder asks `shows` before it takes the lock (`post_snapshot`), so such a build is freed
// on the builder's own thread.
class LatestSnapshot {
 public:
  // The base currency the window shows once it changed in this run (`kAnyBase` before):
  // written on the window's thread without the mailbox's lock, which the drain may hold.
  using FollowedBase = std::atomic<int>;
  static constexpr int kAnyBase = -1;

  void follow(std::shared_ptr<const FollowedBase> base) { base_ = std::move(base); }
  void put(state::PortfolioSnapshot value) {
    arrived();
    if (!in_followed_base(value)) return;
    const bool begun_earlier = value_ && value.tag_writes_stored && value_->tag_writes_stored &&
                               *value.tag_writes_stored < *value_->tag_writes_stored;
    if (begun_earlier) return;
    // The window ends on what it shows: an untaken build before this one is stale.
    if (shows(value)) {
      value_.reset();
    } else {
      value_.emplace(std::move(value));
    }
    shown_->pending.store(value_.has_value(), std::memory_order_release);
  }
  std::optional<state::PortfolioSnapshot> take() {
    std::optional<state::PortfolioSnapshot> taken = std::exchange(value_, std::nullopt);
    shown_->pending.store(false, std::memory_order_release);
    if (taken && !in_followed_base(*taken)) return std::nullopt;
    if (taken) shown_->key.store(shown_key(*taken), std::memory_order_release);
    return taken;
  }
  bool pending() const { return value_ && in_followed_base(*value_); }

  // Without the lock: true when nothing waits untaken and `value` holds what the window took
  // last, so that posting it would change nothing.
  bool unchanged(const state::PortfolioSnapshot& value) const {
    return !shown_->pending.load(std::memory_order_acquire) && shows(value);
  }
  // The window changed what the last snapshot gave it (a reset, a later list of notes): the
  // next build reaches it whatever it holds. Under the lock, by the drain.
  void forget_shown() { shown_->key.store(0, std::memory_order_release); }
  // Whether a build was posted since the last call, dropped or not: the stored data may
  // have moved. `arrived` counts one dropped before the lock.
  void arrived() const { arrived_->store(true, std::memory_order_release); }
  bool take_arrival() { return arrived_->exchange(false, std::memory_order_acq_rel); }

 private:
  struct Shown {
    std::atomic<uint64_t> key{0};  // of the snapshot taken last; 0: none to match
    std::atomic<bool> pending{false};
  };
  // The digest and the tag writes counted at the build's start, in one word so that a reader
  // never sees one of them without the other; 0 for a snapshot without a digest.
  static uint64_t shown_key(const state::PortfolioSnapshot& value);
  bool shows(const state::PortfolioSnapshot& value) const {
    const uint64_t key = shown_key(value);
    return key != 0 && key == shown_->key.load(std::memory_order_acquire);
  }
  bool in_followed_base(const state::PortfolioSnapshot& value) const {
    const int base = base_ ? base_->load(std::memory_order_acquire) : kAnyBase;
    return base == kAnyBase || static_cast<int>(value.base_currency) == base;
  }

  std::optional<state::PortfolioSnapshot> value_;
  std::shared_ptr<const FollowedBase> base_;
  std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
  std::shared_ptr<std::atomic<bool>> arrived_ = std::make_shared<std::atomic<bool>>(false);
};

struct SeriesPoints {
  state::SeriesKey key;
  state::PackedPoints points;                             // packed by the sender, off the window's thread
  std::optional<core::Currency> currency = std::nullopt;  // a chart-only security's, as its answer named it
};
struct SeriesBars {
  state::SeriesKey key;
  state::PackedBars bars;  // packed by the sender, off the window's thread
};

// Online state: not yet known, online, offline.
inline constexpr uint8_t kOnlineUnknown = 0;
inline constexpr uint8_t kOnline = 1;
inline constexpr uint8_t kOffline = 2;

// Fields in the order the drain visits them. The special members are defined out of line,
// so the many records inside are moved and destroyed by code emitted once.
struct UiMailbox {
  UiMailbox() noexcept;
  UiMailbox(UiMailbox&&) noexcept;
  UiMailbox& operator=(UiMailbox&&) noexcept;
  ~UiMailbox();

  LatestSnapshot snapshot;
  std::vector<UiPrefRequest> ui_pref_requests;
  Latest<std::vector<data::config::WidgetPref>> overview_widgets;
  std::vector<ShowRequest> show_requests;
  LatestNotes notes;
  std::vector<state::NoteSaveOutcome> note_saves;  // in order; the drain numbers them
  std::vector<state::SavedViewRefusal> saved_view_refusals;
  std::optional<std::string> last_sync_label;  // state
  Latest<std::string> last_sync_at;
  std::vector<activity::ActivityEntry> activity;
  std::vector<ActivityPost> activity_posts;
  uint32_t tick = 0;  // state
  std::vector<std::string> history_loading_add;
  std::vector<std::string> history_loading_remove;
  bool prices_refreshing = false;  // state
  Latest<bool> sync_flag;
  uint8_t online = kOnlineUnknown;  // state
  Latest<std::optional<std::string>> history_notice;
  std::vector<SeriesPoints> series_points;
  std::vector<SeriesBars> series_bars;
  std::vector<std::string> history_unavailable_add;
  std::vector<std::string> history_unavailable_remove;
  // (security id, the request's ask number): a window request read no stored bars offline.
  std::vector<std::pair<std::string, uint64_t>> history_none_stored;
  std::vector<std::pair<std::string, core::Instant>> history_start_updates;
  Latest<state::StartupState> startup_state;
  Latest<uint64_t> startup_ms;
  Latest<state::PositionDetail> position_detail_a;
  Latest<state::TransactionsPageResult> transactions_page;
  Latest<std::shared_ptr<const state::SecurityResearch>> security_research;
  Latest<state::PositionDetail> position_detail_b;
  Latest<std::vector<core::CompanyOverview>> tag_overview_batch;
  Latest<state::TagInsights> tag_insights;
  Latest<state::HolderSnapshots> holders;
  Latest<state::PriceBars> price_bars;
  std::vector<state::MarketEventsEntry> market_events;
  std::vector<state::MarketSnapshotEntry> market_snapshots;
  std::optional<std::vector<state::FundamentalsPeriods>> fundamentals_periods;
  std::optional<std::vector<state::FundamentalsOverview>> fundamentals_overviews;
  std::optional<std::vector<state::FundamentalsFilings>> fundamentals_filings;
  // The window's overviews and periods as its last drain left them, never taken: a loader
  // leaves out what it would hand back unchanged, so the window does not compare and free
  // a cache's worth of rows on its thread for every page that asks again.
  state::OverviewCache shown_overviews;
  state::PeriodsCache shown_periods;
  // The upper-case symbol of the newest security research asked for, never taken: a job for
  // a security the window has since left hands back nothing.
  std::string research_asked;
  Latest<state::StorageStats> storage_stats;
  Latest<state::MaintenanceResult> maintenance_result;
  Latest<state::Outcome<std::optional<std::string>>> demo_result;
  Latest<state::Outcome<state::DataResetReport>> data_reset;
  Latest<std::optional<std::string>> import_started;
  Latest<state::StagedImport> staged_import;
  Latest<state::ReviewUpdate> review_update;
  Latest<std::optional<std::string>> review_message;
  Latest<state::DerivedPlan> review_plan;
  Latest<state::ImportSummary> import_summary;
  Latest<state::ImportOutcome> import_outcome;
  Latest<state::Outcome<std::string>> account_created;
  Latest<state::Outcome<std::optional<std::string>>> account_update;
  std::vector<state::WriteNotice> account_write_notices;  // in order
  bool refresh_after_import = false;                      // taken
  Latest<core::ChartWorkspace> workspace_import;
  Latest<state::ReleaseDetails> update_available;
  Latest<state::UpdateProgress> update_state;
  Latest<std::optional<std::string>> update_check_message;
  Latest<std::optional<std::string>> connection_notice;
  Latest<std::string> brokerage_user;  // the registered brokerage user's id
  // The usage section's newest measurement.
  Latest<std::shared_ptr<const services::UsageSnapshot>> usage_report;
  // The answers of off-thread work, applied in the order they were posted.
  std::vector<std::function<void()>> finished_work;
};

struct SyncMailbox {
  Latest<bool> linking;
  Latest<std::optional<std::string>> link_status;
  bool link_user_initiated = false;  // taken
  Latest<std::optional<std::string>> imported_summary;
  Latest<state::Outcome<Unit>> link_result;
  Latest<std::vector<state::LinkedAccount>> linked_accounts;
  Latest<std::vector<state::AccountListRow>> account_list;  // the connections state's rows
  Latest<bool> syncing;
  Latest<std::optional<std::string>> sync_summary;
  Latest<state::NoticeUpdate> reconnect_notice;
  Latest<std::vector<state::ConnectionStatus>> connection_statuses;
  Latest<state::SyncDetails> sync_details;
  Latest<state::NoticeUpdate> missing_transactions_notice;
  bool sync_user_initiated = false;  // taken
  Latest<state::Outcome<Unit>> sync_result;
  Latest<std::optional<std::string>> last_synced_at;
  bool refresh_prices = false;  // taken
  Latest<state::BrokerageSyncAttempt> sync_attempt;
  Latest<std::vector<state::TransactionSyncRow>> transaction_sync_rows;
};

// One record and its mutex. A producer that throws while holding the lock leaves the
// record as it was written so far; later users go on with it.
template <class T>
struct Locked {
  std::mutex mu;
  T value;
};

// Ids shared between the window and a worker: the ones the price-history worker found no
// history for, the quotes in flight.
using SharedIdSet = Locked<std::set<std::string>>;

// What a producer holds: the two records and the window's waker. Copies share them.
struct MailboxHandle {
  MailboxHandle();  // makes both records, out of line like theirs

  std::shared_ptr<Locked<UiMailbox>> ui;
  std::shared_ptr<Locked<SyncMailbox>> sync;
  std::shared_ptr<platform::UiWaker> waker;
  std::shared_ptr<LatestSnapshot::FollowedBase> snapshot_base;

  // From now on only snapshots in `base` reach the window; called by the base-currency change
  // before its rebuild is begun, so no build in the currency left can land after it.
  void follow_base(core::Currency base) const {
    snapshot_base->store(static_cast<int>(base), std::memory_order_release);
  }

  // A built snapshot to the window, or freed here, outside the lock, when it holds what the
  // window shows (see `LatestSnapshot`).
  void post_snapshot(state::PortfolioSnapshot snapshot) const;
  // The same for a build posted with other fields in one write: `snapshot` is emptied (and
  // freed here) when it holds what the window shows.
  void drop_unchanged(std::optional<state::PortfolioSnapshot>& snapshot) const;

  // Writes under one lock (so the drain sees the fields together), then wakes the window.
  template <class F>
  void write(F&& f) const {
    {
      std::lock_guard lock(ui->mu);
      f(ui->value);
    }
    wake();
  }
  template <class F>
  void write_sync(F&& f) const {
    {
      std::lock_guard lock(sync->mu);
      f(sync->value);
    }
    wake();
  }
  void wake() const {
    if (waker) waker->wake();
  }
};

// Appends one activity post and wakes the window.
void post(const MailboxHandle& mailbox, ActivityPost post);

}  // namespace vek::app::window
