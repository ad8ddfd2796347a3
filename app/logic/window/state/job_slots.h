#pragma once
// The launchers of the views' background writes and loads, one record per provider, beside
// the records of callback_slots.h: each launcher copies its arguments into one job on the
// runtime and returns at once. Start-up installs each record whole, or declares it absent
// when what it needs is not there this run (no file chooser, no search index).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/tag_mutation.h"
#include "core/chart/workspace.h"
#include "core/note.h"
#include "core/records.h"
#include "data/config/pref_lists.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/transaction_listing.h"
#include "data/repo/workspaces.h"
#include "data/views/saved_views.h"

namespace vek::app::state {

template <class F>
using Launcher = Slot<F>;

using SettingSaver = Launcher<void(const std::string& key, const std::string& value)>;

// A chart workspace's saves and delete, one workspace's in the order asked.
struct WorkspaceSlots {
  Launcher<void(const core::ChartWorkspace&)> save_workspace;
  Launcher<void(const core::WorkspaceId&)> delete_workspace;
  Launcher<void(const core::ChartWorkspace&, const std::string& action, const std::string& detail)>
      save_workspace_with_audit;
  Launcher<void(const core::ChartWorkspace&, const std::vector<data::repo::WorkspaceAuditEvent>&)>
      save_workspace_with_audit_many;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("save_workspace", s.save_workspace);
    f("delete_workspace", s.delete_workspace);
    f("save_workspace_with_audit", s.save_workspace_with_audit);
    f("save_workspace_with_audit_many", s.save_workspace_with_audit_many);
  }
};
static_assert(sizeof(WorkspaceSlots) == 4 * kSlotSize);

// A workspace's export and import: each asks for the file first, in the start folder
// (empty: the platform's default).
struct WorkspaceFileSlots {
  Launcher<void(const core::WorkspaceId&, const std::string& suggested_name, const std::string& start_folder)>
      export_workspace;
  Launcher<void(const std::string& start_folder)> import_workspace;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("export_workspace", s.export_workspace);
    f("import_workspace", s.import_workspace);
  }
};
static_assert(sizeof(WorkspaceFileSlots) == 2 * kSlotSize);

// Preferences beside the four list savers of CallbackSlots: one settings row each.
struct PreferenceSlots {
  Launcher<void(const std::vector<data::config::MetricPref>&)> save_tag_detail_modules;
  SettingSaver save_overview_ui_pref;
  SettingSaver save_performance_ui_pref;
  SettingSaver save_chart_ui_pref;
  SettingSaver save_allocation_ui_pref;
  SettingSaver save_research_controls;
  Launcher<void()> forget_column_mappings;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("save_tag_detail_modules", s.save_tag_detail_modules);
    f("save_overview_ui_pref", s.save_overview_ui_pref);
    f("save_performance_ui_pref", s.save_performance_ui_pref);
    f("save_chart_ui_pref", s.save_chart_ui_pref);
    f("save_allocation_ui_pref", s.save_allocation_ui_pref);
    f("save_research_controls", s.save_research_controls);
    f("forget_column_mappings", s.forget_column_mappings);
  }
};
static_assert(sizeof(PreferenceSlots) == 7 * kSlotSize);

// The settings window's switches and usage, the agent's settings and onboarding.
struct SettingSlots {
  Launcher<void(bool)> save_encryption_toggle;
  Launcher<void()> measure_usage;
  SettingSaver persist_agent_setting;
  // A step while onboarding runs; with `completed` the completion is written instead and
  // the call returns once it is stored.
  Launcher<void(const std::string& step, bool completed)> persist_onboarding_progress;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("save_encryption_toggle", s.save_encryption_toggle);
    f("measure_usage", s.measure_usage);
    f("persist_agent_setting", s.persist_agent_setting);
    f("persist_onboarding_progress", s.persist_onboarding_progress);
  }
};
static_assert(sizeof(SettingSlots) == 4 * kSlotSize);

// Saved holdings views.
struct SavedViewSlots {
  Launcher<void(const data::views::SavedView&)> save_saved_view;
  Launcher<void(const std::string& id)> delete_saved_view;
  Launcher<void(const std::string& id)> star_saved_view;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("save_saved_view", s.save_saved_view);
    f("delete_saved_view", s.delete_saved_view);
    f("star_saved_view", s.star_saved_view);
  }
};
static_assert(sizeof(SavedViewSlots) == 3 * kSlotSize);

// One note's saves and its delete, in the order asked.
struct NoteSlots {
  Launcher<void(const core::UserEvent&)> save_note;
  // An editor's save, with the copies of the note it read (as loaded, as listed now): a row
  // that another program changed since is not written over.
  Launcher<void(const core::UserEvent&, const std::vector<core::UserEvent>& read)> save_edited_note;
  Launcher<void(const core::UserEventId&)> delete_note;
  // The note's text was given up (the outside version taken): a failed save is not tried again.
  Launcher<void(const core::UserEventId&)> discard_note_save;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("save_note", s.save_note);
    f("save_edited_note", s.save_edited_note);
    f("delete_note", s.delete_note);
    f("discard_note_save", s.discard_note_save);
  }
};
static_assert(sizeof(NoteSlots) == 4 * kSlotSize);

// Accounts and their dated positions (the two dated-position jobs wait for the write gate).
// Results arrive through the mailbox.
struct AccountSlots {
  // Those with a ticket (state::next_write_ticket) say how it went in the account notices.
  Launcher<void(const core::AccountId&, const std::optional<std::string>& display_name,
                const std::optional<std::string>& color, uint64_t ticket)>
      update_account_display;
  Launcher<void(const core::AccountInput&)> create_manual_account;
  Launcher<void(const core::AccountId&, bool snapshot)> set_account_tracking;
  Launcher<void(const std::vector<data::repo::HoldingSnapshot>&, uint64_t ticket)> save_positions_snapshot;
  Launcher<void(const core::AccountId&, const core::SecurityId&, core::Date, uint64_t ticket)>
      delete_dated_position;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("update_account_display", s.update_account_display);
    f("create_manual_account", s.create_manual_account);
    f("set_account_tracking", s.set_account_tracking);
    f("save_positions_snapshot", s.save_positions_snapshot);
    f("delete_dated_position", s.delete_dated_position);
  }
};
static_assert(sizeof(AccountSlots) == 5 * kSlotSize);

// A tag edit: applied to the window's tags at once, then written.
struct TagSlots {
  Launcher<void(const TagMutation&)> tag_mutation;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("tag_mutation", s.tag_mutation);
  }
};
static_assert(sizeof(TagSlots) == 1 * kSlotSize);

// Storage actions of the settings window; results arrive through the mailbox or a toast.
struct StorageSlots {
  Launcher<void()> compact_database;
  Launcher<void()> prune_orphans;
  Launcher<void()> reset_all_data;
  // Clears a security's unavailable marker before its history is asked for again.
  Launcher<void(const std::string& security_id)> clear_unavailable;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("compact_database", s.compact_database);
    f("prune_orphans", s.prune_orphans);
    f("reset_all_data", s.reset_all_data);
    f("clear_unavailable", s.clear_unavailable);
  }
};
static_assert(sizeof(StorageSlots) == 4 * kSlotSize);

// The symbol index's rebuild; absent when the index did not open this run.
struct SearchIndexSlots {
  Launcher<void()> rebuild_search_index;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("rebuild_search_index", s.rebuild_search_index);
  }
};
static_assert(sizeof(SearchIndexSlots) == 1 * kSlotSize);

// The transactions page: one page (the query, the shared request counter the starter has
// set, and this request's number), and the export of every match to a file.
struct TransactionSlots {
  Launcher<void(const data::repo::TransactionQuery&, std::shared_ptr<std::atomic<uint64_t>>, uint64_t)>
      load_transactions_page;
  Launcher<void(const core::TransactionFilter&, data::repo::TransactionSort, bool descending,
                const std::string& path)>
      export_transactions;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("load_transactions_page", s.load_transactions_page);
    f("export_transactions", s.export_transactions);
  }
};
static_assert(sizeof(TransactionSlots) == 2 * kSlotSize);

// The chart's company events and the market snapshot card, by symbol; a symbol's holder
// snapshots, and a chart's bars through the market-data client.
struct MarketDataSlots {
  Launcher<void(const std::vector<std::string>&)> load_market_events;
  Launcher<void(const std::vector<std::string>&)> load_market_snapshot;
  Launcher<void(const HoldersRequest&)> load_holders;
  Launcher<void(const PriceBarsRequest&)> load_price_bars;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("load_market_events", s.load_market_events);
    f("load_market_snapshot", s.load_market_snapshot);
    f("load_holders", s.load_holders);
    f("load_price_bars", s.load_price_bars);
  }
};
static_assert(sizeof(MarketDataSlots) == 4 * kSlotSize);

struct JobSlots {
  WorkspaceSlots workspaces;
  WorkspaceFileSlots workspace_files;
  PreferenceSlots preferences;
  SettingSlots settings;
  SavedViewSlots saved_views;
  NoteSlots notes;
  AccountSlots accounts;
  TagSlots tags;
  StorageSlots storage;
  SearchIndexSlots search_index;
  TransactionSlots transactions;
  MarketDataSlots market_data;
};
static_assert(sizeof(JobSlots) == 41 * kSlotSize);

}  // namespace vek::app::state
