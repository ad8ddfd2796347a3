#pragma once
// What the pages and flows ask of the services start-up wires, one record per provider
// (the background jobs' records are in job_slots.h).
// Start-up installs each record whole, or declares it absent when its service is not there
// this run (no background sync, no brokerage, no file chooser); a record neither installed
// nor declared absent, or installed with a member left empty, is a wiring fault that
// `missing_slots` names.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "app/logic/window/state/import_status.h"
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

enum class Provider : uint8_t {
  PriceSync,
  History,
  SelfUpdate,
  StartupTasks,
  Brokerage,
  StatementFile,
  Import,
  Demo,
  ListSavers,
  Reads,
  Navigation,
  // The background jobs' launchers (job_slots.h).
  Workspaces,
  WorkspaceFiles,
  Preferences,
  Settings,
  SavedViews,
  Notes,
  Accounts,
  Tags,
  Storage,
  SearchIndex,
  Transactions,
  MarketData,
};
inline constexpr size_t kProviderCount = 23;

std::string_view provider_name(Provider p);

// The background sync loop's price and exchange-rate refresh and its pause switch.
struct PriceSyncSlots {
  Slot<void()> refresh_prices;
  // Refreshes exchange rates into the base currency with the price sync.
  Slot<void(core::Currency)> fx_refresh;
  Slot<void(uint8_t)> background_control;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("refresh_prices", s.refresh_prices);
    f("fx_refresh", s.fx_refresh);
    f("background_control", s.background_control);
  }
};
static_assert(sizeof(PriceSyncSlots) == 3 * kSlotSize);

// The price-history queue's ordinary request for (security id, ticker) pairs over a window,
// and the refresh of series found stale.
struct HistorySlots {
  using Fetch = void(std::vector<std::pair<std::string, std::string>>, core::Instant, core::Instant);
  Slot<Fetch> history_fetch;
  Slot<Fetch> history_stale_refresh;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("history_fetch", s.history_fetch);
    f("history_stale_refresh", s.history_stale_refresh);
  }
};
static_assert(sizeof(HistorySlots) == 2 * kSlotSize);

// Starts the self-update job on the runtime.
struct SelfUpdateSlots {
  Slot<void()> start_self_update;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("start_self_update", s.start_self_update);
  }
};
static_assert(sizeof(SelfUpdateSlots) == 1 * kSlotSize);

// The failure panel's "Try again": runs the start-up tasks again; absent when this run has
// no start-up tasks.
struct StartupTaskSlots {
  Slot<void()> retry_portfolio_load;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("retry_portfolio_load", s.retry_portfolio_load);
  }
};
static_assert(sizeof(StartupTaskSlots) == 1 * kSlotSize);

// A new brokerage link, a resync now, and the repair of a disabled link in place.
struct BrokerageSlots {
  Slot<void()> connect_account;
  Slot<void()> resync_brokerage;
  Slot<void()> reconnect_brokerage;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("connect_account", s.connect_account);
    f("resync_brokerage", s.resync_brokerage);
    f("reconnect_brokerage", s.reconnect_brokerage);
  }
};
static_assert(sizeof(BrokerageSlots) == 3 * kSlotSize);

// The import command: asks for a statement file and imports it.
struct StatementFileSlots {
  Slot<void()> import_statement;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("import_statement", s.import_statement);
  }
};
static_assert(sizeof(StatementFileSlots) == 1 * kSlotSize);

struct ImportSlots {
  // The review's commit of a staged import with its decisions, and its column re-map.
  Slot<void(const StagedImport&, const core::import::ImportDecisions&)> commit_import;
  Slot<void(const ColumnMapRequest&)> apply_column_map;
  // Derives the review's plan of a large statement off the window's thread; the plan comes
  // back through the mailbox under the derivation's number.
  Slot<void(uint64_t, const StagedImport&, const core::import::ImportDecisions&)> derive_review_plan;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("commit_import", s.commit_import);
    f("apply_column_map", s.apply_column_map);
    f("derive_review_plan", s.derive_review_plan);
  }
};
static_assert(sizeof(ImportSlots) == 3 * kSlotSize);

struct DemoSlots {
  Slot<void()> load_demo;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("load_demo", s.load_demo);
  }
};
static_assert(sizeof(DemoSlots) == 1 * kSlotSize);

// One beside each of four customisable lists: persists the list.
struct ListSaverSlots {
  using Save = void(const std::vector<data::config::MetricPref>&);
  Slot<Save> save_overview_metric_prefs;
  Slot<Save> save_performance_metric_prefs;
  Slot<Save> save_security_modules;
  Slot<Save> save_security_header_stats;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("save_overview_metric_prefs", s.save_overview_metric_prefs);
    f("save_performance_metric_prefs", s.save_performance_metric_prefs);
    f("save_security_modules", s.save_security_modules);
    f("save_security_header_stats", s.save_security_header_stats);
  }
};
static_assert(sizeof(ListSaverSlots) == 4 * kSlotSize);

// The window's reads on the runtime; each returns at once.
struct ReadSlots {
  // Starts the security-open load (price history, company overview, holders).
  Slot<void(const RecentSecurity&)> open_security;
  // Company fundamentals for the symbols, and company insights for the tag pages.
  Slot<void(const FundamentalsRequest&)> request_fundamentals;
  Slot<void(const TagInsightsRequest&)> request_tag_insights;
  // The positions drawer: one position (security id, account id), or one security across
  // the listed (account id, account label) pairs.
  Slot<void(const std::string&, const std::string&)> load_position_drawer;
  Slot<void(const std::string&, const std::vector<std::pair<std::string, std::string>>&)>
      load_security_drawer;
  // Runs the work on a worker; its answer runs on the window's thread from the mailbox.
  Slot<void(OffThreadWork)> run_off_thread;
  // Writes every transaction the filter keeps to the file, in the sort's order; returns at
  // once.
  Slot<void(const core::TransactionFilter&, data::repo::TransactionSort, bool descending,
            const std::string& path)>
      transactions_export_service;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("open_security", s.open_security);
    f("request_fundamentals", s.request_fundamentals);
    f("request_tag_insights", s.request_tag_insights);
    f("load_position_drawer", s.load_position_drawer);
    f("load_security_drawer", s.load_security_drawer);
    f("run_off_thread", s.run_off_thread);
    f("transactions_export_service", s.transactions_export_service);
  }
};
static_assert(sizeof(ReadSlots) == 7 * kSlotSize);

struct NavigationSlots {
  // Applies a saved holdings view to the holdings table, by id.
  Slot<void(const std::string&)> apply_saved_view;
  // Opens a new chart workspace for one ticker and shows the chart page.
  Slot<void(const std::string&)> open_symbol_chart;

  template <class Self, class F>
  static void each(Self& s, F&& f) {
    f("apply_saved_view", s.apply_saved_view);
    f("open_symbol_chart", s.open_symbol_chart);
  }
};
static_assert(sizeof(NavigationSlots) == 2 * kSlotSize);

enum class ProviderState : uint8_t { NotInstalled, Installed, Absent };

struct CallbackSlots {
  PriceSyncSlots price_sync;
  HistorySlots history;
  SelfUpdateSlots self_update;
  StartupTaskSlots startup_tasks;
  BrokerageSlots brokerage;
  StatementFileSlots statement_file;
  ImportSlots import;
  DemoSlots demo;
  ListSaverSlots list_savers;
  ReadSlots reads;
  NavigationSlots navigation;

  JobSlots jobs;  // the background writes and loads
  std::array<ProviderState, kProviderCount> provided{};

  PageSlots pages;  // what the pages register for keys and commands

  template <class Self, class F>
  static void each_provider(Self& c, F&& f) {
    f(Provider::PriceSync, c.price_sync);
    f(Provider::History, c.history);
    f(Provider::SelfUpdate, c.self_update);
    f(Provider::StartupTasks, c.startup_tasks);
    f(Provider::Brokerage, c.brokerage);
    f(Provider::StatementFile, c.statement_file);
    f(Provider::Import, c.import);
    f(Provider::Demo, c.demo);
    f(Provider::ListSavers, c.list_savers);
    f(Provider::Reads, c.reads);
    f(Provider::Navigation, c.navigation);
    f(Provider::Workspaces, c.jobs.workspaces);
    f(Provider::WorkspaceFiles, c.jobs.workspace_files);
    f(Provider::Preferences, c.jobs.preferences);
    f(Provider::Settings, c.jobs.settings);
    f(Provider::SavedViews, c.jobs.saved_views);
    f(Provider::Notes, c.jobs.notes);
    f(Provider::Accounts, c.jobs.accounts);
    f(Provider::Tags, c.jobs.tags);
    f(Provider::Storage, c.jobs.storage);
    f(Provider::SearchIndex, c.jobs.search_index);
    f(Provider::Transactions, c.jobs.transactions);
    f(Provider::MarketData, c.jobs.market_data);
  }
};

// Puts the provider's record in place, whole.
template <class Slots>
void install(CallbackSlots& c, Slots slots) {
  CallbackSlots::each_provider(c, [&](Provider id, auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Slots>) {
      field = std::move(slots);
      c.provided[static_cast<size_t>(id)] = ProviderState::Installed;
    }
  });
}

// The provider's service is not there this run; its callers skip what they would ask of it.
void declare_absent(CallbackSlots& c, Provider p, std::string_view why);

// A provider start-up never installed (member empty), or a member of an installed one
// left empty.
struct MissingSlot {
  Provider provider;
  std::string_view member;
  friend bool operator==(const MissingSlot&, const MissingSlot&) = default;
};
std::vector<MissingSlot> missing_slots(const CallbackSlots& c);
// "import.commit_import", or "import" for the whole record.
std::string describe(const MissingSlot& m);

// Empties the provider's record, or one member of it ("import.commit_import"), as if
// start-up had left it out; false when nothing has that name.
bool leave_out(CallbackSlots& c, std::string_view name);

}  // namespace vek::app::state
