#pragma once
// The callbacks main installs into the window state, shared by every copy.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "app/logic/window/state/flow_records.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/page_slots.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/workspace.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/import.h"
#include "core/records.h"
#include "data/config/pref_lists.h"
#include "data/repo/transaction_listing.h"

namespace vek::app::state {

struct CallbackSlots {
  Slot<void()> retry_portfolio_load;
  Slot<void()> refresh_prices;
  // Refreshes exchange rates into the base currency with the price sync.
  Slot<void(core::Currency)> fx_refresh;
  Slot<void(uint8_t)> background_control;
  Slot<void()> connect_account;
  // A brokerage resync now, and the repair of a disabled brokerage link in place.
  Slot<void()> resync_brokerage;
  Slot<void()> reconnect_brokerage;
  // The import command: asks for a statement file and imports it.
  Slot<void()> import_statement;
  // The review's commit of a staged import with its decisions, and its column re-map.
  Slot<void(const StagedImport&, const core::import::ImportDecisions&)> commit_import;
  Slot<void(const ColumnMapRequest&)> apply_column_map;
  // Derives the review's plan of a large statement off the window's thread; the plan comes
  // back through the mailbox under the derivation's number.
  Slot<void(uint64_t, const StagedImport&, const core::import::ImportDecisions&)> derive_review_plan;
  Slot<void()> load_demo;
  // One beside each of four customisable lists: persists the list.
  Slot<void(const std::vector<data::config::MetricPref>&)> save_overview_metric_prefs;
  Slot<void(const std::vector<data::config::MetricPref>&)> save_performance_metric_prefs;
  Slot<void(const std::vector<data::config::MetricPref>&)> save_security_modules;
  Slot<void(const std::vector<data::config::MetricPref>&)> save_security_header_stats;
  // Applies a saved holdings view to the holdings table, by id.
  Slot<void(const std::string&)> apply_saved_view;
  // Opens a new chart workspace for one ticker and shows the chart page.
  Slot<void(const std::string&)> open_symbol_chart;
  // Loads company fundamentals for the symbols, in the background.
  Slot<void(const FundamentalsRequest&)> request_fundamentals;
  // Loads company insights for the tag pages.
  Slot<void(const TagInsightsRequest&)> request_tag_insights;
  // Starts the security-open load (price history, company overview, holders).
  Slot<void(const RecentSecurity&)> open_security;
  // Tells the onboarding tour where a view it points at is laid out, under the tour's key.
  Slot<void(uint32_t key, std::function<Rect()> window_rect)> register_tour_anchor;
  // Starts the self-update job on the runtime.
  Slot<void()> start_self_update;
  // The transactions page's export of its rows to a CSV file, while the page is built.
  Slot<void()> export_transactions_csv;
  // Writes every transaction the filter keeps to the file, in the sort's order, on the
  // runtime; returns at once.
  Slot<void(const core::TransactionFilter&, data::repo::TransactionSort, bool descending,
            const std::string& path)>
      transactions_export_service;
  // Told of a chart workspace the window opened for a chart request.
  Slot<void(const core::ChartWorkspace&)> workspace_opened;
  // Load the positions drawer: one position (security id, account id), or one security
  // across the listed (account id, account label) pairs.
  Slot<void(const std::string&, const std::string&)> load_position_drawer;
  Slot<void(const std::string&, const std::vector<std::pair<std::string, std::string>>&)>
      load_security_drawer;
  // Runs the work on a worker; its answer runs on the window's thread from the mailbox.
  Slot<void(OffThreadWork)> run_off_thread;
  // The price-history queue's ordinary request for (security id, ticker) pairs over a
  // window, and the refresh of series found stale; empty without a history queue.
  Slot<void(std::vector<std::pair<std::string, std::string>>, core::Instant, core::Instant)> history_fetch;
  Slot<void(std::vector<std::pair<std::string, std::string>>, core::Instant, core::Instant)>
      history_stale_refresh;
  JobSlots jobs;    // the background writes
  PageSlots pages;  // what the pages register for keys and commands
};

}  // namespace vek::app::state
