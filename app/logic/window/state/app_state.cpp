/*
 * Builds the window's whole state at start-up: reactive signals grouped by subject, each with the
 * value it holds before anything else writes to it. create and create_empty both go through build,
 * which reads the configuration once, lets one function per group make its signals, then fills the
 * shared handles. A Builder passes through the groups and writes down the member names, so the
 * order of the calls is the order of the names. The start-up data is moved out piece by piece on
 * the way, so a field must be read before the step that takes it.
 */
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
  // Keeps a reference, not a copy: the names land straight in the caller's vector, which has to
  // outlive the Builder.
  explicit Builder(std::vector<std::string>& names) : names_(names) {}

  // T is deduced from the initial value, so the argument's type is the signal's type: uint64_t{0}
  // makes a Signal<uint64_t> where a bare 0 would make a Signal<int>, and an empty optional is
  // spelled out because std::nullopt would give a signal of nullopt_t. The name is copied into the
  // list and plays no part in the signal itself, so a caller may pass a temporary string.
  template <class T>
  Signal<T> signal(std::string_view name, T initial) {
    names_.emplace_back(name);
    return reactive::create_signal<T>(std::move(initial));
  }
  reactive::Trigger trigger(std::string_view name) {
    names_.emplace_back(name);
    return reactive::create_trigger();
  }
  // For a member that is no signal: its name is noted, and filling the member is left to the
  // caller.
  void handle(std::string_view name) { names_.emplace_back(name); }

 private:
  std::vector<std::string>& names_;
};

// The page shown, its history, the palette and the pickers over the page.
NavigationState navigation_state(Builder& b) {
  NavigationState nav;
  nav.current_view = b.signal("current_view", View::Overview);
  nav.palette_open = b.signal("palette_open", false);
  nav.palette_query = b.signal("palette_query", std::string());
  nav.back_history = b.signal("back_history", std::vector<View>());
  nav.forward_history = b.signal("forward_history", std::vector<View>());
  nav.history_step = b.signal("history_step", false);
  nav.sidebar_visible = b.signal("sidebar_visible", true);
  nav.previous_view = b.signal("previous_view", std::optional<View>());
  nav.settings_section = b.signal("settings_section", std::optional<std::string>());
  nav.settings_dirty = b.signal("settings_dirty", false);
  nav.settings_save_request = b.signal("settings_save_request", uint64_t{0});
  nav.view_request = b.signal("view_request", std::optional<View>());
  nav.settings_width = b.signal("settings_width", 0.0);
  // One signal for each view, named after the view, so a view added to all_views() gets its signal
  // with no change here; one that list leaves out has no entry in prebuild.
  for (View v : all_views())
    nav.prebuild.emplace(v, b.signal(std::string("prebuild_") + std::string(view_name(v)), false));
  nav.quick_warmup = b.signal("quick_warmup", false);
  nav.warmup_done = b.signal("warmup_done", false);
  nav.list_navigator = b.signal("list_navigator", std::optional<components::table::NavHandle>());
  nav.symbol_palette_open = b.signal("symbol_palette_open", false);
  nav.tag_picker_target = b.signal("tag_picker_target", std::optional<SecurityTarget>());
  nav.security_picker_target = b.signal("security_picker_target", std::optional<SecurityPickerTarget>());
  nav.security_return_view = b.signal("security_return_view", std::optional<View>());
  nav.delete_tag_confirmation = b.signal("delete_tag_confirmation", std::optional<DeleteTagConfirmation>());
  nav.security_history = b.signal("security_history", std::vector<RecentSecurity>());
  nav.sidebar_selection = b.signal("sidebar_selection", std::optional<SidebarSelection>());
  return nav;
}

// The start-up data; the benchmark is read only for a run with a data directory.
PortfolioState portfolio_state(Builder& b, StartupData& start, const core::config::LayeredConfig& layers,
                               bool full) {
  PortfolioState portfolio;
  PortfolioSnapshot first_snapshot;
  if (full) first_snapshot.benchmark_symbol = config::benchmark_symbol(layers);
  portfolio.total_value_text = b.signal("total_value_text", std::move(start.total_value_text));
  portfolio.change_text = b.signal("change_text", std::move(start.change_text));
  // The count is taken before the next statement moves the rows away; the other way round it would
  // be read from a list already moved from and would no longer match the rows.
  portfolio.snapshot_row_count = b.signal("snapshot_row_count", uint64_t{start.holding_rows.size()});
  portfolio.holding_rows = b.signal("holding_rows", std::move(start.holding_rows));
  portfolio.transaction_rows =
      b.signal("transaction_rows", TransactionRows(std::move(start.transaction_rows)));
  portfolio.accounts = b.signal("accounts", std::vector<core::Account>());
  portfolio.securities = b.signal("securities", std::vector<core::Security>());
  portfolio.base_currency = b.signal("base_currency", config::base_currency(layers));
  portfolio.recomputing_in = b.signal("recomputing_in", std::optional<core::Currency>());
  portfolio.portfolio_snapshot = b.signal("portfolio_snapshot", std::move(first_snapshot));
  portfolio.allocation_pairs = b.signal("allocation_pairs", std::move(start.allocation_pairs));
  portfolio.portfolio_not_ready = b.signal("portfolio_not_ready", false);
  portfolio.portfolio_load_error = b.signal("portfolio_load_error", std::optional<std::string>());
  portfolio.demo = b.signal("demo", false);
  portfolio.demo_loading = b.signal("demo_loading", false);
  portfolio.change_non_negative = b.signal("change_non_negative", true);
  // Three states: unset, false and true. Testing the optional by itself tells whether a value is
  // there, so a reader has to look inside to tell false from true.
  portfolio.sync_flag = b.signal("sync_flag", std::optional<bool>());
  return portfolio;
}

// Customisable lists from their defaults; main seeds the saved ones afterwards.
LayoutState layout_state(Builder& b) {
  LayoutState layout;
  layout.overview_metric_prefs = b.signal("overview_metric_prefs", window::default_overview_metric_prefs());
  layout.performance_metric_prefs =
      b.signal("performance_metric_prefs", window::default_performance_metric_prefs());
  layout.security_modules = b.signal("security_modules", window::default_security_modules());
  layout.header_stats_minimized = b.signal("header_stats_minimized", false);
  layout.security_header_stats = b.signal("security_header_stats", window::default_security_header_stats());
  layout.security_price_range = b.signal("security_price_range", uint8_t{1});
  layout.security_statement_freq = b.signal("security_statement_freq", uint8_t{1});
  layout.financials_metrics = b.signal("financials_metrics", window::default_financials_metrics());
  // Wrapped in std::string because a bare literal would be deduced as const char* and give a
  // signal of another type; the same goes for the two scatter axes below.
  layout.valuation_multiple = b.signal("valuation_multiple", std::string("pe_ltm"));
  layout.peer_sets = b.signal("peer_sets", std::map<std::string, PeerSetChoice>());
  layout.scatter_x = b.signal("scatter_x", std::string("rev_cagr_3y"));
  layout.scatter_y = b.signal("scatter_y", std::string("tev_ebitda"));
  layout.tag_detail_modules = b.signal("tag_detail_modules", window::default_tag_detail_modules());
  layout.performance_metrics_minimized = b.signal("performance_metrics_minimized", false);
  layout.performance_widgets_visible = b.signal("performance_widgets_visible", false);
  layout.performance_widget_selected = b.signal("performance_widget_selected", uint32_t{0});
  layout.performance_widget_timeframes =
      b.signal("performance_widget_timeframes", window::default_performance_widget_timeframes());
  layout.performance_trades_chart = b.signal("performance_trades_chart", false);
  layout.allocation_chart_kind = b.signal("allocation_chart_kind", size_t{0});
  layout.allocation_sector_chart_kind = b.signal("allocation_sector_chart_kind", size_t{0});
  // The name handed in here and overview_preset below are both "Default", so the layout shown and
  // the preset named agree from the start; another starting layout has to change both.
  layout.overview_layout = b.signal("overview_layout", window::default_overview_layout("Default"));
  layout.overview_preset = b.signal("overview_preset", std::string("Default"));
  layout.customize_hint_seen = b.signal("customize_hint_seen", false);
  layout.widget_gallery_open = b.signal("widget_gallery_open", false);
  layout.widget_options_target =
      b.signal("widget_options_target", std::optional<state::WidgetOptionsTarget>());
  layout.security_chart_range = b.signal("security_chart_range", DrawerRange::OneYear);
  layout.customize_overview = b.signal("customize_overview", false);
  // The recorded name is longer than the field's. The two need not match, here or in other groups
  // (history.tick is recorded as "history_tick"), so search for the recorded text when following a
  // name from the list back to its member.
  layout.metric_chooser_open = b.signal("overview_metric_chooser_open", false);
  layout.performance_range_request = b.signal("performance_range_request", std::optional<core::TimeRange>());
  return layout;
}

// Configuration, theme and the preference tables; main seeds them from the records.
PreferenceState preference_state(Builder& b, const core::config::LayeredConfig& layers) {
  PreferenceState prefs;
  // The signal gets a copy, since the chart and holdings groups still read the caller's layers
  // after this one. The other signals here start from fixed values and do not look at layers, so
  // until they are seeded config may already say something else than theme or motion do.
  prefs.config = b.signal("config", layers);
  prefs.theme = b.signal("theme", core::theme::built_in_default());
  prefs.theme_picker_open = b.signal("theme_picker_open", false);
  prefs.ui_font_family = b.signal("ui_font_family", std::string("@theme-default"));
  prefs.hide_amounts = b.signal("hide_amounts", false);
  prefs.allocation_exclude_cash = b.signal("allocation_exclude_cash", false);
  prefs.motion = b.signal("motion", core::config::MotionConfig{});
  prefs.palette_favorites = b.signal("palette_favorites", std::vector<std::string>());
  prefs.palette_recents = b.signal("palette_recents", std::vector<std::string>());
  prefs.recent_securities = b.signal("recent_securities", std::vector<RecentSecurity>());
  prefs.sidebar_pins = b.signal("sidebar_pins", std::vector<core::config::SidebarPinConfig>());
  prefs.search_favorites = b.signal("search_favorites", std::vector<std::string>());
  prefs.sidebar_overview_expanded = b.signal("sidebar_overview_expanded", true);
  prefs.sidebar_charts_expanded = b.signal("sidebar_charts_expanded", true);
  prefs.sidebar_tags_expanded = b.signal("sidebar_tags_expanded", true);
  prefs.theme_preview = b.signal("theme_preview", false);
  return prefs;
}

// The built-in bindings until start-up loads the configured ones.
KeymapState keymap_state(Builder& b) {
  KeymapState keys;
  keys.hotkey_request = b.signal("hotkey_request", std::optional<HotkeyRequest>());
  // The keymap is a const object behind a shared pointer: it cannot be edited where it is, so a
  // change puts a new object in its place, and whoever still holds the old pointer keeps a
  // complete set of bindings.
  keys.keymap =
      b.signal("keymap", std::make_shared<const core::keymap::Keymap>(core::keymap::initial_bindings()));
  keys.hotkey_dialog_open = b.signal("hotkey_dialog_open", false);
  keys.hotkey_capture = b.signal("hotkey_capture", HotkeyCapture{});
  return keys;
}

// Connectivity, refresh, start-up and the self-update, until the mailbox drain fills them.
StatusState status_state(Builder& b) {
  StatusState status;
  status.prices_refreshing = b.signal("prices_refreshing", false);
  status.network_state = b.signal("network_state", uint8_t{0});
  status.activity_log_open = b.signal("activity_log_open", false);
  status.symbol_search = b.signal("symbol_search", SymbolSearchState{});
  status.update_flow_state = b.signal("update_flow_state", uint8_t{0});
  status.release_status = b.signal("release_status", std::optional<ReleaseStatus>());
  status.sync_alert = b.signal("sync_alert", std::optional<std::string>());
  status.last_sync_label = b.signal("last_sync_label", std::optional<std::string>());
  status.last_sync_at = b.signal("last_sync_at", std::optional<std::string>());
  status.activity = b.signal("activity", std::vector<activity::ActivityEntry>());
  status.startup_state = b.signal("startup_state", StartupState{});
  status.startup_time_line = b.signal("startup_time_line", std::optional<std::string>());
  status.connection_notice = b.signal("connection_notice", std::optional<std::string>());
  status.encryption_status = b.signal("encryption_status", EncryptionStatus{});
  status.encryption_saved = b.signal("encryption_saved", true);
  status.first_start = b.signal("first_start", false);
  status.onboarding_step = b.signal("onboarding_step", std::optional<std::string>());
  status.onboarding_deferred = b.signal("onboarding_deferred", false);
  status.onboarding_open = b.signal("onboarding_open", false);
  status.onboarding_page = b.signal("onboarding_page", OnboardingPage::Welcome);
  status.entrance_revealed = b.signal("entrance_revealed", false);
  status.revealed_regions = b.signal("revealed_regions", uint8_t{13});
  status.tour_chart_flag = b.signal("tour_chart_flag", false);
  status.tour_tags_flag = b.signal("tour_tags_flag", false);
  status.last_market_sync_at = b.signal("last_market_sync_at", std::optional<std::string>());
  status.last_brokerage_sync_at = b.signal("last_brokerage_sync_at", std::optional<std::string>());
  return status;
}

// The chart page with no workspace open, its inspector on the configured tab.
ChartState chart_state(Builder& b, const core::config::LayeredConfig& layers) {
  ChartState chart;
  chart.range = b.signal("chart_range", TimeRange::All);
  // Closed is a named constant and not an empty optional, so a reader compares with
  // kChartSidePanelClosed. The signal's type follows the constant's; documentation_kind below
  // works the same way with kNoDocumentation.
  chart.side_panel = b.signal("chart_side_panel", kChartSidePanelClosed);
  chart.pane_selections = b.signal("pane_selections", std::map<core::WorkspaceId, PaneSelection>());
  chart.symbol_request = b.signal("chart_symbol_request", std::optional<std::string>());
  chart.inspector_open = b.signal("inspector_open", false);
  chart.inspector_tab = b.signal("inspector_tab", inspector_tab_from_config(layers));
  chart.drawings_rail_collapsed = b.signal("chart_drawings_rail_collapsed", false);
  chart.tools_rail_collapsed = b.signal("chart_tools_rail_collapsed", false);
  chart.legend_hidden = b.signal("chart_legend_hidden", false);
  chart.symbols_request = b.signal("chart_symbols_request", std::optional<std::vector<std::string>>());
  chart.workspace_list = b.signal("chart_workspace_list", std::vector<data::repo::WorkspaceSummary>());
  chart.workspaces = b.signal("chart_workspaces", std::map<core::WorkspaceId, core::ChartWorkspace>());
  chart.current_workspace = b.signal("chart_current_workspace", std::optional<core::WorkspaceId>());
  chart.pending_pair = b.signal("chart_pending_pair", std::optional<std::pair<std::string, std::string>>());
  chart.pending_pane = b.signal("chart_pending_pane", std::optional<core::Pane>());
  chart.focus_mode = b.signal("chart_focus_mode", false);
  chart.drawing_tool = b.signal("chart_drawing_tool", uint8_t{0});
  chart.drawing_selection = b.signal("drawing_selection", DrawingSelection());
  chart.note_draft = b.signal("chart_note_draft", std::optional<ChartNoteDraft>());
  // Keyed by pane, as are the paste points and the drawing histories below, while pane_selections
  // above goes by workspace. A key that is absent means that the pane has no entry yet, so a
  // lookup has to allow for finding none.
  chart.pane_dates = b.signal("chart_pane_dates", std::map<PaneKey, PaneDateTime>());
  chart.crosshair_instant = b.signal("chart_crosshair_instant", std::optional<double>());
  chart.drawing_clipboard = b.signal("chart_drawing_clipboard", std::vector<core::Drawing>());
  chart.paste_points = b.signal("chart_paste_points", std::map<PaneKey, ChartPoint>());
  chart.drawing_color = b.signal("chart_drawing_color", std::optional<std::string>());
  chart.drawing_history = b.signal("chart_drawing_history", std::map<PaneKey, DrawingHistory>());
  chart.documentation_kind = b.signal("documentation_kind", kNoDocumentation);
  chart.indicator_docs_open = b.signal("indicator_docs_open", false);
  chart.indicator_edit_request = b.signal("chart_indicator_edit_request", std::optional<size_t>());
  chart.calendar_target = b.signal("chart_calendar_target", CalendarTarget::None);
  chart.calendar_month = b.signal("chart_calendar_month", std::optional<core::Date>());
  chart.calendar_range = b.signal("chart_calendar_range", core::TimeRange{});
  chart.calendar_on_pick =
      b.signal("chart_calendar_on_pick", Slot<void(int64_t, const core::TimeRange&, bool)>());
  chart.calendar_first_day = b.signal("chart_calendar_first_day", std::optional<core::Date>());
  chart.renaming_workspace = b.signal("sidebar_renaming_workspace", std::optional<core::WorkspaceId>());
  chart.rename_text = b.signal("sidebar_rename_text", std::string());
  // Null at first, so a caller must test the pointer before calling through it. With the function
  // behind a shared pointer, copying the signal's value copies no function object.
  chart.window_reset = b.signal("chart_window_reset", std::shared_ptr<const std::function<void()>>());
  return chart;
}

// A missing or unreadable holdings table means the default settings.
HoldingsState holdings_state(Builder& b, const core::config::LayeredConfig& layers) {
  HoldingsState holdings;
  auto settings = core::config::get_holdings(layers).value_or(core::config::HoldingsConfig{});
  holdings.flat_view =
      b.signal("holdings_flat_view", settings.default_view == core::config::HoldingsView::Flat);
  holdings.saved_views = b.signal("saved_views", std::vector<SavedViewRow>());
  holdings.session_filter = b.signal("session_filter", std::optional<SessionFilter>());
  holdings.search_text = b.signal("holdings_search_text", settings.filters.free_text);
  holdings.account_filter = b.signal("holdings_account_filter",
                                     window::parse_filter_value(settings.filters.default_account_filter));
  holdings.type_filter =
      b.signal("holdings_type_filter", window::parse_filter_value(settings.filters.default_type_filter));
  // The lower bound is kept as text made from the threshold in the settings. The upper bound,
  // max_weight below, is text as well but takes nothing from the settings, so it starts empty.
  holdings.min_weight =
      b.signal("holdings_min_weight", window::min_weight_text(settings.filters.weight_threshold_pct));
  holdings.drawer_lot_method =
      b.signal("drawer_lot_method", window::parse_lot_method(settings.drawer.default_lot_method));
  // One setting, default_range, gives both drawers their first range, yet each has its own signal,
  // so a change to one leaves the other alone.
  holdings.holdings_drawer_range =
      b.signal("holdings_drawer_range", window::parse_drawer_range(settings.drawer.default_range));
  holdings.security_drawer_range =
      b.signal("security_drawer_range", window::parse_drawer_range(settings.drawer.default_range));
  holdings.max_weight = b.signal("holdings_max_weight", std::string());
  holdings.direction = b.signal("holdings_direction", size_t{0});
  // A signal that holds another signal. An empty outer optional means no sort signal has been put
  // here; a present one whose own value is empty means there is one but it holds no sort. A reader
  // has to go through both levels.
  holdings.sort_state =
      b.signal("holdings_sort_state", std::optional<Signal<std::optional<components::table::TableSort>>>());
  holdings.active_saved_view = b.signal("active_saved_view", std::optional<std::string>());
  holdings.filters_active = b.signal("holdings_filters_active", false);
  holdings.filter_focus_request = b.signal("holdings_filter_focus_request", uint64_t{0});
  holdings.save_view_dialog_open = b.signal("save_view_dialog_open", false);
  holdings.saved_view_notice = b.signal("saved_view_notice", std::optional<std::string>());
  holdings.allocation_breadcrumb = b.signal("allocation_breadcrumb", std::vector<std::string>());
  holdings.selected_row = b.signal("holdings_selected_row", std::optional<HoldingRowKey>());
  holdings.focused_row = b.signal("holdings_focused_row", std::optional<HoldingRowKey>());
  return holdings;
}

// No menu, drawer or note dialog open.
OverlayState overlay_state(Builder& b) {
  OverlayState overlays;
  overlays.holdings_drawer_target =
      b.signal("holdings_drawer_target", std::optional<std::pair<std::string, std::string>>());
  overlays.security_drawer_target = b.signal("security_drawer_target", std::optional<SecurityTarget>());
  overlays.drawer_selection = b.signal("drawer_selection", std::optional<SecurityTarget>());
  overlays.note_editor_request = b.signal("note_editor_request", std::optional<NoteEditorRequest>());
  overlays.quick_capture_request = b.signal("quick_capture_request", std::optional<QuickCaptureRequest>());
  overlays.context_menu_items = b.signal("context_menu_items", std::vector<ContextMenuItem>());
  overlays.context_menu_position = b.signal("context_menu_position", std::optional<WindowPoint>());
  return overlays;
}

// No security at hand, no tags or notes until the first snapshot.
SubjectState subject_state(Builder& b) {
  SubjectState subject;
  subject.open_security = b.signal("open_security", std::optional<RecentSecurity>());
  // Absence has two levels: no value in the optional, or a value that is a null pointer. They
  // compare as different, so code that reads the overview has to allow for both.
  subject.security_profile =
      b.signal("security_profile", std::optional<std::shared_ptr<const core::CompanyOverview>>());
  subject.tags = b.signal("tags", std::vector<core::Tag>());
  // The list of tags, the two maps and the colours are separate signals over the same subject.
  // They start empty together; nothing here ties them to each other, so a writer that changes one
  // has the others to keep in step.
  subject.tag_members = b.signal("tag_members", TagMemberMap());
  subject.symbol_tags = b.signal("symbol_tags", SymbolTagMap());
  subject.tag_colors = b.signal("tag_colors", TagColorMap());
  subject.selected_tag = b.signal("selected_tag", std::optional<core::TagId>());
  subject.notes = b.signal("notes", std::vector<core::UserEvent>());
  subject.agent_note_ids = b.signal("agent_note_ids", std::set<std::string>());
  subject.note_provenance = b.signal("note_provenance", data::repo::AgentNoteProvenance());
  subject.notes_read_at = b.signal("notes_read_at", uint64_t{0});
  subject.notes_from_files = b.signal("notes_from_files", false);
  subject.security_extra_selection = b.signal("security_extra_selection", std::vector<std::string>());
  subject.selected_security = b.signal("selected_security", std::optional<SecurityTarget>());
  subject.security_tab = b.signal("security_tab", uint8_t{0});
  subject.module_focus = b.signal("security_module_focus", std::optional<std::string>());
  return subject;
}

// Agent access off; main seeds it from the stored settings.
AgentState agent_state(Builder& b) {
  AgentState agent;
  // All six start false, so between this point and the seeding no capability reads as granted.
  // They are separate signals: turning enabled on or off does not by itself change what the five
  // capabilities hold.
  agent.enabled = b.signal("agent_enabled", false);
  agent.cap_read_portfolio = b.signal("agent_cap_read_portfolio", false);
  agent.cap_research = b.signal("agent_cap_research", false);
  agent.cap_notes = b.signal("agent_cap_notes", false);
  agent.cap_tags = b.signal("agent_cap_tags", false);
  agent.cap_app = b.signal("agent_cap_app", false);
  agent.skills_export = b.signal("agent_skills_export", std::optional<SkillsExport>());
  return agent;
}

// No price history loaded or loading.
HistoryState history_state(Builder& b) {
  HistoryState history;
  history.tick = b.signal("history_tick", uint32_t{0});
  history.loading = b.signal("history_loading", std::set<std::string>());
  history.no_history = b.signal("no_history", std::set<std::string>());
  history.unavailable = b.signal("history_unavailable", std::set<std::string>());
  history.none_stored = b.signal("history_none_stored", std::set<std::string>());
  history.notice = b.signal("history_notice", std::optional<std::string>());
  // An empty cache rather than a null pointer, so a series can be looked up from the first moment
  // without a null check. The content is const behind the pointer: a change stores a new cache,
  // and a reader may go on using the one it already holds. first_dates below is made the same way.
  history.series = b.signal("series_cache", std::make_shared<const SeriesCache::element_type>());
  history.bars_wanted = b.signal("bars_wanted", std::set<std::string>());
  history.series_version = b.signal("series_version", uint64_t{0});
  history.first_dates =
      b.signal("first_history_dates", std::make_shared<const FirstHistoryDates::element_type>());
  return history;
}

// No loader has answered yet.
LoadedState loaded_state(Builder& b) {
  LoadedState loaded;
  loaded.position_detail = b.signal("position_detail", std::optional<PositionDetail>());
  loaded.position_detail_all = b.signal("position_detail_all", std::optional<PositionDetail>());
  // None means that no answer has come, which is not the same as an answer with nothing in it: an
  // empty result is still a value. The other optionals of this group read alike.
  loaded.transactions_page = b.signal("transactions_page", std::optional<TransactionsPageResult>());
  loaded.transactions_loading = b.signal("transactions_loading", false);
  // This pointer starts null, unlike the overviews and the market and fundamentals caches below,
  // which start as empty objects. Code that reads the research has to test it first.
  loaded.security_research = b.signal("security_research", std::shared_ptr<const SecurityResearch>());
  loaded.security_research_awaited = b.signal("security_research_awaited", std::optional<std::string>());
  loaded.overviews = b.signal("overviews", std::make_shared<const OverviewCache::element_type>());
  loaded.tag_insights = b.signal("tag_insights", std::optional<TagInsights>());
  loaded.holders = b.signal("holders", std::optional<HolderSnapshots>());
  loaded.price_bars = b.signal("price_bars", std::optional<PriceBars>());
  loaded.market_events = b.signal("market_events", std::make_shared<const MarketEventMap::element_type>());
  loaded.market_snapshots =
      b.signal("market_snapshots", std::make_shared<const MarketSnapshotMap::element_type>());
  loaded.fundamentals_periods =
      b.signal("fundamentals_periods", std::make_shared<const PeriodsCache::element_type>());
  loaded.fundamentals_filings =
      b.signal("fundamentals_filings", std::make_shared<const FilingsCache::element_type>());
  return loaded;
}

// No flow running and none reported.
FlowState flow_state(Builder& b) {
  FlowState flows;
  flows.storage_stats = b.signal("storage_stats", std::shared_ptr<const StorageStats>());
  // The flag, the message and maintenance_outcome further down are set apart from each other, so
  // false here does not say whether a run has been made; at the start the other two are empty as
  // well.
  flows.maintenance_running = b.signal("maintenance_running", false);
  flows.maintenance_message = b.signal("maintenance_message", std::optional<std::string>());
  flows.reset_running = b.signal("reset_running", false);
  flows.reset_dialog_open = b.signal("reset_dialog_open", false);
  flows.reset_confirm_text = b.signal("reset_confirm_text", std::string());
  flows.review_session = b.signal("review_session", uint64_t{0});
  flows.staged_import = b.signal("staged_import", std::optional<StagedImport>());
  flows.review_message = b.signal("review_message", std::optional<std::string>());
  flows.review_loading = b.signal("review_loading", false);
  flows.commit_running = b.signal("commit_running", false);
  flows.import_summary = b.signal("import_summary", std::optional<ImportSummary>());
  flows.decisions = b.signal("decisions", core::import::ImportDecisions{});
  flows.show_last_import = b.signal("show_last_import", false);
  flows.cancel_requests = b.signal("cancel_requests", uint32_t{0});
  flows.map_target = b.signal("map_target", std::optional<std::string>());
  flows.assign_target = b.signal("assign_target", std::optional<std::string>());
  flows.review_plan = b.signal("review_plan", std::shared_ptr<const core::import::ImportPlan>());
  flows.review_plan_generation = b.signal("review_plan_generation", uint64_t{0});
  flows.account_form_error = b.signal("account_form_error", std::optional<std::string>());
  flows.account_form_pending = b.signal("account_form_pending", std::optional<std::string>());
  // A list, so that the words on two writes arriving in one turn are both kept; a single slot
  // would let the second overwrite the first. Each notice carries its ticket: with 4 and 5
  // outstanding, a form waiting for 4 can pick its own and leave 5 alone.
  flows.account_write_notices = b.signal("account_write_notices", std::vector<WriteNotice>());
  // Room for one draft: a second one stored here replaces the first, and the ticket in it is what
  // tells a late notice on the older write from one on the newer.
  flows.account_display_draft = b.signal("account_display_draft", std::optional<AccountDisplayDraft>());
  flows.selected_account = b.signal("selected_account", std::optional<std::string>());
  flows.accounts_added = b.signal("accounts_added", uint32_t{0});
  flows.release_details = b.signal("release_details", std::optional<ReleaseDetails>());
  flows.update_checking = b.signal("update_checking", false);
  flows.update_check_message = b.signal("update_check_message", std::optional<std::string>());
  flows.update_progress = b.signal("update_progress", UpdateProgress{});
  flows.linking = b.signal("linking", false);
  flows.link_status = b.signal("link_status", std::optional<std::string>());
  flows.brokerage_result = b.signal("brokerage_result", std::optional<Outcome<Unit>>());
  flows.linked_accounts = b.signal("linked_accounts", std::vector<LinkedAccount>());
  flows.syncing = b.signal("syncing", false);
  flows.reconnect_notice = b.signal("reconnect_notice", std::optional<std::string>());
  flows.connection_statuses = b.signal("connection_statuses", std::vector<ConnectionStatus>());
  flows.sync_details = b.signal("sync_details", std::optional<SyncDetails>());
  flows.last_synced_raw = b.signal("last_synced_raw", std::optional<std::string>());
  flows.last_synced_text = b.signal("last_synced_text", std::string());
  flows.brokerage_user = b.signal("brokerage_user", std::optional<std::string>());
  flows.link_error = b.signal("link_error", std::optional<std::string>());
  flows.brokerage_attempt = b.signal("brokerage_attempt", std::optional<BrokerageSyncAttempt>());
  flows.transaction_sync_rows = b.signal("transaction_sync_rows", std::vector<TransactionSyncRow>());
  flows.account_list_rows = b.signal("account_list_rows", std::vector<AccountListRow>());
  // The optional is needed because the enum has no value for "not asked": AccountFormRequest{} is
  // 0, which is NewFromAccounts and would count as a request.
  flows.account_form_request = b.signal("account_form_request", std::optional<AccountFormRequest>());
  flows.editing_account = b.signal("editing_account", std::optional<std::string>());
  flows.tracking_dialog_request = b.signal("tracking_dialog_request", std::optional<TrackingDialogRequest>());
  flows.positions_request = b.signal("positions_request", std::optional<std::string>());
  flows.usage_report = b.signal("usage_report", std::shared_ptr<const services::UsageSnapshot>());
  flows.maintenance_outcome = b.signal("maintenance_outcome", std::optional<MaintenanceResult>());
  return flows;
}

// The notes page with its list shown and nothing selected.
NotesState notes_state(Builder& b) {
  NotesState notes;
  notes.reading_view = b.signal("notes_reading_view", false);
  notes.list_visible = b.signal("notes_list_visible", true);
  notes.editor_command = b.signal("notes_editor_command", NotesEditorCommand{});
  // pending_editor_target below holds an id of the same type but is a signal of its own, so
  // setting one does not move the other.
  notes.selected_note = b.signal("selected_note", std::optional<core::UserEventId>());
  notes.pending_editor_target = b.signal("notes_pending_editor_target", std::optional<core::UserEventId>());
  notes.new_note = b.signal("notes_new_note", false);
  notes.new_note_links = b.signal("new_note_links", std::vector<core::NoteLinkTarget>());
  notes.query = b.signal("notes_query", std::string());
  notes.save_outcomes = b.signal("note_save_outcomes", std::vector<NoteSaveOutcome>());
  notes.deleted_here = b.signal("notes_deleted_here", std::vector<core::UserEventId>());
  return notes;
}
// The handles other threads may share, as main hands them over.
void share_handles(Builder& b, SharedHandles& shared, StartupData& start,
                   const core::config::LayeredConfig& layers, std::shared_ptr<const data::Clock> clock) {
  // runtime, callbacks and tag_writes are noted by name alone: nothing is assigned for them in
  // this function, so a name in the list is no sign that its handle is ready for use.
  b.handle("runtime");
  b.handle("prefix_cache");
  // The clock is given away here, its last use in building the state; code added after this line
  // may find the pointer empty.
  shared.prefix_cache =
      std::make_shared<SharedPrefixCache>(prefix_cache_from_config(layers, std::move(clock)));
  b.handle("background");
  shared.background = std::move(start.background);
  b.handle("brokerage_linking_configured");
  shared.brokerage_linking_configured = start.brokerage_linking_configured;
  b.handle("callbacks");
  b.handle("tag_writes");
}

AppState build(std::optional<StartupData> startup, std::shared_ptr<const data::Clock> clock) {
  // Whether start-up data came decides the content of start, the two texts below and whether the
  // benchmark is read. The members and their order are the same either way, which keeps the two
  // lists of names equal.
  const bool full = startup.has_value();
  StartupData start = full ? std::move(*startup) : StartupData{};
  // One reading of the files serves every setting below, so they agree with each other.
  core::config::LayeredConfig layers = config::load_or_empty();
  if (!full) {
    // Both texts are in the configured base currency and must be set before portfolio_state moves
    // them into their signals; set later they would not reach those signals.
    start.total_value_text = empty_total_text(config::base_currency(layers));
    start.change_text = empty_change_text(config::base_currency(layers));
  }

  AppState s;
  // The shared handles come first because the Builder writes into their member_names. They live on
  // the heap behind a shared pointer, so that reference stays good wherever s itself ends up.
  s.shared = std::make_shared<SharedHandles>();
  Builder b(s.shared->member_names);
  // Each group function appends its names to one list, so moving a call here, or a signal within a
  // group, moves names in that list.
  s.nav = navigation_state(b);
  s.portfolio = portfolio_state(b, start, layers, full);
  s.layout = layout_state(b);
  s.prefs = preference_state(b, layers);
  s.keys = keymap_state(b);
  s.status = status_state(b);
  s.chart = chart_state(b, layers);
  s.holdings = holdings_state(b, layers);
  s.overlays = overlay_state(b);
  s.subject = subject_state(b);
  s.agent = agent_state(b);
  s.history = history_state(b);
  s.loaded = loaded_state(b);
  s.flows = flow_state(b);
  s.notes = notes_state(b);
  // One name stands for the whole group: make_signal_group creates its three signals without the
  // Builder, so they do not appear singly in the list.
  b.handle("signal_group");
  s.group = make_signal_group();
  share_handles(b, *s.shared, start, layers, std::move(clock));
  s.update_install_request = b.trigger("update_install_request");
  s.update_check_request = b.trigger("update_check_request");
  return s;
}
}  // namespace

AppState::AppState() noexcept = default;
// A copy uses the same SharedHandles as the original, since the shared pointer is copied and not
// what it points to: a handle replaced through one copy is seen through the other. As the defaults
// are written out here, their bodies are generated in this source file.
AppState::AppState(const AppState&) = default;
AppState::AppState(AppState&&) noexcept = default;
AppState::~AppState() = default;

// Needs no Builder, so it can be called outside build as well. Each call makes three new signals,
// so two groups made by two calls share neither texts nor count nor limit.
SignalGroup make_signal_group() {
  SignalGroup g;
  g.lowered_texts = reactive::create_signal(std::unordered_set<std::string>());
  g.count = reactive::create_signal(uint64_t{0});
  g.limit = reactive::create_signal(uint64_t{2});
  return g;
}

// Reads the tab's name without regard to ASCII case or outer spaces: " Events " is trimmed and
// lowered to "events" and gives Events. No text, "indicators" itself and an unknown name all end
// at Indicators, so a new tab needs its own comparison here or its saved name would open
// Indicators.
InspectorTab inspector_tab_from_config(const core::config::LayeredConfig& layers) {
  auto read = core::config::get_string(layers, "charts.inspector.last_tab");
  const std::string* text = read.get();
  if (!text) return InspectorTab::Indicators;
  std::string lower = core::unicode::ascii_lower(core::unicode::trim(*text));
  if (lower == "events") return InspectorTab::Events;
  if (lower == "objects") return InspectorTab::Objects;
  return InspectorTab::Indicators;
}

// The argument becomes a filled optional, so even a default StartupData counts as a full run: its
// texts are used as they are and the configured benchmark is read.
AppState AppState::create(StartupData startup, std::shared_ptr<const data::Clock> clock) {
  return build(std::move(startup), std::move(clock));
}

// The configuration is still read on this path, so the base currency, the inspector tab and the
// holdings filters follow the settings here too; the benchmark does not.
AppState AppState::create_empty(std::shared_ptr<const data::Clock> clock) {
  return build(std::nullopt, std::move(clock));
}

}  // namespace vek::app::state
