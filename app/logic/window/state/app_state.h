#pragma once
// The main window's reactive state: the signals views, effects and the mailbox drain read
// and write, grouped by concern, and the few handles beside them that other threads may
// share (the prefix cache, the background sender, the callback slots). Built once on the
// main thread inside the reactive scope of the run; a copy refers to the same cells.
//
// Pages add their own members as they are built; a member whose value type belongs to a
// page or service not built yet holds that value's least form (state/records.h).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/geometry.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/flow_records.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/page_slots.h"
#include "app/logic/window/state/prefix_cache.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/sidebar_selection.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/logic/window/state/tag_writes.h"
#include "core/chart/workspace.h"
#include "core/config/config.h"
#include "core/config/sections.h"
#include "core/keymap/keymap.h"
#include "core/lots.h"
#include "core/money.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/search_hit.h"
#include "core/theme/theme.h"
#include "data/clock.h"
#include "data/config/pref_lists.h"
#include "data/repo/notes.h"
#include "data/repo/workspaces.h"
#include "reactive/reactive.h"

namespace vek::data {
class RuntimeHandle;
}
namespace vek::data::net {
struct NetEnvironment;
}
namespace vek::data::yahoo {
class SymbolSearchSource;
}
namespace vek::agent {
class ActivityLog;
}
namespace vek::agent::socket {
class AgentPresence;
}
namespace vek::app::main {
template <class T>
struct Locked;
struct UsageSnapshot;
}  // namespace vek::app::main
namespace vek::app::platform {
class FileChooser;
class UiWaker;
}  // namespace vek::app::platform

namespace vek::app::state {

template <class T>
using Signal = reactive::Signal<T>;

// An optional, shared, thread-safe callback; empty until main installs one.
template <class F>
using Slot = std::shared_ptr<const std::function<F>>;

// A computation for a worker, answering with what the window's thread then applies (empty:
// nothing to apply).
using OffThreadWork = std::function<std::function<void()>()>;

// What main hands over after loading the start-up data.
struct StartupData {
  std::vector<HoldingRow> holding_rows;
  std::vector<TransactionRow> transaction_rows;
  std::string total_value_text;
  std::string change_text;
  std::optional<BackgroundSender> background;
  bool brokerage_linking_configured = false;  // brokerage credentials were found
  std::vector<std::pair<std::string, std::string>> allocation_pairs;
};

// Pages, history, palette and global search.
struct NavigationState {
  Signal<View> current_view;
  Signal<bool> palette_open;
  Signal<std::string> palette_query;
  Signal<std::vector<View>> back_history;  // most recent last
  Signal<std::vector<View>> forward_history;
  Signal<bool> history_step;
  Signal<std::optional<View>> previous_view;  // the page before the tag page
  Signal<std::optional<std::string>> settings_section;
  // While the Settings page shows with unsaved edits, a page change waits here for the
  // settings page's question instead of happening.
  Signal<bool> settings_dirty;
  Signal<std::optional<View>> view_request;
  Signal<double> settings_width;  // the settings page's width when it is first built
  Signal<bool> sidebar_visible;
  // Setting a page's signal builds it before it is first shown.
  std::map<View, Signal<bool>> prebuild;
  Signal<bool> quick_warmup;  // pages are built ahead sooner
  Signal<bool> warmup_done;
  // The pickers over the page, and the keyboard navigation of the list on screen; the symbol
  // palette is the global search over the window.
  Signal<bool> symbol_palette_open;
  Signal<std::optional<SecurityTarget>> tag_picker_target;  // the security to tag
  Signal<std::optional<SecurityPickerTarget>> security_picker_target;
  // The shown page's list-navigation handlers, which the keymap's list actions call.
  components::table::NavSlot list_navigator;
  // The security page's way back, and the tag awaiting the user's delete confirmation.
  Signal<std::optional<View>> security_return_view;
  Signal<std::optional<DeleteTagConfirmation>> delete_tag_confirmation;
  // The securities the security page showed before the one it shows now, oldest first.
  Signal<std::vector<RecentSecurity>> security_history;
  // The sidebar entry clicked while its page switch waits for the next turn.
  Signal<std::optional<SidebarSelection>> sidebar_selection;
};

// The customisable lists and the security page's research controls.
struct LayoutState {
  Signal<std::vector<data::config::MetricPref>> overview_metric_prefs;
  Signal<std::vector<data::config::MetricPref>> performance_metric_prefs;
  Signal<std::vector<data::config::MetricPref>> security_modules;
  Signal<bool> header_stats_minimized;
  Signal<std::vector<data::config::MetricPref>> security_header_stats;
  Signal<uint8_t> security_price_range;
  Signal<uint8_t> security_statement_freq;
  Signal<std::vector<std::string>> financials_metrics;
  Signal<std::string> valuation_multiple;
  Signal<std::map<std::string, PeerSetChoice>> peer_sets;  // by upper-cased ticker
  Signal<std::string> scatter_x;                           // scatter metric keys
  Signal<std::string> scatter_y;
  Signal<std::vector<data::config::MetricPref>> tag_detail_modules;
  Signal<bool> performance_metrics_minimized;
  Signal<bool> performance_widgets_visible;
  Signal<uint32_t> performance_widget_selected;
  // One timeframe name per widget, in widget order (movers, flows, trades, dividends).
  Signal<std::array<std::string, 4>> performance_widget_timeframes;
  Signal<bool> performance_trades_chart;
  Signal<std::vector<data::config::WidgetPref>> overview_layout;
  Signal<std::string> overview_preset;
  Signal<bool> customize_hint_seen;
  Signal<bool> widget_gallery_open;  // the overview's widget gallery is shown
  Signal<bool> customize_overview;   // the overview is in its customising mode
  Signal<std::optional<WidgetOptionsTarget>> widget_options_target;  // none: no options popover
  Signal<bool> metric_chooser_open;                                  // the overview's metric chooser is shown
  // A range an outside request (an agent's) asks the performance page to show: the page
  // applies it once, when it is shown or as it opens, and clears it.
  Signal<std::optional<core::TimeRange>> performance_range_request;
  // The security page's price chart range; kept while the window lives, never saved.
  Signal<DrawerRange> security_chart_range;
};

// The portfolio as loaded and as the mailbox drain replaces it.
struct PortfolioState {
  Signal<std::string> total_value_text;
  Signal<std::string> change_text;
  Signal<uint64_t> snapshot_row_count;
  Signal<std::vector<HoldingRow>> holding_rows;
  Signal<TransactionRows> transaction_rows;
  Signal<std::vector<core::Account>> accounts;
  Signal<std::vector<core::Security>> securities;
  Signal<core::Currency> base_currency;
  Signal<PortfolioSnapshot> portfolio_snapshot;
  Signal<std::vector<std::pair<std::string, std::string>>> allocation_pairs;
  Signal<bool> portfolio_not_ready;
  Signal<std::optional<std::string>> portfolio_load_error;
  Signal<bool> demo;
  Signal<bool> demo_loading;
  Signal<bool> change_non_negative;       // the sign of change_text
  Signal<std::optional<bool>> sync_flag;  // the background sync's flag for the header
};

// Preferences kept in the configuration's ui, palette, sidebar, search and motion tables.
struct PreferenceState {
  Signal<core::config::LayeredConfig> config;
  Signal<core::theme::Theme> theme;
  Signal<bool> theme_picker_open;
  Signal<bool> theme_preview;  // the picker shows a theme on trial: nothing is written
  Signal<std::string> ui_font_family;
  Signal<bool> hide_amounts;
  Signal<bool> allocation_exclude_cash;
  Signal<core::config::MotionConfig> motion;
  Signal<std::vector<std::string>> palette_favorites;
  Signal<std::vector<std::string>> palette_recents;
  Signal<std::vector<RecentSecurity>> recent_securities;  // at most five, oldest first
  Signal<std::vector<core::config::SidebarPinConfig>> sidebar_pins;
  Signal<std::vector<std::string>> search_favorites;
  Signal<bool> sidebar_overview_expanded;
  Signal<bool> sidebar_charts_expanded;
  Signal<bool> sidebar_tags_expanded;
};

// The keymap and the hotkey dialog.
struct KeymapState {
  Signal<std::shared_ptr<const core::keymap::Keymap>> keymap;
  Signal<bool> hotkey_dialog_open;
  Signal<std::optional<HotkeyRequest>> hotkey_request;
  Signal<HotkeyCapture> hotkey_capture;
};

// Context menu, drawers and the note dialogs.
struct OverlayState {
  Signal<std::vector<ContextMenuItem>> context_menu_items;
  Signal<std::optional<WindowPoint>> context_menu_position;                           // shown while present
  Signal<std::optional<std::pair<std::string, std::string>>> holdings_drawer_target;  // (account, security)
  Signal<std::optional<SecurityTarget>> security_drawer_target;
  Signal<std::optional<SecurityTarget>> drawer_selection;  // shared by both drawers
  Signal<std::optional<NoteEditorRequest>> note_editor_request;
  Signal<std::optional<QuickCaptureRequest>> quick_capture_request;
};

// The security page's subject and the tags.
struct SubjectState {
  Signal<std::optional<RecentSecurity>> open_security;
  Signal<std::optional<std::shared_ptr<const core::CompanyOverview>>> security_profile;
  Signal<std::vector<core::Tag>> tags;
  Signal<TagMemberMap> tag_members;
  Signal<SymbolTagMap> symbol_tags;
  Signal<TagColorMap> tag_colors;
  Signal<std::optional<core::TagId>> selected_tag;
  Signal<std::vector<core::UserEvent>> notes;
  Signal<std::set<std::string>> agent_note_ids;  // notes the agent wrote
  // Which agent wrote each of those notes and when, by note id.
  Signal<data::repo::AgentNoteProvenance> note_provenance;
  Signal<std::vector<std::string>> security_extra_selection;  // the security page's added selection
  // The security a page marks as the one at hand, whatever page it is; none: no page does.
  Signal<std::optional<SecurityTarget>> selected_security;
  // The security page's tab (the securities visited before the open one are
  // `nav.security_history`).
  Signal<uint8_t> security_tab;
  // The security page module to bring into view (an agent's request); none: nothing pending.
  Signal<std::optional<std::string>> module_focus;
};

inline constexpr uint8_t kChartSidePanelClosed = 2;
inline constexpr uint8_t kNoDocumentation = 255;

// A point on a pane's chart: a date-time and a price.
struct ChartPoint {
  core::Instant time{};
  core::Decimal price;
  friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// One pane's drawing lists before its edits (newest last) and after its undos.
struct DrawingHistory {
  std::vector<std::vector<core::Drawing>> undo;  // at most 100
  std::vector<std::vector<core::Drawing>> redo;
  friend bool operator==(const DrawingHistory&, const DrawingHistory&) = default;
};

enum class CalendarTarget : uint8_t { None, Start, End };

// Chart requests and the chart page's shell-side state.
struct ChartState {
  Signal<TimeRange> range;
  Signal<uint8_t> side_panel;
  Signal<std::optional<std::string>> symbol_request;
  Signal<std::optional<std::vector<std::string>>> symbols_request;
  Signal<bool> inspector_open;
  Signal<InspectorTab> inspector_tab;
  Signal<std::map<core::WorkspaceId, PaneSelection>> pane_selections;  // never persisted
  Signal<bool> drawings_rail_collapsed;
  Signal<bool> tools_rail_collapsed;
  Signal<bool> legend_hidden;
  // The chart page's workspaces: the tab row's list, the workspaces by id, the one shown.
  Signal<std::vector<data::repo::WorkspaceSummary>> workspace_list;
  Signal<std::map<core::WorkspaceId, core::ChartWorkspace>> workspaces;
  Signal<std::optional<core::WorkspaceId>> current_workspace;
  // Work the chart page takes up when it next shows: a symbol pair to compare and a pane
  // to add. A one-symbol chart request drops both, since it opens a workspace of its own.
  Signal<std::optional<std::pair<std::string, std::string>>> pending_pair;
  Signal<std::optional<core::Pane>> pending_pane;
  Signal<bool> focus_mode;
  Signal<uint8_t> drawing_tool;                      // 0: none, else the keymap's DrawTool position + 1
  Signal<DrawingSelection> drawing_selection;        // the selected drawings of each pane
  Signal<std::optional<ChartNoteDraft>> note_draft;  // the inspector's new note on a date
  // The date-time each pane's crosshair rests on, and the instant the chart view's shared
  // interaction holds (seconds since the Unix epoch).
  Signal<std::map<PaneKey, PaneDateTime>> pane_dates;
  Signal<std::optional<double>> crosshair_instant;
  // Copied drawings, the chart point each pane's paste lands on, the colour new and
  // recoloured drawings take (none: the default) and each pane's undo and redo stacks.
  Signal<std::vector<core::Drawing>> drawing_clipboard;
  Signal<std::map<PaneKey, ChartPoint>> paste_points;
  Signal<std::optional<std::string>> drawing_color;
  Signal<std::map<PaneKey, DrawingHistory>> drawing_history;
  // The indicator whose documentation shows (its kind's position; kNoDocumentation: none).
  Signal<uint8_t> documentation_kind;
  Signal<bool> indicator_docs_open;
  // The range calendar: which bound it edits and the first day of the month it shows.
  Signal<CalendarTarget> calendar_target;
  Signal<std::optional<core::Date>> calendar_month;
  // The range the calendar edits (the chart page keeps it in step) and where a picked
  // range goes: (pane index, -1 for every selected pane; range; broadcast). Empty: a pick
  // only closes the calendar.
  Signal<core::TimeRange> calendar_range;
  Signal<Slot<void(int64_t, const core::TimeRange&, bool)>> calendar_on_pick;
  // Where All starts in the calendar: the first plotted day of the pane that opened it.
  Signal<std::optional<core::Date>> calendar_first_day;
  // The sidebar's inline rename: the workspace whose row edits its name, and the text.
  Signal<std::optional<core::WorkspaceId>> renaming_workspace;
  Signal<std::string> rename_text;
  // The chart page's reset of its previewed and dragged windows, while the page is built;
  // null: none.
  Signal<std::shared_ptr<const std::function<void()>>> window_reset;
};

// The holdings page's start-up view and its saved views.
struct HoldingsState {
  Signal<bool> flat_view;
  Signal<std::vector<SavedViewRow>> saved_views;
  Signal<std::optional<SessionFilter>> session_filter;
  // The holdings page's filters and its positions drawer, as the settings start them.
  Signal<std::string> search_text;
  Signal<std::vector<std::string>> account_filter;  // empty: every account
  Signal<std::vector<std::string>> type_filter;     // empty: every type
  Signal<std::string> min_weight;                   // the weight filter's text
  Signal<core::LotMethod> drawer_lot_method;
  Signal<DrawerRange> holdings_drawer_range;
  Signal<DrawerRange> security_drawer_range;
  // The rest of the page state a saved view is compared with.
  Signal<std::string> max_weight;  // the weight filter's upper text
  Signal<size_t> direction;        // 0: unfiltered, 1: gainers, 2: losers
  // The table's sort signal, present once the table is built (it may still hold no sort).
  Signal<std::optional<Signal<std::optional<components::table::TableSort>>>> sort_state;
  Signal<std::optional<std::string>> active_saved_view;  // a saved view id
  Signal<bool> filters_active;                           // some filter is set, no saved view active
  Signal<uint64_t> filter_focus_request;                 // raised to focus the filter field
  Signal<bool> save_view_dialog_open;
  // The allocation page's drill-down, outermost first; its Back pops one level.
  Signal<std::vector<std::string>> allocation_breadcrumb;
  // The table's selected row and the row under its keyboard focus.
  Signal<std::optional<HoldingRowKey>> selected_row;
  Signal<std::optional<HoldingRowKey>> focused_row;
};

// Connectivity, refresh and the self-update.
struct StatusState {
  Signal<uint8_t> network_state;  // 2: offline
  Signal<bool> prices_refreshing;
  Signal<bool> activity_log_open;
  Signal<SymbolSearchState> symbol_search;
  Signal<uint8_t> update_flow_state;  // 1 to 3 busy, 4 ready to restart
  Signal<std::optional<ReleaseStatus>> release_status;
  Signal<std::optional<std::string>> sync_alert;          // why the background sync needs attention
  Signal<std::optional<std::string>> last_sync_label;     // "Last sync: 14:03:09"
  Signal<std::optional<std::string>> last_sync_at;        // RFC 3339, UTC
  Signal<std::vector<activity::ActivityEntry>> activity;  // the last 50, oldest first
  Signal<StartupState> startup_state;
  Signal<std::optional<std::string>> startup_time_line;  // "812 ms — 2026-03-05 09:14"
  Signal<std::optional<std::string>> connection_notice;
  // What start-up read of earlier runs.
  Signal<EncryptionStatus> encryption_status;
  Signal<bool> encryption_saved;  // the stored switch, applied at quit
  // No earlier start recorded: the setup screen shows while it holds, and clears it when
  // its fade ends.
  Signal<bool> first_start;
  Signal<std::optional<std::string>> onboarding_step;  // the step to resume
  // The onboarding overlay: open, or waiting for the setup screen to go (deferred), and
  // the page it shows.
  Signal<bool> onboarding_deferred;
  Signal<bool> onboarding_open;
  Signal<OnboardingPage> onboarding_page;
  // Set once, a while after start-up first has its data (never when it fails).
  Signal<bool> entrance_revealed;
  // How many of the window's tour-anchored regions the entrance has revealed, in anchor
  // order; all of them unless a reveal is running.
  Signal<uint8_t> revealed_regions;
  // Raised by the tour on its chart and tags steps.
  Signal<bool> tour_chart_flag;
  Signal<bool> tour_tags_flag;
  Signal<std::optional<std::string>> last_market_sync_at;     // as stored
  Signal<std::optional<std::string>> last_brokerage_sync_at;  // as stored
};

// The price history the charts draw and its loading state.
struct HistoryState {
  Signal<uint32_t> tick;                      // moves while history requests run
  Signal<std::set<std::string>> loading;      // security ids
  Signal<std::set<std::string>> no_history;   // the fetch worker's copy
  Signal<std::set<std::string>> unavailable;  // security ids without history
  Signal<std::optional<std::string>> notice;
  Signal<SeriesCache> series;
  Signal<uint64_t> series_version;  // the snapshot's at the last series rebuild
  Signal<FirstHistoryDates> first_dates;
};

// Results of the loaders the pages start.
struct LoadedState {
  Signal<std::optional<PositionDetail>> position_detail;            // one account
  Signal<std::optional<PositionDetail>> position_detail_all;        // across accounts
  Signal<std::optional<TransactionsPageResult>> transactions_page;  // the newest query's
  Signal<bool> transactions_loading;
  Signal<std::shared_ptr<const SecurityResearch>> security_research;
  Signal<OverviewCache> overviews;  // by symbol
  Signal<std::optional<TagInsights>> tag_insights;
  Signal<std::optional<HolderSnapshots>> holders;  // the last symbol asked for
  Signal<std::optional<PriceBars>> price_bars;     // the newest request's
  Signal<MarketEventMap> market_events;
  Signal<MarketSnapshotMap> market_snapshots;
  Signal<PeriodsCache> fundamentals_periods;
  Signal<FilingsCache> fundamentals_filings;
};

// Outcomes of user-visible flows: maintenance, reset, import, accounts, self-update and
// the brokerage link and sync.
struct FlowState {
  Signal<std::shared_ptr<const StorageStats>> storage_stats;
  Signal<bool> maintenance_running;
  Signal<std::optional<std::string>> maintenance_message;  // of the last result
  Signal<bool> reset_running;
  // The reset-all-data dialog and its typed word; a successful reset closes and empties them.
  Signal<bool> reset_dialog_open;
  Signal<std::string> reset_confirm_text;
  Signal<uint64_t> review_session;  // a new staged import starts a fresh review
  Signal<std::optional<StagedImport>> staged_import;
  Signal<std::optional<std::string>> review_message;
  Signal<bool> review_loading;
  Signal<bool> commit_running;
  Signal<std::optional<ImportSummary>> import_summary;
  // The review of the staged import: the user's edits (reset by each staging), whether the
  // page shows the last committed import read-only, the cancel requests its keys raise,
  // and the statement symbol and account whose pickers are open (at most one of the two).
  Signal<core::import::ImportDecisions> decisions;
  Signal<bool> show_last_import;
  Signal<uint32_t> cancel_requests;
  Signal<std::optional<std::string>> map_target;
  Signal<std::optional<std::string>> assign_target;
  // The plan the review shows, derived from the staged import and the decisions, and the
  // number of the newest derivation asked for (a derived plan of another is dropped).
  Signal<std::shared_ptr<const core::import::ImportPlan>> review_plan;
  Signal<uint64_t> review_plan_generation;
  Signal<std::optional<std::string>> account_form_error;
  Signal<std::optional<std::string>> account_form_pending;
  Signal<std::optional<std::string>> selected_account;
  // Accounts added since the window opened (the account form's saves, an import's new ones).
  Signal<uint32_t> accounts_added;
  Signal<std::optional<ReleaseDetails>> release_details;
  Signal<bool> update_checking;
  Signal<std::optional<std::string>> update_check_message;
  Signal<UpdateProgress> update_progress;
  Signal<bool> linking;
  Signal<std::optional<std::string>> link_status;
  Signal<std::optional<Outcome<Unit>>> brokerage_result;
  Signal<std::vector<LinkedAccount>> linked_accounts;
  Signal<bool> syncing;
  Signal<std::optional<std::string>> reconnect_notice;
  Signal<std::vector<ConnectionStatus>> connection_statuses;
  Signal<std::optional<SyncDetails>> sync_details;
  Signal<std::optional<std::string>> last_synced_raw;
  Signal<std::string> last_synced_text;               // local "%Y-%m-%d %H:%M", empty when unreadable
  Signal<std::optional<std::string>> brokerage_user;  // the registered brokerage user's id
  // The last link's failure; the link flow clears it when a new link starts.
  Signal<std::optional<std::string>> link_error;
  // The last brokerage sync attempt and each linked account's transaction sync.
  Signal<std::optional<BrokerageSyncAttempt>> brokerage_attempt;
  Signal<std::vector<TransactionSyncRow>> transaction_sync_rows;
  Signal<std::vector<AccountListRow>> account_list_rows;
  // The new-account form is open while it holds a value.
  Signal<std::optional<AccountFormRequest>> account_form_request;
  // The account whose dated positions are being edited (the positions drawer).
  Signal<std::optional<std::string>> editing_account;
  // The change-tracking dialog is open while it holds a value.
  Signal<std::optional<TrackingDialogRequest>> tracking_dialog_request;
  // Asks the positions drawer to open for an account; honoured once per id, for a listed
  // snapshot-tracked account.
  Signal<std::optional<std::string>> positions_request;
  // The settings window's latest usage measurement (null before the first) and the last
  // maintenance outcome of the session.
  Signal<std::shared_ptr<const main::UsageSnapshot>> usage_report;
  Signal<std::optional<MaintenanceResult>> maintenance_outcome;
};

// The notes page's flags and the one-shot commands its editor takes.
struct NotesState {
  Signal<bool> reading_view;
  Signal<bool> list_visible;
  Signal<NotesEditorCommand> editor_command;
  Signal<std::optional<core::UserEventId>> selected_note;
  Signal<std::optional<core::UserEventId>> pending_editor_target;  // a note to open in the editor
  Signal<bool> new_note;                                           // the editor holds a new note
  Signal<std::vector<core::NoteLinkTarget>> new_note_links;        // the links a new note starts with
  Signal<std::string> query;                                       // the note list's search text
  Signal<std::vector<NoteSaveOutcome>> save_outcomes;              // the last delivery's, in order
};

// Agent access ("agent.enabled") and the five capability switches the user sets.
struct AgentState {
  Signal<bool> enabled;
  Signal<bool> cap_read_portfolio;
  Signal<bool> cap_research;
  Signal<bool> cap_notes;
  Signal<bool> cap_tags;
  Signal<bool> cap_app;
  Signal<std::optional<SkillsExport>> skills_export;
};

// Three signals made together; the mailbox drain fills the set.
struct SignalGroup {
  Signal<std::unordered_set<std::string>> lowered_texts;
  Signal<uint64_t> count;
  Signal<uint64_t> limit;
};
SignalGroup make_signal_group();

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

// The members other threads may reach, shared by every copy of the state.
struct SharedHandles {
  std::shared_ptr<data::RuntimeHandle> runtime;  // installed by main after construction
  std::shared_ptr<SharedPrefixCache> prefix_cache;
  // The symbol searches of the palette and the pickers: the local index (empty: none), the
  // remote service (null: none), and a waker that runs a function on the main thread
  // (empty: remote answers are never shown).
  std::function<std::vector<core::SearchHit>(std::string_view, size_t)> local_symbol_search;
  std::shared_ptr<data::yahoo::SymbolSearchSource> remote_symbol_search;
  // The committed documents of the local index, its marker included; empty: no index.
  std::function<uint64_t()> search_document_count;
  std::function<std::shared_ptr<platform::UiWaker>(std::function<void()>)> main_thread_waker;
  std::optional<BackgroundSender> background;
  // The background services' benchmark and where market data is fetched from; null
  // without background services.
  std::shared_ptr<main::Locked<std::string>> benchmark_cell;
  std::shared_ptr<const data::net::NetEnvironment> market_net;
  bool brokerage_linking_configured = false;
  // The platform's save and open dialogs; null where there are none (tests, no display).
  std::shared_ptr<platform::FileChooser> file_chooser;
  // The agent server's listening state and activity log, read by the AI Agents settings;
  // null while no server runs.
  std::shared_ptr<const agent::socket::AgentPresence> agent_presence;
  std::shared_ptr<const agent::ActivityLog> agent_activity;
  CallbackSlots callbacks;
  // The tag edits asked and stored, shared with the workers that write them.
  std::shared_ptr<TagWrites> tag_writes = std::make_shared<TagWrites>();
  std::vector<std::string> member_names;  // creation order
};

struct AppState {
  // Made, copied and destroyed out of line: the state is copied into many callbacks, and
  // this code is emitted once instead of in every file that holds a state.
  AppState() noexcept;
  AppState(const AppState&);
  AppState(AppState&&) noexcept;
  AppState& operator=(const AppState&) = default;
  AppState& operator=(AppState&&) noexcept = default;
  ~AppState();

  NavigationState nav;
  LayoutState layout;
  PortfolioState portfolio;
  PreferenceState prefs;
  KeymapState keys;
  OverlayState overlays;
  SubjectState subject;
  ChartState chart;
  HoldingsState holdings;
  StatusState status;
  AgentState agent;
  HistoryState history;
  LoadedState loaded;
  FlowState flows;
  NotesState notes;
  SignalGroup group;
  reactive::Trigger update_install_request;
  reactive::Trigger update_check_request;
  std::shared_ptr<SharedHandles> shared;

  // With the start-up data of a run that has a data directory. Reads the configuration
  // files (base currency, benchmark, holdings, search cache, inspector tab) once.
  static AppState create(StartupData startup,
                         std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());
  // The same members with empty values, for a run without a data directory; the benchmark
  // is not read.
  static AppState create_empty(std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

  // The names of every member in creation order (signals, triggers and shared handles).
  const std::vector<std::string>& member_names() const { return shared->member_names; }
};

// "charts.inspector.last_tab", ASCII case ignored: "events", "objects", else indicators.
InspectorTab inspector_tab_from_config(const core::config::LayeredConfig& layers);

}  // namespace vek::app::state
