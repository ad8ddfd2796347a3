#pragma once
// The launchers main installs for the views' background writes: each copies its arguments
// into one job on the runtime and returns at once. Empty until installed; a view that
// finds one empty skips the action.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/records.h"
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
using Launcher = std::shared_ptr<const std::function<F>>;

using SettingSaver = Launcher<void(const std::string& key, const std::string& value)>;

struct JobSlots {
  // Chart workspaces. Export and import ask for the file first, with the start folder
  // (empty: the platform's default).
  Launcher<void(const core::ChartWorkspace&)> save_workspace;
  Launcher<void(const core::WorkspaceId&)> delete_workspace;
  Launcher<void(const core::ChartWorkspace&, const std::string& action, const std::string& detail)>
      save_workspace_with_audit;
  Launcher<void(const core::ChartWorkspace&, const std::vector<data::repo::WorkspaceAuditEvent>&)>
      save_workspace_with_audit_many;
  Launcher<void(const core::WorkspaceId&, const std::string& suggested_name, const std::string& start_folder)>
      export_workspace;
  Launcher<void(const std::string& start_folder)> import_workspace;

  // Preferences beside the four list savers of CallbackSlots: one settings row each.
  Launcher<void(const std::vector<data::config::MetricPref>&)> save_tag_detail_modules;
  SettingSaver save_overview_ui_pref;
  SettingSaver save_performance_ui_pref;
  SettingSaver save_chart_ui_pref;
  SettingSaver save_research_controls;
  Launcher<void()> forget_column_mappings;

  // Settings window, agent and onboarding.
  Launcher<void(bool)> save_encryption_toggle;
  Launcher<void()> measure_usage;
  SettingSaver persist_agent_setting;
  // A step while onboarding runs; with `completed` the completion is written instead and
  // the call returns once it is stored.
  Launcher<void(const std::string& step, bool completed)> persist_onboarding_progress;

  // Saved holdings views and notes.
  Launcher<void(const data::views::SavedView&)> save_saved_view;
  Launcher<void(const std::string& id)> delete_saved_view;
  Launcher<void(const std::string& id)> star_saved_view;
  Launcher<void(const core::UserEvent&)> save_note;
  Launcher<void(const core::UserEventId&)> delete_note;
  // The note's text was given up (the outside version taken): a failed save is not tried again.
  Launcher<void(const core::UserEventId&)> discard_note_save;

  // Accounts and their dated positions (the two dated-position jobs wait for the write
  // gate). Results arrive through the mailbox.
  Launcher<void(const core::AccountId&, const std::optional<std::string>& display_name,
                const std::optional<std::string>& color)>
      update_account_display;
  Launcher<void(const core::AccountInput&)> create_manual_account;
  Launcher<void(const core::AccountId&, bool snapshot)> set_account_tracking;
  Launcher<void(const std::vector<data::repo::HoldingSnapshot>&)> save_positions_snapshot;
  Launcher<void(const core::AccountId&, const core::SecurityId&, core::Date)> delete_dated_position;

  // A tag edit: applied to the window's tags at once, then written.
  Launcher<void(const TagMutation&)> tag_mutation;

  // Storage actions of the settings window; results arrive through the mailbox or a toast.
  Launcher<void()> compact_database;
  Launcher<void()> prune_orphans;
  Launcher<void()> reset_all_data;
  Launcher<void()> rebuild_search_index;
  // Clears a security's unavailable marker before its history is asked for again.
  Launcher<void(const std::string& security_id)> clear_unavailable;

  // The transactions page: one page (the query, the shared request counter the starter has
  // set, and this request's number), and the export of every match to a file.
  Launcher<void(const data::repo::TransactionQuery&, std::shared_ptr<std::atomic<uint64_t>>, uint64_t)>
      load_transactions_page;
  Launcher<void(const core::TransactionFilter&, data::repo::TransactionSort, bool descending,
                const std::string& path)>
      export_transactions;

  // The chart's company events and the market snapshot card, by symbol.
  Launcher<void(const std::vector<std::string>&)> load_market_events;
  Launcher<void(const std::vector<std::string>&)> load_market_snapshot;
  // A symbol's holder snapshots, and a chart's bars through the market-data client.
  Launcher<void(const HoldersRequest&)> load_holders;
  Launcher<void(const PriceBarsRequest&)> load_price_bars;

  // Starts the start-up tasks again; wakes the window from any thread.
  Launcher<void()> spawn_startup_tasks;
  Launcher<void()> wake_window;
};

}  // namespace vek::app::state
