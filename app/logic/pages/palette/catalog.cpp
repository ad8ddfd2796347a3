/*
 * Builds the palette's list of entries from fixed tables and the user's own data, and supplies the
 * step-by-step flows behind commands that need answers first. build_entries runs a series of
 * helpers that append to one vector through add. An entry holds either a command that is ready to
 * run or a placeholder with a FlowSpec from flow_for. A flow pairs each step with a prefill
 * function and ends in a resolver, which turns the collected StepValues into a command or nullopt.
 * Steps and resolvers meet only through those values, so their order, count and types must agree.
 */
#include "app/logic/pages/palette/catalog.h"

#include <ctime>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/keymap/action_titles.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/currency.h"
#include "core/money_fmt.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "data/net/environment.h"
#include "log/log.h"

namespace vek::app::palette {

namespace {
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;
using Icon = PaletteIcon;
using Group = PaletteGroup;
using state::View;
namespace k = command;

constexpr std::string_view kCatalogLogTarget = "vek::views::palette::catalog";
constexpr size_t kReserved = 80;
// Ahead of entries the same words name as well.
constexpr int64_t kAheadBias = 60;

// Appends one entry. The flow defaults to none, which suits a command that can run at once.
// Callers take keywords from string literals, so the view stays valid for as long as the program
// runs; pass nothing shorter-lived here.
void add(std::vector<PaletteEntry>& out, PaletteCommand command, std::string id, std::string title,
         std::optional<KeymapAction> shortcut, std::string_view keywords, Icon icon, Group group,
         std::optional<FlowSpec> flow = std::nullopt) {
  // The braces fill PaletteEntry by position, so a reordered or inserted field there must be
  // matched here. A rank bias is not a parameter: callers set it on out.back() straight after the
  // call.
  out.push_back(PaletteEntry{std::move(command), std::move(id), std::move(title), std::nullopt,
                             std::move(flow), std::move(shortcut), keywords, 0, icon, group});
}

KeymapAction plain(Kind kind) { return KeymapAction::plain(kind); }

// One page of the app. The key ends the entry's id, while the title is both what is displayed and
// the text of the shortcut's action.
struct PageRow {
  std::string_view key;
  std::string_view title;
  View view;
  std::string_view keywords;
};

// Key and title may differ: the row for View::Chart gives the id "view.chart" but the title and
// shortcut text "Charts". Changing a title therefore also changes which OpenView binding the entry
// is matched with.
constexpr PageRow kPages[] = {
    {"overview", "Overview", View::Overview, "go to open view navigate dashboard summary total"},
    {"holdings", "Holdings", View::Holdings, "go to open view navigate positions lots"},
    {"allocation", "Allocation", View::Allocation, "go to open view navigate diversification treemap drift"},
    {"performance", "Performance", View::Performance, "go to open view navigate returns twr xirr benchmark"},
    {"chart", "Charts", View::Chart, "go to open view navigate candles panes drawings"},
    {"transactions", "Transactions", View::Transactions, "go to open view navigate ledger history"},
    {"accounts", "Accounts", View::Accounts, "go to open view navigate linked brokerage connections"},
    {"notes", "Notes", View::Notes, "go to open view navigate calendar log"},
    {"tags", "Tags", View::Tags, "go to open view navigate gallery browse all"},
    {"settings", "Settings", View::Settings, "go to open view navigate preferences configuration keychain"},
};

void pages(std::vector<PaletteEntry>& out) {
  for (const PageRow& p : kPages)
    add(out, k::OpenView{p.view}, "view." + std::string(p.key), std::string(p.title),
        KeymapAction::with_text(Kind::OpenView, std::string(p.title)), p.keywords, Icon::Grid, Group::GoTo);
}

// Adds the general commands. A shortcut of nullopt marks an entry that names no keymap action, so
// it can be run from the palette but has no key to show.
void commands(std::vector<PaletteEntry>& out, bool import_review) {
  add(out, k::SyncNow{}, "action.sync_now", "Refresh Prices", plain(Kind::SyncNow),
      "sync now refresh quotes prices update fetch", Icon::Chevron, Group::Data);
  add(out, k::ImportStatement{}, "action.import_csv", "Import statement (CSV or OFX)", plain(Kind::ImportCsv),
      // Not "export": an import is what the person asks for when they type it.
      "csv ofx qfx import brokerage upload file statement commit", Icon::Chevron, Group::Data);
  // Offered only while the caller says a review is available. The bias goes through out.back(), so
  // no other add may come between the entry and that assignment.
  if (import_review) {
    add(out, k::OpenImportReview{}, "action.open_import_review", "Open import review", std::nullopt,
        "import review staged report last commit", Icon::Chevron, Group::Data);
    // A staged import is what "commit" and "import review" are about, before a new file.
    out.back().rank_bias = kAheadBias;
  }
  add(out, k::AddAccount{}, "action.add_account", "Add account manually", plain(Kind::AddAccount),
      "manual account create new snapshot ledger 401k hsa", Icon::Chevron, Group::Data);
  add(out, k::TogglePrivacy{}, "action.toggle_privacy", "Toggle Privacy", plain(Kind::ToggleAmountVisibility),
      "hide amounts mask blur values", Icon::Chevron, Group::App);
  add(out, k::ChartToggleIndicatorPanel{}, "action.chart_toggle_indicator_panel", "Toggle Indicator Panel",
      plain(Kind::ChartToggleIndicatorPanel), "chart indicator overlay panel", Icon::Chevron, Group::Chart);
  add(out, k::ChartCycleNormalize{}, "action.chart_cycle_normalize", "Cycle Normalize Mode",
      plain(Kind::ChartCycleNormalize), "chart normalize percent absolute log scale", Icon::Chevron,
      Group::Chart);
  // Two direction types meet here: the command takes the palette's Next or Previous, the shortcut
  // the keymap's Forward or Backward. Next has to stay paired with Forward, and Previous with
  // Backward, or the key displayed would turn the tabs the other way from the entry.
  add(out, k::ChartCycleTab{CycleDirection::Next}, "action.chart_cycle_tab_forward", "Chart: Next Tab",
      KeymapAction::cycle(Kind::ChartCycleTab, core::keymap::CycleDirection::Forward),
      "chart workspace tab next forward", Icon::Chevron, Group::Chart);
  add(out, k::ChartCycleTab{CycleDirection::Previous}, "action.chart_cycle_tab_backward",
      "Chart: Previous Tab", KeymapAction::cycle(Kind::ChartCycleTab, core::keymap::CycleDirection::Backward),
      "chart workspace tab previous backward", Icon::Chevron, Group::Chart);
  add(out, k::NewWorkspace{}, "action.new_workspace", "New Chart Workspace", plain(Kind::NewWorkspace),
      "workspace create blank new chart", Icon::Chevron, Group::Workspaces);
  add(out, k::OpenWorkspace{}, "action.open_workspace", "Open Workspace", plain(Kind::OpenWorkspace),
      "workspace import load file", Icon::Chevron, Group::Workspaces);
  // The id and the keymap action say save while the title says export; the keywords hold both
  // words, so either one finds the entry.
  add(out, k::SaveWorkspace{}, "action.save_workspace", "Export Workspace", plain(Kind::SaveWorkspace),
      "workspace export save file chart", Icon::Chevron, Group::Workspaces);
  add(out, k::CustomizeOverview{}, "action.customize_overview", "Customize Overview",
      plain(Kind::CustomizeOverview), "overview customize edit layout widgets grid rearrange", Icon::Chevron,
      Group::Preferences);
  add(out, k::OverviewAddWidget{}, "action.overview_add_widget", "Overview: Add Widget", std::nullopt,
      "overview widget add gallery dashboard", Icon::Chevron, Group::Preferences);
  add(out, k::OverviewChooseMetrics{}, "action.overview_choose_metrics", "Overview: Choose Metrics",
      std::nullopt, "overview metrics chips choose picker hero", Icon::Chevron, Group::Preferences);
  add(out, k::OverviewResetLayout{}, "action.overview_reset_layout", "Overview: Reset Layout", std::nullopt,
      "overview reset layout preset default", Icon::Chevron, Group::Preferences);
  add(out, k::ReplayOnboarding{}, "action.replay_onboarding", "Replay onboarding",
      plain(Kind::ReplayOnboarding), "onboarding tour tutorial restart help guide guides", Icon::Chevron,
      Group::App);
  add(out, k::OpenTagPicker{}, "action.open_tag_picker", "Tag Selected Security", plain(Kind::OpenTagPicker),
      "tag add security holding", Icon::Chevron, Group::Tags);
  // Uses the same OpenSettingsCategory action as the rows of kSettingsSections but runs its own
  // command. A "Tags" row added there would give a second entry with the same shortcut.
  add(out, k::OpenTagSettings{}, "action.open_tag_settings", "Tags: Settings",
      KeymapAction::with_text(Kind::OpenSettingsCategory, "Tags"), "tags settings manage colors",
      Icon::Chevron, Group::Tags);
  add(out, k::OpenThemePicker{}, "action.open_theme_picker", "Theme", plain(Kind::OpenThemePicker),
      "theme color appearance dark light", Icon::Chevron, Group::App);
  add(out, k::RefreshFxRates{}, "action.refresh_fx_rates", "Refresh FX Rates", std::nullopt,
      "fx currency exchange rate refresh convert", Icon::Chevron, Group::App);
}

// The settings sections the palette opens, by the label the settings page knows them by,
// with the words a person looks for them with. Tags has its own entry ("Tags: Settings").
struct SettingsRow {
  // Used three ways: in the title, as the argument of the command and as the text of the
  // shortcut's action. It has to match the settings page's label exactly, capitals and spaces
  // included.
  std::string_view section;
  // Only ends the entry's id, so it can avoid spaces: "AI Agents" becomes
  // "action.open_settings.ai_agents".
  std::string_view id;
  std::string_view keywords;
};
constexpr SettingsRow kSettingsSections[] = {
    {"Appearance", "appearance", "settings preferences appearance font size motion animation transitions"},
    {"Notifications", "notifications", "settings preferences notifications toasts alerts"},
    {"Notes", "notes", "settings preferences notes vault folder markdown attachments"},
    {"Accounts", "accounts", "settings preferences accounts brokerage currency exchange rates"},
    {"Keyboard", "keyboard",
     "settings preferences keyboard shortcut shortcuts hotkey hotkeys keys keymap bindings rebind record "
     "vim help"},
    {"Charts", "charts", "settings preferences charts default range benchmark workspaces"},
    {"Holdings", "holdings", "settings preferences holdings columns sort lot method"},
    {"Allocation", "allocation", "settings preferences allocation scheme drift threshold"},
    {"Performance", "performance", "settings preferences performance risk free rate sharpe sortino"},
    {"Privacy", "privacy", "settings preferences privacy encryption reset data"},
    {"Usage", "usage", "settings preferences usage storage disk database size compact backups"},
    {"Search", "search", "settings preferences search index cache"},
    {"Network", "network", "settings preferences network proxy timeout interval"},
    {"Sync", "sync", "settings preferences sync refresh prices last"},
    {"AI Agents", "ai_agents", "settings preferences ai agent agents mcp claude skills"},
    {"About", "about", "settings preferences about vek version update"},
};

void settings_sections(std::vector<PaletteEntry>& out) {
  for (const SettingsRow& r : kSettingsSections)
    add(out, k::OpenSettingsSection{std::string(r.section)}, "action.open_settings." + std::string(r.id),
        "Settings: " + std::string(r.section),
        KeymapAction::with_text(Kind::OpenSettingsCategory, std::string(r.section)), r.keywords, Icon::Gear,
        Group::Preferences);
}

// One entry for each currency the core lists, with the currency code as the end of the id. A
// currency added to the core appears here without a change to this function.
void currencies(std::vector<PaletteEntry>& out) {
  for (core::Currency c : core::all_currencies())
    add(out, k::SetBaseCurrency{c}, "action.set_base_currency." + std::string(core::code(c)),
        "Base Currency: " + core::money_fmt::currency_choice_label(c), std::nullopt,
        "base currency fx convert totals", Icon::Chevron, Group::App);
}

// Adds the chart commands that run at once. Adding and removing indicators or drawings takes
// further answers and is handled by the flows below.
void chart_commands(std::vector<PaletteEntry>& out) {
  add(out, k::ChartToggleFocusMode{}, "action.chart_toggle_focus_mode", "Chart: Toggle Focus Mode",
      plain(Kind::ChartToggleFocusMode), "chart focus mode fullscreen distraction", Icon::Chevron,
      Group::Chart);
  add(out, k::ChartPinNoteOnDate{}, "action.chart_pin_note_on_date", "Chart: Pin Note on Date",
      plain(Kind::ChartPinNoteOnDate), "note pin date create add", Icon::Chevron, Group::Notes);

  // These ids serve twice, as input to the keymap's parser and as the end of the entry's id. The
  // order here is the order in which the entries are appended.
  for (std::string_view id :
       {"line", "candles", "hollow_candles", "area", "baseline", "log_line", "ohlc", "bar"}) {
    // An id the parser does not know falls back to ChartType{}. The entry would then keep its own
    // id but carry the title, command and shortcut of that default type, so each id listed above
    // must be one the parser accepts.
    const core::ChartType type = core::keymap::parse_chart_type_id(id).value_or(core::ChartType{});
    add(out, k::ChartSetType{type}, "action.chart_set_type." + std::string(id),
        "Chart Type: " + std::string(chart_type_label(type)), KeymapAction::chart_type(type),
        "chart type style", Icon::Chevron, Group::Chart);
  }

  // Ties a marker kind to its own toggle action in the keymap. Kind and shortcut must name the
  // same marker, since the command uses the first and the key shown comes from the second.
  struct Marker {
    MarkerKind kind;
    std::string_view id;
    std::string_view title;
    Kind shortcut;
  };
  // The same six kinds can be reached through the "Chart: Events" flow, where marker_kind maps
  // categories 0 to 5 to them. A new kind needs a row here and a case there to be offered in both
  // places.
  static constexpr Marker kMarkers[] = {
      {MarkerKind::Trades, "trade_markers", "Trade Markers", Kind::ChartToggleTradeMarkers},
      {MarkerKind::Dividends, "dividend_markers", "Dividend Markers", Kind::ChartToggleDividendMarkers},
      {MarkerKind::Earnings, "earnings_badges", "Earnings Badges", Kind::ChartToggleEarningsBadges},
      {MarkerKind::Splits, "split_badges", "Split Badges", Kind::ChartToggleSplitBadges},
      {MarkerKind::MyNotes, "my_notes", "My Notes", Kind::ChartToggleMyNotes},
      {MarkerKind::Filings, "filing_badges", "Filing Badges", Kind::ChartToggleFilingBadges},
  };
  // The id is joined from two parts: "trade_markers" gives "action.chart_toggle_trade_markers",
  // titled "Chart: Toggle Trade Markers".
  for (const Marker& m : kMarkers)
    add(out, k::ChartToggleMarker{m.kind}, "action.chart_toggle_" + std::string(m.id),
        "Chart: Toggle " + std::string(m.title), plain(m.shortcut), "chart toggle marker badge visibility",
        Icon::Chevron, Group::Chart);

  // An inspector tab with the keymap action that opens it; as with the markers, tab and shortcut
  // must name the same one.
  struct Tab {
    state::InspectorTab tab;
    std::string_view id;
    std::string_view title;
    Kind shortcut;
  };
  static constexpr Tab kTabs[] = {
      {state::InspectorTab::Indicators, "indicators", "Indicators", Kind::ChartOpenIndicators},
      {state::InspectorTab::Events, "events", "Events", Kind::ChartOpenEvents},
      {state::InspectorTab::Objects, "objects", "Objects", Kind::ChartOpenObjects},
  };
  for (const Tab& t : kTabs)
    add(out, k::ChartOpenInspectorTab{t.tab}, "action.chart_open_" + std::string(t.id),
        "Chart: Open " + std::string(t.title), plain(t.shortcut), "chart inspector panel open", Icon::Chevron,
        Group::Chart);
}

void saved_views(std::vector<PaletteEntry>& out, std::span<const CatalogSavedView> views) {
  for (const CatalogSavedView& v : views) {
    // Views saved for another scope are passed over, because the title, keywords and command
    // offered here are about holdings.
    if (v.scope != "holdings") continue;
    // One owned copy of the id feeds the command, the entry's id and the shortcut's text, so the
    // three always agree.
    std::string id(v.id);
    add(out, k::RecallSavedView{id}, "action.recall_saved_view." + id, "Saved View: " + std::string(v.name),
        KeymapAction::with_text(Kind::RecallSavedView, id), "saved view holdings recall filter", Icon::Eye,
        Group::Data);
  }
}

// Command, entry id and shortcut are all keyed by the tag's id and only the title uses its name.
// Renaming a tag changes what is displayed but not which entry it is.
void tags(std::vector<PaletteEntry>& out, std::span<const core::Tag> tags) {
  for (const core::Tag& t : tags)
    add(out, k::OpenTag{t.id}, "action.open_tag." + t.id.str(), "#" + t.name,
        KeymapAction::with_text(Kind::OpenTag, t.id.str()), "tag open filter", Icon::Tag, Group::Tags);
}

// The date is part of the title, so notes that share a title can still be told apart when their
// dates differ. The entry's id comes from the note's id and is unaffected by either.
void notes(std::vector<PaletteEntry>& out, std::span<const core::UserEvent> notes) {
  for (const core::UserEvent& n : notes)
    add(out, k::OpenNote{n.id}, "action.open_note." + n.id.str(),
        n.title + " \u2014 " + catalog::note_date_text(n.event_date),
        KeymapAction::with_text(Kind::OpenNote, n.id.str()), "note open reveal", Icon::Document,
        Group::Notes);
}

// Picks the user's stored preferences for one catalog surface. The flag separates a surface with
// no stored preferences (known, empty list) from a key that has no list here (not known, also
// empty).
std::span<const data::config::MetricPref> current_list(const CatalogInput& in, std::string_view surface,
                                                       bool& known) {
  known = true;
  if (surface == "overview.metrics") return in.overview_metrics;
  if (surface == "performance.metrics") return in.performance_metrics;
  if (surface == "security.modules") return in.security_modules;
  if (surface == "tag_detail.modules") return in.tag_detail_modules;
  // Undoes the optimistic value set at the top. A surface added to the catalog needs its own line
  // above, or its items will be titled "Show" whatever their real state is.
  known = false;
  return {};
}

// Tells whether an item is now visible. The first entry with the id decides, so a later duplicate
// has no effect.
bool shown(std::span<const data::config::MetricPref> list, std::string_view item) {
  for (const data::config::MetricPref& p : list)
    if (p.id == item) return p.visible;
  // An item missing from the list counts as hidden, so preferences offers to show it.
  return false;
}

// Adds a toggle for each item of each catalog surface and one reset per surface. The titles are
// worked out from the preferences in the input, so the list must be built again after a change for
// "Show" and "Hide" to be right.
void preferences(std::vector<PaletteEntry>& out, const CatalogInput& in) {
  // The app:: prefix is needed: inside this namespace a plain catalog:: finds palette::catalog,
  // which has no build_catalog.
  for (const app::catalog::CatalogSurface& surface : app::catalog::build_catalog()) {
    bool known = true;
    const auto list = current_list(in, surface.key, known);
    // An unknown surface is only logged. Its entries are still added below, with each toggle
    // titled "Show" because the list is empty.
    if (!known) log::debug(kCatalogLogTarget, "palette catalog: unknown surface", {{"surface", surface.key}});
    // The entry's id joins the parts with dots and the shortcut's text joins them with a colon.
    // Item "x" of "overview.metrics" gives the id "pref.overview.metrics.x.toggle" and the text
    // "overview.metrics:x". The colon keeps the two parts separable even though the surface key
    // itself contains a dot.
    for (const app::catalog::CatalogOption& item : surface.items)
      add(out, k::ToggleUiPref{surface.key, item.id}, "pref." + surface.key + "." + item.id + ".toggle",
          std::string(shown(list, item.id) ? "Hide" : "Show") + " metric: " + item.label + " (" +
              surface.title + ")",
          KeymapAction::with_text(Kind::ToggleUiPref, surface.key + ":" + item.id),
          "show hide metric preference customize", Icon::Gear, Group::Preferences);
    add(out, k::ResetUiPrefs{surface.key}, "pref." + surface.key + ".reset", "Reset " + surface.title,
        KeymapAction::with_text(Kind::ResetUiPrefs, surface.key), "reset defaults preference", Icon::Gear,
        Group::Preferences);
  }
}

void navigation(std::vector<PaletteEntry>& out) {
  add(out, k::NavigateBack{}, "action.nav.back", "Go Back", plain(Kind::NavigateBack),
      "previous history return", Icon::Chevron, Group::GoTo);
  add(out, k::NavigateForward{}, "action.nav.forward", "Go Forward", plain(Kind::NavigateForward),
      "next history forward", Icon::Chevron, Group::GoTo);
  add(out, k::SwitchWorkspace{}, "action.workspace.switch", "Switch Workspace", std::nullopt,
      "switch change workspace layout", Icon::Layers, Group::Workspaces);
}

// --- flows ------------------------------------------------------------------------------

template <class T>
const T* value_as(std::span<const StepValue> values, size_t i) {
  // Returns null both when there is no value at that index and when the value is of another type.
  // Resolvers can therefore fetch all their answers first and test size and pointers afterwards.
  return i < values.size() ? std::get_if<T>(&values[i].v) : nullptr;
}

using V = StepValue;
using Out = std::optional<PaletteCommand>;

// The second answer may be an existing tag or a new one. The leading flag tells the command how to
// read the text after it: false means a tag id, true means the name of a tag still to be created.
Out resolve_add_security(std::span<const V> v) {
  const auto* sec = value_as<V::Security>(v, 0);
  // The exact size check, repeated in each resolver, turns away unfinished flows as well as ones
  // with extra answers. Nullopt means that the answers do not make a command.
  if (v.size() != 2 || !sec) return std::nullopt;
  if (const auto* tag = value_as<V::Tag>(v, 1))
    return k::AddSecurityToTag{false, tag->id.str(), catalog::security_text(*sec), sec->symbol};
  if (const auto* fresh = value_as<V::NewTag>(v, 1))
    return k::AddSecurityToTag{true, fresh->name, catalog::security_text(*sec), sec->symbol};
  return std::nullopt;
}

// Unlike adding, this accepts only an existing tag, which fits tag_step_for_remove, where new tags
// are not allowed.
Out resolve_remove_security(std::span<const V> v) {
  const auto* sec = value_as<V::Security>(v, 0);
  const auto* tag = value_as<V::Tag>(v, 1);
  if (v.size() != 2 || !sec || !tag) return std::nullopt;
  return k::RemoveSecurityFromTag{catalog::security_text(*sec), sec->symbol, tag->id};
}

Out resolve_create_tag(std::span<const V> v) {
  const auto* text = value_as<V::Text>(v, 0);
  if (v.size() != 1 || !text) return std::nullopt;
  return k::CreateTag{text->text};
}

// Expects the tag first and the new name second, the order in which flow_for lists the steps.
// Swapped steps would make both lookups return null and the flow would never resolve.
Out resolve_rename_tag(std::span<const V> v) {
  const auto* tag = value_as<V::Tag>(v, 0);
  const auto* text = value_as<V::Text>(v, 1);
  if (v.size() != 2 || !tag || !text) return std::nullopt;
  return k::RenameTag{tag->id, text->text};
}

Out resolve_set_tag_color(std::span<const V> v) {
  const auto* tag = value_as<V::Tag>(v, 0);
  const auto* color = value_as<V::Color>(v, 1);
  if (v.size() != 2 || !tag || !color) return std::nullopt;
  return k::SetTagColor{tag->id, color->color};
}

// The name travels with the id, so the command can still say which tag was meant without looking
// it up.
Out resolve_delete_tag(std::span<const V> v) {
  const auto* tag = value_as<V::Tag>(v, 0);
  if (v.size() != 1 || !tag) return std::nullopt;
  return k::DeleteTag{tag->id, tag->name};
}

// The first answer is an action number and decides what the second must be: 0 adds an indicator by
// kind, 1 configures and 2 removes one by its index on the pane. Since a value holds one type, at
// most one of kind and pane is non-null, and a mismatch such as action 0 with a pane index gives
// nullopt.
Out resolve_indicators(std::span<const V> v) {
  const auto* action = value_as<V::IndicatorAction>(v, 0);
  if (v.size() != 2 || !action) return std::nullopt;
  const auto* kind = value_as<V::Indicator>(v, 1);
  const auto* pane = value_as<V::PaneIndicator>(v, 1);
  if (action->action == 0 && kind) return k::ChartAddIndicator{kind->kind};
  if (action->action == 1 && pane) return k::ConfigurePaneIndicator{pane->index};
  if (action->action == 2 && pane) return k::ChartRemoveIndicator{pane->index};
  return std::nullopt;
}

// The numbers must agree with the categories that the event step hands out. A number outside 0 to
// 5 gives nullopt, and resolve_events then refuses the answer instead of toggling some other
// marker.
std::optional<MarkerKind> marker_kind(uint8_t category) {
  switch (category) {
    case 0: return MarkerKind::Trades;
    case 1: return MarkerKind::Dividends;
    case 2: return MarkerKind::Earnings;
    case 3: return MarkerKind::Splits;
    case 4: return MarkerKind::MyNotes;
    case 5: return MarkerKind::Filings;
    default: return std::nullopt;
  }
}

Out resolve_events(std::span<const V> v) {
  const auto* category = value_as<V::EventCategory>(v, 0);
  if (v.size() != 1 || !category) return std::nullopt;
  const auto kind = marker_kind(category->category);
  if (!kind) return std::nullopt;
  return k::ChartToggleMarker{*kind};
}

// Works like resolve_indicators with two actions: 0 needs a drawing tool and 1 needs the id of an
// existing drawing. object_target_step makes the matching choice when it picks the second step.
Out resolve_objects(std::span<const V> v) {
  const auto* action = value_as<V::ObjectAction>(v, 0);
  if (v.size() != 2 || !action) return std::nullopt;
  const auto* tool = value_as<V::DrawingTool>(v, 1);
  const auto* drawing = value_as<V::Drawing>(v, 1);
  if (action->action == 0 && tool) return k::ChartDrawTool{tool->tool};
  if (action->action == 1 && drawing) return k::ChartRemoveDrawing{drawing->id};
  return std::nullopt;
}

// Shared by the two flows that take a single security. A resolver is stored as a function taking
// only the values, so the two thin wrappers below fix the flag.
Out resolve_chart_symbol(std::span<const V> v, bool new_tab) {
  const auto* sec = value_as<V::Security>(v, 0);
  if (v.size() != 1 || !sec) return std::nullopt;
  const ChartTarget target{core::PaneSubject::Kind::Ticker, catalog::security_text(*sec)};
  if (new_tab) return k::ChartOpenInNewTab{target};
  return k::ChartAddSymbol{target};
}

Out resolve_add_symbol(std::span<const V> v) { return resolve_chart_symbol(v, false); }
Out resolve_open_in_new_tab(std::span<const V> v) { return resolve_chart_symbol(v, true); }

Out resolve_note_on_date(std::span<const V> v) {
  const auto* date = value_as<V::Date>(v, 0);
  if (v.size() != 1 || !date) return std::nullopt;
  return k::ChartAddNoteOnDate{date->date};
}

Out resolve_link_note(std::span<const V> v) {
  const auto* note = value_as<V::Note>(v, 0);
  const auto* target = value_as<V::LinkTarget>(v, 1);
  if (v.size() != 2 || !note || !target) return std::nullopt;
  return k::LinkNote{note->id, target->target};
}

// Declining is a valid answer, so it resolves to the Cancel command; nullopt is kept for answers
// that are missing or of the wrong type.
Out resolve_delete_note(std::span<const V> v) {
  const auto* note = value_as<V::Note>(v, 0);
  const auto* confirm = value_as<V::Confirm>(v, 1);
  if (v.size() != 2 || !note || !confirm) return std::nullopt;
  if (confirm->yes) return k::DeleteNote{note->id};
  return k::Cancel{};
}

// Wraps a step whose form depends on earlier answers or on the context. The builder receives both,
// so it cannot be settled when the FlowSpec is made.
StepKind computed(StepBuilder build) { return StepKind{StepKind::Computed{std::move(build)}}; }
// Lists all tags, with no security to filter by and no way to make a new one. Renaming, recoloring
// and deleting need a tag that already exists.
StepKind whole_tag_list() { return StepKind{StepKind::PickTag{StepKind::PickTag::Mode::All, {}, false}}; }
// Creating and renaming share this step and its check; validate_tag_name tells the two apart by
// whether a tag was chosen earlier.
StepKind tag_name_text() { return StepKind{StepKind::EnterText{&catalog::validate_tag_name}}; }

struct FlowRow {
  std::string_view id;
  std::string_view title;
  // Also decides how the entry is built: flows attaches a FlowSpec only when this is not empty.
  std::string_view label;  // a flow's; empty for a direct command
  Icon icon;
  Group group;
  std::string_view keywords;
};

// A row with a label needs a branch in flow_for with exactly the same id; without one the entry
// has no flow and keeps its NotAvailable command. A row with an empty label needs a command set by
// id in flows instead.
constexpr FlowRow kFlowRows[] = {
    {"action.tag.add_security", "Add Security to Tag\u2026", "Add Security to Tag", Icon::Chevron,
     Group::Tags, "tag add security holding member"},
    {"action.tag.remove_security", "Remove Security from Tag\u2026", "Remove Security from Tag",
     Icon::Chevron, Group::Tags, "tag remove untag security member"},
    {"action.tag.create", "Create Tag\u2026", "Create Tag", Icon::Chevron, Group::Tags, "tag create new"},
    {"action.tag.rename", "Rename Tag\u2026", "Rename Tag", Icon::Chevron, Group::Tags,
     "tag rename edit name"},
    {"action.tag.set_color", "Set Tag Color\u2026", "Set Tag Color", Icon::Chevron, Group::Tags,
     "tag color swatch recolor"},
    {"action.tag.delete", "Delete Tag\u2026", "Delete Tag", Icon::Trash, Group::Tags,
     "tag delete remove destroy"},
    {"action.chart.indicators", "Chart: Indicators\u2026", "Chart Indicators", Icon::Chevron, Group::Chart,
     "chart indicator add remove configure technical overlay sma ema rsi macd bollinger"},
    {"action.chart.events", "Chart: Events\u2026", "Chart Events", Icon::Chevron, Group::Chart,
     "chart event marker toggle trade dividend earnings split note visibility"},
    {"action.chart.objects", "Chart: Objects\u2026", "Chart Objects", Icon::Chevron, Group::Chart,
     "chart drawing object tool trend line rectangle channel fib remove"},
    {"action.chart.objects.clear", "Chart: Clear Objects on Pane", "", Icon::Chevron, Group::Chart,
     "chart drawing object clear remove all delete pane"},
    {"action.chart.add_symbol", "Add Security to Chart\u2026", "Add to Chart", Icon::Chevron, Group::Chart,
     "chart add symbol security pane ticker"},
    {"action.chart.open_in_new_tab", "Open Security in New Chart Tab\u2026", "Open in New Tab", Icon::Chevron,
     Group::Chart, "chart open new tab workspace symbol ticker"},
    {"action.chart.note.on_date", "Chart: Add Note on Date\u2026", "Add Note on Date", Icon::Chevron,
     Group::Notes, "chart note pin date add create event"},
    {"action.note.quick", "Quick Note\u2026", "", Icon::Chevron, Group::Notes,
     "note quick add create capture"},
    {"action.note.new", "New Note\u2026", "", Icon::Chevron, Group::Notes, "note new create full editor"},
    {"action.note.link", "Link Note to\u2026", "Link Note", Icon::Chevron, Group::Notes,
     "note link attach connect security tag account"},
    {"action.note.delete", "Delete Note\u2026", "Delete Note", Icon::Trash, Group::Notes,
     "note delete remove destroy"},
};

void flows(std::vector<PaletteEntry>& out, const std::shared_ptr<const data::Clock>& clock) {
  for (const FlowRow& row : kFlowRows) {
    std::optional<KeymapAction> shortcut;
    // Among these rows only this one has a keymap action; the others leave the shortcut empty.
    if (row.id == "action.chart.add_symbol") shortcut = plain(Kind::ChartAddSymbol);
    // A placeholder for rows with a flow, whose real command comes from the resolver once the
    // steps are answered. The rows without a label replace it just below.
    PaletteCommand command = k::NotAvailable{row.label};
    if (row.id == "action.chart.objects.clear") command = k::ChartClearDrawings{};
    // A quick note starts with a link to the portfolio, while the "New Note" entry passes no link.
    if (row.id == "action.note.quick") command = k::QuickNote{{core::NoteLink::portfolio()}};
    if (row.id == "action.note.new") command = k::NewNote{};
    add(out, std::move(command), std::string(row.id), std::string(row.title), std::move(shortcut),
        row.keywords, row.icon, row.group,
        row.label.empty() ? std::nullopt : catalog::flow_for(row.id, clock));
  }
}

// The keys a page answers that no entry above runs, offered on that page under the keys'
// own titles.
struct PageKeyRow {
  Kind kind;
  View view;
  // A second page that answers the same key, or nullopt when there is just the one.
  std::optional<View> also;
  std::string_view id;
  std::string_view keywords;
  Group group;
};

// Rows are matched by page, so import commit and cancel, for example, are offered only on the
// import review page. Titles are not stored here because page_keys asks the keymap for them.
constexpr PageKeyRow kPageKeys[] = {
    {Kind::FilterFocus, View::Holdings, std::nullopt, "action.focus_filter",
     "filter search find focus ticker name holdings", Group::Data},
    {Kind::ClearSessionFilter, View::Allocation, View::Holdings, "action.clear_session_filter",
     "filter clear session drill allocation reset", Group::Data},
    {Kind::AllocationBreadcrumbBack, View::Allocation, std::nullopt, "action.allocation_breadcrumb_back",
     "allocation breadcrumb back up level parent", Group::GoTo},
    {Kind::ImportCommit, View::ImportReview, std::nullopt, "action.import_commit",
     "import commit confirm apply review staged", Group::Data},
    {Kind::ImportCancel, View::ImportReview, std::nullopt, "action.import_cancel",
     "import cancel discard review staged", Group::Data},
    {Kind::NotesToggleReadingView, View::Notes, std::nullopt, "action.notes_toggle_reading_view",
     "notes reading view preview edit toggle", Group::Notes},
    {Kind::NotesToggleList, View::Notes, std::nullopt, "action.notes_toggle_list",
     "notes list pane sidebar hide show toggle", Group::Notes},
    {Kind::NotesSaveNow, View::Notes, std::nullopt, "action.notes_save_now", "notes save write now",
     Group::Notes},
    {Kind::NotesFocusProperties, View::Notes, std::nullopt, "action.notes_focus_properties",
     "notes properties front matter fields focus", Group::Notes},
    {Kind::NotesAddLink, View::Notes, std::nullopt, "action.notes_add_link", "notes link add attach insert",
     Group::Notes},
    {Kind::SettingsSave, View::Settings, std::nullopt, "action.settings_save",
     "settings save changes apply keep preferences", Group::App},
    {Kind::ChartDeleteSelectedDrawing, View::Chart, std::nullopt, "action.chart_delete_selected_drawing",
     "chart drawing object delete remove selected", Group::Chart},
    {Kind::ChartCopyDrawings, View::Chart, std::nullopt, "action.chart_copy_drawings",
     "chart drawing object copy clipboard", Group::Chart},
    {Kind::ChartPasteDrawings, View::Chart, std::nullopt, "action.chart_paste_drawings",
     "chart drawing object paste clipboard", Group::Chart},
    {Kind::ChartUndoDrawing, View::Chart, std::nullopt, "action.chart_undo_drawing",
     "chart drawing object undo revert", Group::Chart},
    {Kind::ChartRedoDrawing, View::Chart, std::nullopt, "action.chart_redo_drawing",
     "chart drawing object redo again", Group::Chart},
};

void page_keys(std::vector<PaletteEntry>& out, const CatalogInput& in) {
  // Besides guarding the dereference below, this keeps a missing page from matching: an empty view
  // would compare equal to each row whose second page is empty.
  if (!in.view) return;
  for (const PageKeyRow& row : kPageKeys) {
    // The second test compares two optionals. The view has a value here, so an empty second page
    // never matches. On Holdings, ClearSessionFilter is kept: its first page is Allocation, but
    // its second is Holdings.
    if (*in.view != row.view && in.view != row.also) continue;
    const KeymapAction action = plain(row.kind);
    // The same action is both the command's payload and the shortcut, so the entry does exactly
    // what its key does.
    add(out, k::PageKey{action}, std::string(row.id), action_title(action), action, row.keywords,
        Icon::Chevron, row.group);
  }
}

// The menu bar's items that no entry above runs, under the menu's own names.
void menu_items(std::vector<PaletteEntry>& out, const CatalogInput& in) {
  add(out, k::SaveHoldingsView{}, "action.save_holdings_view", "Holdings: Save View",
      plain(Kind::SaveHoldingsView), "holdings save view filter current store", Icon::Eye, Group::Data);
  add(out, k::CheckForUpdates{}, "action.check_for_updates", "Check for Updates", std::nullopt,
      "update updates upgrade version release new", Icon::Chevron, Group::App);
  add(out, k::OpenSymbolSearch{}, "action.symbol_search", "Symbol Search", plain(Kind::TogglePaletteSymbols),
      "symbol search ticker security find lookup", Icon::Chevron, Group::App);
  add(out, k::ToggleSidebar{}, "action.toggle_sidebar", "Toggle Sidebar", plain(Kind::ToggleSidebar),
      "sidebar hide show panel navigation", Icon::Chevron, Group::App);
  add(out, k::ToggleActivityLog{}, "action.toggle_activity_log", "Toggle Activity Log",
      plain(Kind::ToggleActivityLog), "activity log history events status", Icon::Chevron, Group::App);
  // The view is optional, and an empty one compares unequal, so the export is left out when no
  // page is given.
  if (in.view == View::Transactions)
    add(out, k::ExportTransactionsCsv{}, "action.export_transactions_csv", "Export Transactions to CSV",
        std::nullopt, "export transactions csv download file spreadsheet", Icon::Chevron, Group::Data);
  using state::WindowAction;
  add(out, k::RunWindowAction{WindowAction::Minimize}, "action.window.minimize", "Minimize Window",
      std::nullopt, "window minimize hide dock", Icon::Chevron, Group::App);
  add(out, k::RunWindowAction{WindowAction::Zoom}, "action.window.zoom", "Zoom Window", std::nullopt,
      "window zoom maximize restore size", Icon::Chevron, Group::App);
  // A build without a real web address has no site to open (the menu greys both).
  if (window::shown_web_host(data::net::kWebHost)) {
    add(out, k::OpenAddress{window::documentation_address()}, "action.open_documentation",
        "Vek Documentation", std::nullopt, "help guides docs documentation manual", Icon::Document,
        Group::App);
    // "help" and "guides" are also keywords of "Replay onboarding", and "help" of the website and
    // keyboard settings entries. The bias puts the documentation ahead of them. It must be set
    // before the next add, because out.back() then refers to another entry.
    out.back().rank_bias = kAheadBias;
    add(out, k::OpenAddress{window::website_address()}, "action.open_website", "Vek Website", std::nullopt,
        "help site web homepage", Icon::Chevron, Group::App);
  }
  add(out, k::RunWindowAction{WindowAction::Quit}, "action.quit", "Quit Vek", std::nullopt,
      "quit exit close leave shut down application", Icon::Chevron, Group::App);
}

// Limits the tag list by the security in the first answer. Mode Without or With can only be
// applied when the security has an identifier; otherwise the step falls back to listing all tags.
// Whether a new tag may be made stays as the caller asked in both cases.
StepKind tag_step(std::span<const StepValue> values, StepKind::PickTag::Mode limited, bool allow_new) {
  const auto* sec = value_as<StepValue::Security>(values, 0);
  if (sec && sec->identifier) return StepKind{StepKind::PickTag{limited, *sec->identifier, allow_new}};
  return StepKind{StepKind::PickTag{StepKind::PickTag::Mode::All, {}, allow_new}};
}
}  // namespace

// The group's numeric value is the index, so the headers must stand in the order of PaletteGroup's
// enumerators, one for each. There is no range check: a new group without a header here would read
// past the end or shift the names.
std::string_view group_header(PaletteGroup group) {
  static constexpr std::string_view kHeaders[] = {"Recent",     "Context",    "Favorites",   "Go to",
                                                  "Securities", "Tags",       "Notes",       "Chart",
                                                  "Data",       "Workspaces", "Preferences", "App"};
  return kHeaders[static_cast<size_t>(group)];
}

namespace catalog {

// Each call returns a fresh snapshot of the input; nothing is kept between calls. Entries come out
// in the order of the helper calls, with the parts that depend on import state, saved data or the
// current page decided here once.
std::vector<PaletteEntry> build_entries(const CatalogInput& input) {
  std::vector<PaletteEntry> out;
  // Only a starting capacity. User data can take the list beyond it, and the vector then grows as
  // usual.
  out.reserve(kReserved);
  pages(out);
  commands(out, input.import_review_available);
  settings_sections(out);
  currencies(out);
  chart_commands(out);
  saved_views(out, input.saved_views);
  tags(out, input.tags);
  notes(out, input.notes);
  preferences(out, input);
  navigation(out);
  flows(out, input.clock);
  menu_items(out, input);
  page_keys(out, input);
  return out;
}

// Describes a flow as a list of steps, each with the function that may answer it in advance,
// followed by the resolver. The number and order of steps must match the size check and the
// indexes in that resolver. An unknown id gives nullopt, as does one of the direct commands. The
// clock is used by the date flow alone.
std::optional<FlowSpec> flow_for(std::string_view id, std::shared_ptr<const data::Clock> clock) {
  using K = StepKind;
  if (id == "action.tag.add_security")
    return FlowSpec{
        {{K{K::PickSecurity{true}}, &prefill_security}, {computed(&tag_step_for_add), &prefill_none}},
        &resolve_add_security};
  // Differs from adding in its security step's flag, in the tag step and in the resolver; the
  // first answer can be prefilled from the context in both.
  if (id == "action.tag.remove_security")
    return FlowSpec{
        {{K{K::PickSecurity{false}}, &prefill_security}, {computed(&tag_step_for_remove), &prefill_none}},
        &resolve_remove_security};
  if (id == "action.tag.create") return FlowSpec{{{tag_name_text(), &prefill_none}}, &resolve_create_tag};
  if (id == "action.tag.rename")
    return FlowSpec{{{whole_tag_list(), &prefill_tag}, {tag_name_text(), &prefill_none}},
                    &resolve_rename_tag};
  if (id == "action.tag.set_color")
    return FlowSpec{{{whole_tag_list(), &prefill_tag}, {K{K::PickColor{}}, &prefill_none}},
                    &resolve_set_tag_color};
  if (id == "action.tag.delete") return FlowSpec{{{whole_tag_list(), &prefill_tag}}, &resolve_delete_tag};
  if (id == "action.chart.indicators")
    return FlowSpec{{{K{K::ChooseAction{K::ChooseAction::Set::Indicator}}, &prefill_none},
                     {computed(&indicator_target_step), &prefill_none}},
                    &resolve_indicators};
  if (id == "action.chart.events")
    return FlowSpec{{{K{K::PickEventCategory{}}, &prefill_none}}, &resolve_events};
  if (id == "action.chart.objects")
    return FlowSpec{{{K{K::ChooseAction{K::ChooseAction::Set::Object}}, &prefill_none},
                     {computed(&object_target_step), &prefill_none}},
                    &resolve_objects};
  if (id == "action.chart.add_symbol")
    return FlowSpec{{{K{K::PickSecurity{true}}, &prefill_security_off_pane}}, &resolve_add_symbol};
  if (id == "action.chart.open_in_new_tab")
    return FlowSpec{{{K{K::PickSecurity{true}}, &prefill_security_off_pane}}, &resolve_open_in_new_tab};
  if (id == "action.chart.note.on_date") {
    // A null clock is replaced by the system clock, since the builder below dereferences it. The
    // lambda captures the shared pointer by value, so the clock lives as long as the flow, which
    // may be long after this call returns.
    if (!clock) clock = data::SystemClock::shared();
    return FlowSpec{{{computed([clock](std::span<const StepValue> values, const PaletteContext& context) {
                        return date_step(values, context, *clock);
                      }),
                      &prefill_none}},
                    &resolve_note_on_date};
  }
  if (id == "action.note.link")
    return FlowSpec{{{K{K::PickNote{}}, &prefill_note}, {K{K::PickLinkTarget{}}, &prefill_none}},
                    &resolve_link_note};
  if (id == "action.note.delete")
    return FlowSpec{{{K{K::PickNote{}}, &prefill_note}, {K{K::ConfirmDelete{}}, &prefill_none}},
                    &resolve_delete_note};
  return std::nullopt;
}

// Answers a step from what the context is about. Nullopt means the context has no subject or one
// of another type, and the step then has no answer in advance.
std::optional<StepValue> prefill_security(const PaletteContext& context) {
  if (!context.subject) return std::nullopt;
  const auto* sec = std::get_if<PaletteSubject::Security>(&context.subject->v);
  if (!sec) return std::nullopt;
  return StepValue{StepValue::Security{sec->security_id, sec->symbol}};
}

// On the chart page no answer is given in advance, so the security has to be picked there. On
// other pages it works as prefill_security does.
std::optional<StepValue> prefill_security_off_pane(const PaletteContext& context) {
  if (context.view == state::View::Chart) return std::nullopt;
  return prefill_security(context);
}

std::optional<StepValue> prefill_tag(const PaletteContext& context) {
  if (!context.subject) return std::nullopt;
  const auto* tag = std::get_if<PaletteSubject::Tag>(&context.subject->v);
  if (!tag) return std::nullopt;
  return StepValue{StepValue::Tag{tag->id, tag->name}};
}

std::optional<StepValue> prefill_note(const PaletteContext& context) {
  if (!context.subject) return std::nullopt;
  const auto* note = std::get_if<PaletteSubject::Note>(&context.subject->v);
  if (!note) return std::nullopt;
  return StepValue{StepValue::Note{note->id}};
}

// Fills the prefill slot of steps that have no sensible default, so each step in flow_for names a
// function.
std::optional<StepValue> prefill_none(const PaletteContext&) { return std::nullopt; }

// Leaves out the tags the security already has and allows a new one, which resolve_add_security
// handles as NewTag.
StepKind tag_step_for_add(std::span<const StepValue> values, const PaletteContext&) {
  return tag_step(values, StepKind::PickTag::Mode::Without, true);
}

// Shows just the tags the security has, if it can be identified. A new tag is not allowed, because
// resolve_remove_security accepts only an existing one.
StepKind tag_step_for_remove(std::span<const StepValue> values, const PaletteContext&) {
  return tag_step(values, StepKind::PickTag::Mode::With, false);
}

// Action 0 adds, so it picks from the kinds of indicator. Configuring and removing both pick one
// already on the pane, as does a missing answer. The numbers have to stay in line with
// resolve_indicators.
StepKind indicator_target_step(std::span<const StepValue> values, const PaletteContext&) {
  const auto* action = value_as<StepValue::IndicatorAction>(values, 0);
  if (action && action->action == 0) return StepKind{StepKind::PickIndicator{}};
  return StepKind{StepKind::PickPaneIndicator{}};
}

// Action 0 chooses a tool to draw with; otherwise an existing drawing is chosen. resolve_objects
// relies on the same numbering.
StepKind object_target_step(std::span<const StepValue> values, const PaletteContext&) {
  const auto* action = value_as<StepValue::ObjectAction>(values, 0);
  if (action && action->action == 0) return StepKind{StepKind::PickDrawingTool{}};
  return StepKind{StepKind::PickDrawing{}};
}

// Starts from the date under the crosshair, or from today's local date when there is none. The
// clock is a parameter, so the caller decides what counts as today. It is read even if the
// crosshair has a date, because the argument of value_or is evaluated first.
StepKind date_step(std::span<const StepValue>, const PaletteContext& context, const data::Clock& clock) {
  return StepKind{
      StepKind::PickDate{context.crosshair_date.value_or(data::local_calendar_date(clock.wall()))}};
}

std::optional<std::string> validate_tag_name(std::string_view text, const TextCheck& check) {
  // Stays empty when a tag is being created, as no tag was chosen earlier. In the rename flow it
  // holds the id from the first step, so the check knows whose name is changing.
  std::optional<core::TagId> renamed;
  for (const StepValue& v : check.choices)
    if (const auto* tag = std::get_if<StepValue::Tag>(&v.v)) renamed = tag->id;
  // The function tags above does not hide the namespace here: before "::" the lookup ignores
  // functions.
  return tags::tag_name_refusal(text, check.tags, renamed);
}

// The text that identifies a security in commands: its identifier if it has one, otherwise the
// symbol in upper case. Without an identifier, "abc" and "ABC" both give "ABC", so the case typed
// makes no difference. Add, remove and chart commands all go through here and so name the same
// security alike.
std::string security_text(const StepValue::Security& security) {
  return security.identifier ? *security.identifier : core::unicode::ascii_upper(security.symbol);
}

std::string note_date_text(core::Date date) { return components::calendar_date_text(date); }

}  // namespace catalog
}  // namespace vek::app::palette
