#include "app/logic/window/state/app_state.h"

#include "app/logic/support/config/config.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/config/readers.h"
#include "core/keymap/builtin.h"
#include "core/unicode.h"
#include "data/runtime.h"

namespace vek::app::state {

namespace {
// Creates members in order and writes down their names, so both constructors can be
// held to the same set.
class Builder {
 public:
  explicit Builder(std::vector<std::string>& names) : names_(names) {}

  template <class T>
  Signal<T> signal(std::string_view name, T initial) {
    names_.emplace_back(name);
    return reactive::create_signal<T>(std::move(initial));
  }
  reactive::Trigger trigger(std::string_view name) {
    names_.emplace_back(name);
    return reactive::create_trigger();
  }
  void handle(std::string_view name) { names_.emplace_back(name); }

 private:
  std::vector<std::string>& names_;
};

AppState build(std::optional<StartupData> startup, std::shared_ptr<const data::Clock> clock) {
  const bool full = startup.has_value();
  StartupData start = full ? std::move(*startup) : StartupData{};
  // One reading of the files serves every setting below, so they agree with each other.
  core::config::LayeredConfig layers = config::load_or_empty();
  if (!full) {
    start.total_value_text = empty_total_text(config::base_currency(layers));
    start.change_text = empty_change_text(config::base_currency(layers));
  }

  AppState s;
  s.shared = std::make_shared<SharedHandles>();
  Builder b(s.shared->member_names);

  // Page, palette and the portfolio summary.
  s.nav.current_view = b.signal("current_view", View::Overview);
  s.nav.palette_open = b.signal("palette_open", false);
  s.nav.palette_query = b.signal("palette_query", std::string());
  s.portfolio.total_value_text = b.signal("total_value_text", std::move(start.total_value_text));
  s.portfolio.change_text = b.signal("change_text", std::move(start.change_text));

  // Customisable lists from their defaults; main seeds the saved ones afterwards.
  s.layout.overview_metric_prefs = b.signal("overview_metric_prefs", main::default_overview_metric_prefs());
  s.layout.performance_metric_prefs =
      b.signal("performance_metric_prefs", main::default_performance_metric_prefs());
  s.layout.security_modules = b.signal("security_modules", main::default_security_modules());
  s.layout.header_stats_minimized = b.signal("header_stats_minimized", false);
  s.layout.security_header_stats = b.signal("security_header_stats", main::default_security_header_stats());
  s.layout.security_price_range = b.signal("security_price_range", uint8_t{1});
  s.layout.security_statement_freq = b.signal("security_statement_freq", uint8_t{1});
  s.layout.financials_metrics = b.signal("financials_metrics", main::default_financials_metrics());
  s.layout.valuation_multiple = b.signal("valuation_multiple", std::string("pe_ltm"));
  s.layout.peer_sets = b.signal("peer_sets", std::map<std::string, PeerSetChoice>());
  s.layout.scatter_x = b.signal("scatter_x", std::string("rev_cagr_3y"));
  s.layout.scatter_y = b.signal("scatter_y", std::string("tev_ebitda"));
  s.layout.tag_detail_modules = b.signal("tag_detail_modules", main::default_tag_detail_modules());
  s.layout.performance_metrics_minimized = b.signal("performance_metrics_minimized", false);
  s.layout.performance_widgets_visible = b.signal("performance_widgets_visible", false);
  s.layout.performance_widget_selected = b.signal("performance_widget_selected", uint32_t{0});
  s.layout.performance_widget_timeframes =
      b.signal("performance_widget_timeframes", main::default_performance_widget_timeframes());
  s.layout.performance_trades_chart = b.signal("performance_trades_chart", false);
  s.layout.overview_layout = b.signal("overview_layout", main::default_overview_layout("Default"));
  s.layout.overview_preset = b.signal("overview_preset", std::string("Default"));
  s.layout.customize_hint_seen = b.signal("customize_hint_seen", false);
  s.layout.widget_gallery_open = b.signal("widget_gallery_open", false);
  s.layout.widget_options_target =
      b.signal("widget_options_target", std::optional<state::WidgetOptionsTarget>());
  s.layout.security_chart_range = b.signal("security_chart_range", DrawerRange::OneYear);

  // The start-up data.
  s.portfolio.snapshot_row_count = b.signal("snapshot_row_count", uint64_t{start.holding_rows.size()});
  s.portfolio.holding_rows = b.signal("holding_rows", std::move(start.holding_rows));
  s.portfolio.transaction_rows =
      b.signal("transaction_rows", TransactionRows(std::move(start.transaction_rows)));
  s.portfolio.accounts = b.signal("accounts", std::vector<core::Account>());
  s.portfolio.securities = b.signal("securities", std::vector<core::Security>());
  s.portfolio.base_currency = b.signal("base_currency", config::base_currency(layers));
  PortfolioSnapshot first_snapshot;
  if (full) first_snapshot.benchmark_symbol = config::benchmark_symbol(layers);
  s.portfolio.portfolio_snapshot = b.signal("portfolio_snapshot", std::move(first_snapshot));
  s.portfolio.allocation_pairs = b.signal("allocation_pairs", std::move(start.allocation_pairs));
  s.portfolio.portfolio_not_ready = b.signal("portfolio_not_ready", false);
  s.portfolio.portfolio_load_error = b.signal("portfolio_load_error", std::optional<std::string>());
  s.portfolio.demo = b.signal("demo", false);
  s.portfolio.demo_loading = b.signal("demo_loading", false);

  // Configuration, theme and the preference tables; main seeds them from the records.
  s.prefs.config = b.signal("config", layers);
  s.prefs.theme = b.signal("theme", core::theme::built_in_default());
  s.prefs.theme_picker_open = b.signal("theme_picker_open", false);
  s.prefs.ui_font_family = b.signal("ui_font_family", std::string("@theme-default"));
  s.prefs.hide_amounts = b.signal("hide_amounts", false);
  s.prefs.allocation_exclude_cash = b.signal("allocation_exclude_cash", false);
  s.prefs.motion = b.signal("motion", core::config::MotionConfig{});
  s.prefs.palette_favorites = b.signal("palette_favorites", std::vector<std::string>());
  s.prefs.palette_recents = b.signal("palette_recents", std::vector<std::string>());
  s.prefs.recent_securities = b.signal("recent_securities", std::vector<RecentSecurity>());
  s.prefs.sidebar_pins = b.signal("sidebar_pins", std::vector<core::config::SidebarPinConfig>());
  s.prefs.search_favorites = b.signal("search_favorites", std::vector<std::string>());

  // Keymap and hotkey dialog: the built-in bindings until start-up loads the configured ones.
  s.keys.hotkey_request = b.signal("hotkey_request", std::optional<HotkeyRequest>());
  s.keys.keymap =
      b.signal("keymap", std::make_shared<const core::keymap::Keymap>(core::keymap::initial_bindings()));
  s.keys.hotkey_dialog_open = b.signal("hotkey_dialog_open", false);
  s.keys.hotkey_capture = b.signal("hotkey_capture", HotkeyCapture{});

  // History and the command bar.
  s.nav.back_history = b.signal("back_history", std::vector<View>());
  s.nav.forward_history = b.signal("forward_history", std::vector<View>());
  s.nav.history_step = b.signal("history_step", false);
  s.nav.sidebar_visible = b.signal("sidebar_visible", true);
  s.status.prices_refreshing = b.signal("prices_refreshing", false);
  s.status.network_state = b.signal("network_state", uint8_t{0});
  s.status.activity_log_open = b.signal("activity_log_open", false);

  // Chart.
  s.chart.range = b.signal("chart_range", TimeRange::All);
  s.chart.side_panel = b.signal("chart_side_panel", kChartSidePanelClosed);
  s.chart.pane_selections = b.signal("pane_selections", std::map<core::WorkspaceId, PaneSelection>());

  // Sidebar sections.
  s.prefs.sidebar_overview_expanded = b.signal("sidebar_overview_expanded", true);
  s.prefs.sidebar_charts_expanded = b.signal("sidebar_charts_expanded", true);
  s.prefs.sidebar_tags_expanded = b.signal("sidebar_tags_expanded", true);

  // Holdings page: a missing or unreadable table means the default settings.
  auto holdings = core::config::get_holdings(layers).value_or(core::config::HoldingsConfig{});
  s.holdings.flat_view =
      b.signal("holdings_flat_view", holdings.default_view == core::config::HoldingsView::Flat);
  s.holdings.saved_views = b.signal("saved_views", std::vector<SavedViewRow>());
  s.holdings.session_filter = b.signal("session_filter", std::optional<SessionFilter>());
  s.holdings.search_text = b.signal("holdings_search_text", holdings.filters.free_text);
  s.holdings.account_filter =
      b.signal("holdings_account_filter", main::parse_filter_value(holdings.filters.default_account_filter));
  s.holdings.type_filter =
      b.signal("holdings_type_filter", main::parse_filter_value(holdings.filters.default_type_filter));
  s.holdings.min_weight =
      b.signal("holdings_min_weight", main::min_weight_text(holdings.filters.weight_threshold_pct));
  s.holdings.drawer_lot_method =
      b.signal("drawer_lot_method", main::parse_lot_method(holdings.drawer.default_lot_method));
  s.holdings.holdings_drawer_range =
      b.signal("holdings_drawer_range", main::parse_drawer_range(holdings.drawer.default_range));
  s.holdings.security_drawer_range =
      b.signal("security_drawer_range", main::parse_drawer_range(holdings.drawer.default_range));
  s.holdings.max_weight = b.signal("holdings_max_weight", std::string());
  s.holdings.direction = b.signal("holdings_direction", size_t{0});
  s.holdings.sort_state =
      b.signal("holdings_sort_state", std::optional<Signal<std::optional<components::table::TableSort>>>());
  s.holdings.active_saved_view = b.signal("active_saved_view", std::optional<std::string>());
  s.holdings.filters_active = b.signal("holdings_filters_active", false);

  // Drawers, security subject and tags.
  s.overlays.holdings_drawer_target =
      b.signal("holdings_drawer_target", std::optional<std::pair<std::string, std::string>>());
  s.overlays.security_drawer_target = b.signal("security_drawer_target", std::optional<SecurityTarget>());
  s.overlays.drawer_selection = b.signal("drawer_selection", std::optional<SecurityTarget>());
  s.subject.open_security = b.signal("open_security", std::optional<RecentSecurity>());
  s.subject.security_profile =
      b.signal("security_profile", std::optional<std::shared_ptr<const core::CompanyOverview>>());
  s.subject.tags = b.signal("tags", std::vector<core::Tag>());
  s.subject.tag_members = b.signal("tag_members", TagMemberMap());
  s.subject.symbol_tags = b.signal("symbol_tags", SymbolTagMap());
  s.subject.tag_colors = b.signal("tag_colors", TagColorMap());

  // The symbol search and the mailbox's signal group.
  s.status.symbol_search = b.signal("symbol_search", SymbolSearchState{});
  b.handle("signal_group");
  s.group = make_signal_group();

  // Note dialogs and the context menu.
  s.overlays.note_editor_request = b.signal("note_editor_request", std::optional<NoteEditorRequest>());
  s.overlays.quick_capture_request = b.signal("quick_capture_request", std::optional<QuickCaptureRequest>());
  s.overlays.context_menu_items = b.signal("context_menu_items", std::vector<ContextMenuItem>());
  s.overlays.context_menu_position = b.signal("context_menu_position", std::optional<WindowPoint>());

  // Chart requests and the inspector.
  s.chart.symbol_request = b.signal("chart_symbol_request", std::optional<std::string>());
  s.chart.inspector_open = b.signal("inspector_open", false);
  s.chart.inspector_tab = b.signal("inspector_tab", inspector_tab_from_config(layers));
  s.chart.drawings_rail_collapsed = b.signal("chart_drawings_rail_collapsed", false);
  s.chart.tools_rail_collapsed = b.signal("chart_tools_rail_collapsed", false);
  s.chart.legend_hidden = b.signal("chart_legend_hidden", false);
  s.subject.selected_tag = b.signal("selected_tag", std::optional<core::TagId>());
  s.nav.previous_view = b.signal("previous_view", std::optional<View>());
  s.chart.symbols_request = b.signal("chart_symbols_request", std::optional<std::vector<std::string>>());
  s.chart.workspace_list = b.signal("chart_workspace_list", std::vector<data::repo::WorkspaceSummary>());
  s.chart.workspaces = b.signal("chart_workspaces", std::map<core::WorkspaceId, core::ChartWorkspace>());
  s.chart.current_workspace = b.signal("chart_current_workspace", std::optional<core::WorkspaceId>());
  s.chart.pending_pair = b.signal("chart_pending_pair", std::optional<std::pair<std::string, std::string>>());
  s.chart.pending_pane = b.signal("chart_pending_pane", std::optional<core::Pane>());
  s.nav.settings_section = b.signal("settings_section", std::optional<std::string>());
  s.nav.settings_dirty = b.signal("settings_dirty", false);
  s.nav.view_request = b.signal("view_request", std::optional<View>());
  s.nav.settings_width = b.signal("settings_width", 0.0);

  // Self-update.
  s.status.update_flow_state = b.signal("update_flow_state", uint8_t{0});
  s.status.release_status = b.signal("release_status", std::optional<ReleaseStatus>());
  s.status.sync_alert = b.signal("sync_alert", std::optional<std::string>());

  // Agent access and capabilities; main seeds them from the stored settings.
  s.agent.enabled = b.signal("agent_enabled", false);
  s.agent.cap_read_portfolio = b.signal("agent_cap_read_portfolio", false);
  s.agent.cap_research = b.signal("agent_cap_research", false);
  s.agent.cap_notes = b.signal("agent_cap_notes", false);
  s.agent.cap_tags = b.signal("agent_cap_tags", false);
  s.agent.cap_app = b.signal("agent_cap_app", false);
  s.agent.skills_export = b.signal("agent_skills_export", std::optional<SkillsExport>());

  // Pages built ahead of their first display.
  for (View v : all_views())
    s.nav.prebuild.emplace(v, b.signal(std::string("prebuild_") + std::string(view_name(v)), false));
  s.nav.quick_warmup = b.signal("quick_warmup", false);
  s.nav.warmup_done = b.signal("warmup_done", false);
  s.nav.list_navigator = b.signal("list_navigator", std::optional<components::table::NavHandle>());

  // What the mailbox drain fills: status lines, price history, loader results, flows.
  s.portfolio.change_non_negative = b.signal("change_non_negative", true);
  s.portfolio.sync_flag = b.signal("sync_flag", std::optional<bool>());
  s.subject.notes = b.signal("notes", std::vector<core::UserEvent>());
  s.subject.agent_note_ids = b.signal("agent_note_ids", std::set<std::string>());
  s.subject.note_provenance = b.signal("note_provenance", data::repo::AgentNoteProvenance());
  s.status.last_sync_label = b.signal("last_sync_label", std::optional<std::string>());
  s.status.last_sync_at = b.signal("last_sync_at", std::optional<std::string>());
  s.status.activity = b.signal("activity", std::vector<activity::ActivityEntry>());
  s.status.startup_state = b.signal("startup_state", StartupState{});
  s.status.startup_time_line = b.signal("startup_time_line", std::optional<std::string>());
  s.status.connection_notice = b.signal("connection_notice", std::optional<std::string>());
  s.status.encryption_status = b.signal("encryption_status", EncryptionStatus{});
  s.status.encryption_saved = b.signal("encryption_saved", true);
  s.status.first_start = b.signal("first_start", false);
  s.status.onboarding_step = b.signal("onboarding_step", std::optional<std::string>());
  s.status.onboarding_deferred = b.signal("onboarding_deferred", false);
  s.status.onboarding_open = b.signal("onboarding_open", false);
  s.status.onboarding_page = b.signal("onboarding_page", OnboardingPage::Welcome);
  s.status.entrance_revealed = b.signal("entrance_revealed", false);
  s.status.revealed_regions = b.signal("revealed_regions", uint8_t{13});
  s.status.tour_chart_flag = b.signal("tour_chart_flag", false);
  s.status.tour_tags_flag = b.signal("tour_tags_flag", false);
  s.status.last_market_sync_at = b.signal("last_market_sync_at", std::optional<std::string>());
  s.status.last_brokerage_sync_at = b.signal("last_brokerage_sync_at", std::optional<std::string>());
  s.history.tick = b.signal("history_tick", uint32_t{0});
  s.history.loading = b.signal("history_loading", std::set<std::string>());
  s.history.no_history = b.signal("no_history", std::set<std::string>());
  s.history.unavailable = b.signal("history_unavailable", std::set<std::string>());
  s.history.notice = b.signal("history_notice", std::optional<std::string>());
  s.history.series = b.signal("series_cache", std::make_shared<const SeriesCache::element_type>());
  s.history.series_version = b.signal("series_version", uint64_t{0});
  s.history.first_dates =
      b.signal("first_history_dates", std::make_shared<const FirstHistoryDates::element_type>());
  s.loaded.position_detail = b.signal("position_detail", std::optional<PositionDetail>());
  s.loaded.position_detail_all = b.signal("position_detail_all", std::optional<PositionDetail>());
  s.loaded.transactions_page = b.signal("transactions_page", std::optional<TransactionsPageResult>());
  s.loaded.transactions_loading = b.signal("transactions_loading", false);
  s.loaded.security_research = b.signal("security_research", std::shared_ptr<const SecurityResearch>());
  s.loaded.overviews = b.signal("overviews", std::make_shared<const OverviewCache::element_type>());
  s.loaded.tag_insights = b.signal("tag_insights", std::optional<TagInsights>());
  s.loaded.holders = b.signal("holders", std::optional<HolderSnapshots>());
  s.loaded.price_bars = b.signal("price_bars", std::optional<PriceBars>());
  s.loaded.market_events = b.signal("market_events", std::make_shared<const MarketEventMap::element_type>());
  s.loaded.market_snapshots =
      b.signal("market_snapshots", std::make_shared<const MarketSnapshotMap::element_type>());
  s.loaded.fundamentals_periods =
      b.signal("fundamentals_periods", std::make_shared<const PeriodsCache::element_type>());
  s.loaded.fundamentals_filings =
      b.signal("fundamentals_filings", std::make_shared<const FilingsCache::element_type>());
  s.flows.storage_stats = b.signal("storage_stats", std::shared_ptr<const StorageStats>());
  s.flows.maintenance_running = b.signal("maintenance_running", false);
  s.flows.maintenance_message = b.signal("maintenance_message", std::optional<std::string>());
  s.flows.reset_running = b.signal("reset_running", false);
  s.flows.reset_dialog_open = b.signal("reset_dialog_open", false);
  s.flows.reset_confirm_text = b.signal("reset_confirm_text", std::string());
  s.flows.review_session = b.signal("review_session", uint64_t{0});
  s.flows.staged_import = b.signal("staged_import", std::optional<StagedImport>());
  s.flows.review_message = b.signal("review_message", std::optional<std::string>());
  s.flows.review_loading = b.signal("review_loading", false);
  s.flows.commit_running = b.signal("commit_running", false);
  s.flows.import_summary = b.signal("import_summary", std::optional<ImportSummary>());
  s.flows.decisions = b.signal("decisions", core::import::ImportDecisions{});
  s.flows.show_last_import = b.signal("show_last_import", false);
  s.flows.cancel_requests = b.signal("cancel_requests", uint32_t{0});
  s.flows.map_target = b.signal("map_target", std::optional<std::string>());
  s.flows.assign_target = b.signal("assign_target", std::optional<std::string>());
  s.flows.review_plan = b.signal("review_plan", std::shared_ptr<const core::import::ImportPlan>());
  s.flows.review_plan_generation = b.signal("review_plan_generation", uint64_t{0});
  s.flows.account_form_error = b.signal("account_form_error", std::optional<std::string>());
  s.flows.account_form_pending = b.signal("account_form_pending", std::optional<std::string>());
  s.flows.selected_account = b.signal("selected_account", std::optional<std::string>());
  s.flows.accounts_added = b.signal("accounts_added", uint32_t{0});
  s.flows.release_details = b.signal("release_details", std::optional<ReleaseDetails>());
  s.flows.update_checking = b.signal("update_checking", false);
  s.flows.update_check_message = b.signal("update_check_message", std::optional<std::string>());
  s.flows.update_progress = b.signal("update_progress", UpdateProgress{});
  s.flows.linking = b.signal("linking", false);
  s.flows.link_status = b.signal("link_status", std::optional<std::string>());
  s.flows.brokerage_result = b.signal("brokerage_result", std::optional<Outcome<Unit>>());
  s.flows.linked_accounts = b.signal("linked_accounts", std::vector<LinkedAccount>());
  s.flows.syncing = b.signal("syncing", false);
  s.flows.reconnect_notice = b.signal("reconnect_notice", std::optional<std::string>());
  s.flows.connection_statuses = b.signal("connection_statuses", std::vector<ConnectionStatus>());
  s.flows.sync_details = b.signal("sync_details", std::optional<SyncDetails>());
  s.flows.last_synced_raw = b.signal("last_synced_raw", std::optional<std::string>());
  s.flows.last_synced_text = b.signal("last_synced_text", std::string());
  s.flows.brokerage_user = b.signal("brokerage_user", std::optional<std::string>());
  s.flows.link_error = b.signal("link_error", std::optional<std::string>());
  s.flows.brokerage_attempt = b.signal("brokerage_attempt", std::optional<BrokerageSyncAttempt>());
  s.flows.transaction_sync_rows = b.signal("transaction_sync_rows", std::vector<TransactionSyncRow>());
  s.flows.account_list_rows = b.signal("account_list_rows", std::vector<AccountListRow>());
  s.flows.account_form_request = b.signal("account_form_request", std::optional<AccountFormRequest>());
  s.flows.editing_account = b.signal("editing_account", std::optional<std::string>());
  s.flows.tracking_dialog_request =
      b.signal("tracking_dialog_request", std::optional<TrackingDialogRequest>());
  s.flows.positions_request = b.signal("positions_request", std::optional<std::string>());
  s.flows.usage_report = b.signal("usage_report", std::shared_ptr<const main::UsageSnapshot>());
  s.flows.maintenance_outcome = b.signal("maintenance_outcome", std::optional<MaintenanceResult>());

  // What the keys reach: the pickers, the list on screen, page modes and requests.
  s.nav.symbol_palette_open = b.signal("symbol_palette_open", false);
  s.nav.tag_picker_target = b.signal("tag_picker_target", std::optional<SecurityTarget>());
  s.nav.security_picker_target = b.signal("security_picker_target", std::optional<SecurityPickerTarget>());
  s.prefs.theme_preview = b.signal("theme_preview", false);
  s.layout.customize_overview = b.signal("customize_overview", false);
  s.chart.focus_mode = b.signal("chart_focus_mode", false);
  s.chart.drawing_tool = b.signal("chart_drawing_tool", uint8_t{0});
  s.holdings.filter_focus_request = b.signal("holdings_filter_focus_request", uint64_t{0});
  s.holdings.save_view_dialog_open = b.signal("save_view_dialog_open", false);
  s.holdings.allocation_breadcrumb = b.signal("allocation_breadcrumb", std::vector<std::string>());
  s.notes.reading_view = b.signal("notes_reading_view", false);
  s.notes.list_visible = b.signal("notes_list_visible", true);
  s.notes.editor_command = b.signal("notes_editor_command", NotesEditorCommand{});
  s.notes.selected_note = b.signal("selected_note", std::optional<core::UserEventId>());
  s.notes.pending_editor_target = b.signal("notes_pending_editor_target", std::optional<core::UserEventId>());
  s.notes.new_note = b.signal("notes_new_note", false);
  // What the palette's commands write beside the keys.
  s.nav.security_return_view = b.signal("security_return_view", std::optional<View>());
  s.nav.delete_tag_confirmation = b.signal("delete_tag_confirmation", std::optional<DeleteTagConfirmation>());
  s.subject.security_extra_selection = b.signal("security_extra_selection", std::vector<std::string>());
  s.layout.metric_chooser_open = b.signal("overview_metric_chooser_open", false);
  s.chart.drawing_selection = b.signal("drawing_selection", DrawingSelection());
  s.chart.note_draft = b.signal("chart_note_draft", std::optional<ChartNoteDraft>());
  s.notes.new_note_links = b.signal("new_note_links", std::vector<core::NoteLinkTarget>());
  s.notes.query = b.signal("notes_query", std::string());
  s.notes.save_outcomes = b.signal("note_save_outcomes", std::vector<NoteSaveOutcome>());
  // What the palette reads of the selections the pages keep.
  s.subject.selected_security = b.signal("selected_security", std::optional<SecurityTarget>());
  s.holdings.selected_row = b.signal("holdings_selected_row", std::optional<HoldingRowKey>());
  s.holdings.focused_row = b.signal("holdings_focused_row", std::optional<HoldingRowKey>());
  s.chart.pane_dates = b.signal("chart_pane_dates", std::map<PaneKey, PaneDateTime>());
  s.chart.crosshair_instant = b.signal("chart_crosshair_instant", std::optional<double>());
  s.chart.drawing_clipboard = b.signal("chart_drawing_clipboard", std::vector<core::Drawing>());
  s.chart.paste_points = b.signal("chart_paste_points", std::map<PaneKey, ChartPoint>());
  s.chart.drawing_color = b.signal("chart_drawing_color", std::optional<std::string>());
  s.chart.drawing_history = b.signal("chart_drawing_history", std::map<PaneKey, DrawingHistory>());
  s.chart.documentation_kind = b.signal("documentation_kind", kNoDocumentation);
  s.chart.indicator_docs_open = b.signal("indicator_docs_open", false);
  s.chart.calendar_target = b.signal("chart_calendar_target", CalendarTarget::None);
  s.chart.calendar_month = b.signal("chart_calendar_month", std::optional<core::Date>());
  s.nav.security_history = b.signal("security_history", std::vector<RecentSecurity>());
  s.chart.calendar_range = b.signal("chart_calendar_range", core::TimeRange{});
  s.chart.calendar_on_pick =
      b.signal("chart_calendar_on_pick", Slot<void(int64_t, const core::TimeRange&, bool)>());
  s.chart.calendar_first_day = b.signal("chart_calendar_first_day", std::optional<core::Date>());

  // The sidebar's transient highlight and inline rename, and the security page's place.
  s.nav.sidebar_selection = b.signal("sidebar_selection", std::optional<SidebarSelection>());
  s.chart.renaming_workspace = b.signal("sidebar_renaming_workspace", std::optional<core::WorkspaceId>());
  s.chart.rename_text = b.signal("sidebar_rename_text", std::string());
  s.chart.window_reset = b.signal("chart_window_reset", std::shared_ptr<const std::function<void()>>());
  s.subject.security_tab = b.signal("security_tab", uint8_t{0});
  s.subject.module_focus = b.signal("security_module_focus", std::optional<std::string>());
  s.layout.performance_range_request =
      b.signal("performance_range_request", std::optional<core::TimeRange>());

  // The handles other threads may share.
  b.handle("runtime");
  b.handle("prefix_cache");
  s.shared->prefix_cache =
      std::make_shared<SharedPrefixCache>(prefix_cache_from_config(layers, std::move(clock)));
  b.handle("background");
  s.shared->background = std::move(start.background);
  b.handle("brokerage_linking_configured");
  s.shared->brokerage_linking_configured = start.brokerage_linking_configured;
  b.handle("callbacks");
  b.handle("tag_writes");

  s.update_install_request = b.trigger("update_install_request");
  s.update_check_request = b.trigger("update_check_request");
  return s;
}
}  // namespace

AppState::AppState() noexcept = default;
AppState::AppState(const AppState&) = default;
AppState::AppState(AppState&&) noexcept = default;
AppState::~AppState() = default;

SignalGroup make_signal_group() {
  SignalGroup g;
  g.lowered_texts = reactive::create_signal(std::unordered_set<std::string>());
  g.count = reactive::create_signal(uint64_t{0});
  g.limit = reactive::create_signal(uint64_t{2});
  return g;
}

InspectorTab inspector_tab_from_config(const core::config::LayeredConfig& layers) {
  auto read = core::config::get_string(layers, "charts.inspector.last_tab");
  const std::string* text = read.get();
  if (!text) return InspectorTab::Indicators;
  std::string lower = core::unicode::ascii_lower(core::unicode::trim(*text));
  if (lower == "events") return InspectorTab::Events;
  if (lower == "objects") return InspectorTab::Objects;
  return InspectorTab::Indicators;
}

AppState AppState::create(StartupData startup, std::shared_ptr<const data::Clock> clock) {
  return build(std::move(startup), std::move(clock));
}

AppState AppState::create_empty(std::shared_ptr<const data::Clock> clock) {
  return build(std::nullopt, std::move(clock));
}

}  // namespace vek::app::state
