#pragma once
// The texts and rows of the settings window's usage section, built from one measurement:
// the header's size line, the storage breakdown and backups, the database figures and its
// largest tables, the memory and cache counts, the stage timings and round trips, and the
// maintenance status line.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/services/workers/usage.h"
#include "app/logic/support/data_dir/data_dir_scan.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/loaded_state.h"
#include "app/logic/window/state/maintenance.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/status_state.h"
#include "core/datetime.h"
#include "data/repo/storage_stats.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

inline constexpr std::string_view kUsageMeasuring = "Measuring the data directory and database…";

std::string_view data_dir_kind_label(DataDirKind kind);

// "12.3 MB on disk"; "—" when the walk failed; "Scanning…" before the first measurement.
std::string data_dir_size_label(const services::UsageSnapshot* report);
// "Last startup: …", "Never" without a start-up text.
std::string last_startup_label(const std::optional<std::string>& text);

struct UsageValueRow {
  std::string label;
  std::string value;
  friend bool operator==(const UsageValueRow&, const UsageValueRow&) = default;
};

struct UsageCell {
  std::string text;
  bool muted = false;
  friend bool operator==(const UsageCell&, const UsageCell&) = default;
};

struct UsageTableRow {
  std::string label;
  std::vector<UsageCell> cells;
  bool muted_label = false;
  friend bool operator==(const UsageTableRow&, const UsageTableRow&) = default;
};

// One kind's share of the folder: its label, its fraction of `total` clamped to 0..1 and its
// size text. Kinds whose entries hold no bytes have no row.
struct KindRow {
  DataDirKind kind = DataDirKind::Other;
  std::string label;
  double fraction = 0;
  std::string size;
  friend bool operator==(const KindRow&, const KindRow&) = default;
};
std::vector<KindRow> storage_kind_rows(std::span<const DataDirKind> kinds,
                                       std::span<const DataDirEntry> entries, uint64_t total);
// Every kind, in its order, against the scan's total (at least 1).
std::vector<KindRow> storage_kind_rows(const DataDirScan& scan);

// The backups and recovery artifacts, largest first, under "Backups and recovery artifacts (…)";
// none when the folder holds neither.
struct BackupsBlock {
  std::string title;
  std::vector<UsageTableRow> rows;  // File: Kind, Size, Modified
};
std::optional<BackupsBlock> backups_block(const DataDirScan& scan);
// "%b %-d, %Y" in local time; "—" without a time.
std::string modified_date_text(const std::optional<core::Instant>& at);

// "Data directory could not be scanned: …", "unknown error" for an empty message.
std::string scan_failure_text(std::string_view message);
// "Database statistics unavailable: …", the same way.
std::string stats_failure_text(std::string_view message);

struct DatabaseFigures {
  std::vector<UsageValueRow> values;  // size, reclaimable, write-ahead log, rows
  std::vector<UsageTableRow> tables;  // the largest eight, then "… other tables"
};
// The write-ahead log is the scan's log entries added up, "—" without a scan.
DatabaseFigures database_figures(const data::repo::StorageStats& stats, const DataDirScan* scan);

// "Working…" while busy, else the outcome's text (failures flagged), else nothing.
struct DatabaseStatus {
  std::string text;
  bool failed = false;
  friend bool operator==(const DatabaseStatus&, const DatabaseStatus&) = default;
};
DatabaseStatus database_status(bool busy, const std::optional<state::MaintenanceResult>& outcome);

// How much the window holds in memory, counted once when the section is built.
struct CacheCounts {
  uint64_t fundamentals_symbols = 0;
  uint64_t periods = 0;
  uint64_t filings = 0;
  uint64_t overviews = 0;
  uint64_t live_quotes = 0;
  uint64_t market_events = 0;
  uint64_t holdings_rows = 0;
  uint64_t detail_bars = 0;
};
std::vector<UsageValueRow> memory_rows(const std::optional<services::ProcessMemory>& memory);
std::vector<UsageValueRow> cache_rows(const CacheCounts& counts);

// A stage's row (Runs, Last, Avg, Max) from one reading of its counter, "—" for a stage that
// never ran.
UsageTableRow stage_row(std::string_view label, const perf::PerfMetric& metric);
// The seven stages of the process's timing table, in their order.
std::vector<UsageTableRow> stage_rows();
std::vector<UsageValueRow> round_trip_rows();
// "Counters reset when Vek restarts. Scanned 3:07:42 PM in 1234 ms." in local time.
std::string counters_footnote(core::Instant finished_at, std::chrono::nanoseconds elapsed);

// The section's three actions; a missing one disables its button.
using UsageAction = std::shared_ptr<const std::function<void()>>;
struct UsageActions {
  UsageAction rescan;
  UsageAction compact;
  UsageAction prune;
};

// What the section reads: the latest measurement (null before the first), the busy flag
// every action sets, the last maintenance outcome, the start-up line, the window's caches
// (counted once per build) and the opener of "Show data folder".
struct UsageInputs {
  reactive::Signal<std::shared_ptr<const services::UsageSnapshot>> report;
  reactive::Signal<bool> busy;
  reactive::Signal<std::optional<state::MaintenanceResult>> outcome;
  UsageActions actions;
  reactive::Signal<std::optional<std::string>> last_startup;
  std::function<CacheCounts()> caches;
  std::shared_ptr<platform::Opener> opener;
  // The timing table and round trips, read once per build; the process's when unset.
  std::function<std::vector<UsageTableRow>()> stages;
  std::function<std::vector<UsageValueRow>()> round_trips;
};

// The window's: its measurement, busy flag and outcome, the usage launchers, the start-up
// line and the counts of its caches, the Holdings rows among them.
UsageInputs run_usage_inputs(const state::StatusState& status, const state::LoadedState& loaded,
                             const state::PortfolioState& portfolio, const state::FlowState& flows,
                             const state::SharedHandles& shared);

// Runs `start` unless an action is already running, marking the section busy first; two
// quick clicks start one job. The job's finish clears the flag.
void start_if_idle(const reactive::Signal<bool>& busy, const std::function<void()>& start);

// Looks.
theme::StyleRecord usage_subheading_style();   // body, title weight, 16 above, 6 below
theme::StyleRecord usage_footnote_style();     // caption, wrapping within 560 px
theme::StyleRecord usage_value_row_style();    // wraps on a narrow page
theme::StyleRecord usage_value_label_style();  // 200 px
theme::StyleRecord usage_value_text_style();
theme::StyleRecord usage_panel_style(bool padded_below);  // 24 px below when padded
theme::StyleRecord folder_row_style();
theme::StyleRecord backups_block_style();  // 8 px above
theme::StyleRecord folder_path_style();
theme::StyleRecord storage_bar_track_style();
theme::StyleRecord storage_bar_fill_style(double fraction);
theme::StyleRecord fixed_value_text_style();  // 84 px
theme::StyleRecord usage_actions_row_style();
theme::StyleRecord database_status_style(bool failed);
theme::StyleRecord startup_line_style();

}  // namespace vek::app::settings
