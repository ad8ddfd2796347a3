/*
 * Turns configuration tables and stored text into the starting values of the window's signals.
 * apply_preference_records takes the layered configuration; restore_settings_preferences reads the
 * settings rows in one batch and hands the texts to parsers that return none for a bad record,
 * which in general leaves a signal as it was. The batch is positional: kRestoredKeys holds this
 * code's keys first and the window's own flags after them, and the results are split at that
 * index. The write-back effects are installed last, once the signals hold their restored values.
 */
#include "app/logic/startup/preference_restore.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/startup_choice.h"
#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/startup/startup_settings.h"
#include "app/logic/support/config/preferences.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/config/sections.h"
#include "core/fundamentals/comps.h"
#include "core/json.h"
#include "core/unicode.h"
#include "data/config/pref_lists.h"
#include "data/repo/repository.h"

namespace vek::app::startup {

namespace {
using data::config::MetricPref;
using state::SessionDimension;

// Names as they stand before the first bar of a stored session filter, matched exactly, case
// included. The array's length is written out, so another name needs the count raised too.
constexpr std::array<std::pair<std::string_view, SessionDimension>, 6> kDimensions = {{
    {"asset_class", SessionDimension::AssetClass},
    {"sector", SessionDimension::Sector},
    {"region", SessionDimension::Region},
    {"account_type", SessionDimension::AccountType},
    {"custom", SessionDimension::Custom},
    {"currency", SessionDimension::Currency},
}};

// Position in the stored order of the research controls' choices.
constexpr std::string_view kRanges[] = {"OneY", "ThreeY", "FiveY", "TenY", "Max"};
// The signals hold the index, not the name: "Ttm" is 2. Reordering either list changes what a
// number means, and the two defaults below must move with it.
constexpr std::string_view kFrequencies[] = {"Annual", "Quarterly", "Ttm"};
constexpr uint8_t kDefaultRange = 1;      // ThreeY
constexpr uint8_t kDefaultFrequency = 1;  // Quarterly

bool blank(std::string_view text) { return core::unicode::trim(text).empty(); }

// The array's length is deduced, so the loop follows the list it is given. The index is narrowed
// to uint8_t, which fits lists of up to 256 names.
template <size_t N>
std::optional<uint8_t> index_of(const std::string_view (&names)[N], std::string_view text) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<uint8_t>(i);
  return std::nullopt;
}

// The record of "security.module_state"; every field optional.
struct ResearchControls {
  // These initial values are what a record gets for a field it lacks, and what
  // apply_research_controls uses for a whole record that does not read.
  uint8_t freq = kDefaultFrequency;
  uint8_t range = kDefaultRange;
  std::map<std::string, state::PeerSetChoice> peer_sets;
  std::string scatter_x;
  std::string scatter_y;
  // An empty list here, like an empty valuation_multiple below, counts as not given and leaves its
  // signal alone.
  std::vector<std::string> financials_metrics;
  std::string valuation_multiple;
  bool header_stats_minimized = false;
};

// All or nothing: one item that is not a string rejects the whole array. An empty array is an
// empty list, not none.
std::optional<std::vector<std::string>> string_list(const core::json::Value& v) {
  if (v.kind != core::json::Value::Kind::Array) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : v.items) {
    if (item.kind != core::json::Value::Kind::String) return std::nullopt;
    out.push_back(item.text);
  }
  return out;
}

// "Related" (or {"Related": null}), {"Tag": id} or {"AdHoc": [symbols]}.
std::optional<state::PeerSetChoice> peer_set(const core::json::Value& v) {
  using Kind = core::json::Value::Kind;
  // The untouched choice stands for "Related", since both of its forms return it as it is.
  state::PeerSetChoice choice;
  if (v.kind == Kind::String) {
    if (v.text != "Related") return std::nullopt;
    return choice;
  }
  // Exactly one member is required, because an object with both "Tag" and "AdHoc" would not say
  // which of them counts.
  if (v.kind != Kind::Object || v.members.size() != 1) return std::nullopt;
  const auto& [key, value] = v.members.front();
  if (key == "Related" && value.is_null()) return choice;
  if (key == "Tag" && value.kind == Kind::String) {
    choice.kind = state::PeerSetChoice::Kind::Tag;
    choice.tag_id = value.text;
    return choice;
  }
  // An empty array is accepted and gives a choice of this kind with no tickers.
  if (key == "AdHoc") {
    auto tickers = string_list(value);
    if (!tickers) return std::nullopt;
    choice.kind = state::PeerSetChoice::Kind::AdHoc;
    choice.tickers = std::move(*tickers);
    return choice;
  }
  return std::nullopt;
}

// Strict about the fields it knows and lenient about others: an unknown key is passed over, but a
// known one with the wrong type or an unlisted name rejects the record, so no half-read record
// reaches the signals. For example {"freq":"Ttm","range":"Max"} gives freq 2 and range 4, with the
// initial values for the rest.
std::optional<ResearchControls> read_research_controls(std::string_view text) {
  using Kind = core::json::Value::Kind;
  auto parsed = core::json::parse(text);
  if (!parsed || parsed->kind != Kind::Object) return std::nullopt;
  ResearchControls out;
  std::set<std::string> seen;
  for (const auto& [key, value] : parsed->members) {
    // The key is noted before it is matched, so a repeated unknown key rejects the record as well.
    // Inside peer_sets a repeat is allowed and the last one wins.
    if (!seen.insert(key).second) return std::nullopt;
    // The two fields share their steps: the key picks the name list for the lookup and, as the
    // conditional is an lvalue, also the field that is written.
    if (key == "freq" || key == "range") {
      if (value.kind != Kind::String) return std::nullopt;
      auto index = key == "freq" ? index_of(kFrequencies, value.text) : index_of(kRanges, value.text);
      if (!index) return std::nullopt;
      (key == "freq" ? out.freq : out.range) = *index;
    } else if (key == "peer_sets") {
      if (value.kind != Kind::Object) return std::nullopt;
      for (const auto& member : value.members) {
        auto choice = peer_set(member.value);
        if (!choice) return std::nullopt;
        out.peer_sets.insert_or_assign(member.key, std::move(*choice));
      }
    } else if (key == "scatter_x" || key == "scatter_y" || key == "valuation_multiple") {
      if (value.kind != Kind::String) return std::nullopt;
      (key == "scatter_x"   ? out.scatter_x
       : key == "scatter_y" ? out.scatter_y
                            : out.valuation_multiple) = value.text;
    } else if (key == "financials_metrics") {
      auto list = string_list(value);
      if (!list) return std::nullopt;
      out.financials_metrics = std::move(*list);
    } else if (key == "header_stats_minimized") {
      if (value.kind != Kind::Bool) return std::nullopt;
      out.header_stats_minimized = value.boolean;
    }
  }
  return out;
}

// The stored list reconciled with the build's, or none when the row is missing or does not
// read.
template <class Reconcile>
std::optional<std::vector<MetricPref>> stored_list(const std::optional<std::string>& text,
                                                   const std::vector<MetricPref>& defaults,
                                                   Reconcile reconcile) {
  if (!text) return std::nullopt;
  auto saved = MetricPref::parse_list(*text);
  if (!saved) return std::nullopt;
  // A list that parsed, even an empty one, goes through reconcile with the defaults and never
  // straight to a signal.
  return reconcile(*saved, defaults);
}
}  // namespace

// Splits at the first two bars, and later bars belong to the label: "sector|Energy|My|view" gives
// Sector, "Energy" and "My|view". The pieces are views into `text` until a dimension matches; the
// filter returned holds its own copies.
std::optional<state::SessionFilter> parse_session_filter(std::string_view text) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const std::string_view dimension = text.substr(0, bar);
  std::string_view rest = text.substr(bar + 1);
  std::string_view value = rest;
  std::string_view label = "Filtered";
  // A second bar with nothing after it gives an empty label, not "Filtered".
  if (const size_t second = rest.find('|'); second != std::string_view::npos) {
    value = rest.substr(0, second);
    label = rest.substr(second + 1);
  }
  // The value is checked before the dimension, so "sector||x" gives none although its name is
  // known.
  if (value.empty()) return std::nullopt;
  for (const auto& [name, dim] : kDimensions)
    if (name == dimension) return state::SessionFilter{dim, std::string(value), std::string(label)};
  return std::nullopt;
}

void apply_preference_records(const state::AppState& s, const core::config::LayeredConfig& layers,
                              std::vector<core::theme::Theme> themes) {
  const core::config::UiConfig ui = config::ui_config_from_config(layers);
  // `themes` is moved away here and must not be used below. The choice is logged even when it
  // holds no theme, in which case the current theme stays.
  const theme::StartupThemeChoice choice = theme::choose_startup_theme(std::move(themes), ui.theme);
  theme::log_startup_theme_choice(choice);
  if (choice.theme) s.prefs.theme.set(*choice.theme);
  s.prefs.ui_font_family.set(ui.font_family);
  s.prefs.hide_amounts.set(ui.hide_amounts);
  s.prefs.allocation_exclude_cash.set(ui.allocation_exclude_cash);
  s.prefs.sidebar_overview_expanded.set(ui.sidebar_overview_expanded);
  s.prefs.sidebar_charts_expanded.set(ui.sidebar_charts_expanded);
  s.prefs.sidebar_tags_expanded.set(ui.sidebar_tags_expanded);

  const core::config::PaletteConfig palette = config::palette_config_from_config(layers);
  s.prefs.palette_favorites.set(palette.favorites);
  s.prefs.palette_recents.set(palette.recents);

  // A pin or recent security without a name to show is dropped.
  const core::config::SidebarConfig sidebar = config::sidebar_config_from_config(layers);
  std::vector<core::config::SidebarPinConfig> pins;
  for (const auto& pin : sidebar.pins) {
    // A pin is tried as a security first, where get_if gives null for another kind, and then taken
    // as a workspace. std::get throws if it is neither, so a new kind of pin needs its own branch
    // here.
    const auto* security = std::get_if<core::config::SidebarPinConfig::Security>(&pin.pin);
    const std::string& key =
        security ? security->symbol : std::get<core::config::SidebarPinConfig::Workspace>(pin.pin).id;
    if (!blank(key)) pins.push_back(pin);
  }
  std::vector<state::RecentSecurity> recents;
  for (const auto& r : sidebar.recent_securities)
    if (!blank(r.symbol)) recents.push_back({r.symbol, r.name, std::nullopt});
  // Both lists are filtered in full before they are set, so whoever watches these signals sees one
  // change and no partial list.
  s.prefs.sidebar_pins.set(std::move(pins));
  s.prefs.recent_securities.set(std::move(recents));

  s.prefs.search_favorites.set(config::search_config_from_config(layers).favorites);
  s.prefs.motion.set(core::config::get_motion(layers).value_or(core::config::MotionConfig{}));

  const core::config::AllocationConfig allocation = config::allocation_config_from_config(layers);
  // The last filter returns only when persistence is switched on and its text still parses;
  // otherwise the signal is left untouched.
  if (allocation.session_filter_persist && !allocation.last_session_filter.empty())
    if (auto filter = parse_session_filter(allocation.last_session_filter))
      s.holdings.session_filter.set(std::move(filter));
}

// The fields get two treatments. Frequency, range, the minimized flag and the peer sets are
// overwritten even when the record lacks them, while the metrics, the multiple and the scatter
// axes keep their current value unless a usable one was read. So {"range":"Max"} sets range 4 and
// frequency 1, empties the peer sets and leaves the metrics alone.
void apply_research_controls(const state::LayoutState& layout, std::string_view text) {
  const ResearchControls c = read_research_controls(text).value_or(ResearchControls{});
  layout.security_statement_freq.set(c.freq);
  layout.security_price_range.set(c.range);
  layout.header_stats_minimized.set(c.header_stats_minimized);
  if (!c.financials_metrics.empty()) layout.financials_metrics.set(c.financials_metrics);
  if (!c.valuation_multiple.empty()) layout.valuation_multiple.set(c.valuation_multiple);
  layout.peer_sets.set(c.peer_sets);
  // An axis that names no scatter metric keeps the current one.
  if (core::ScatterMetric::parse(c.scatter_x)) layout.scatter_x.set(c.scatter_x);
  if (core::ScatterMetric::parse(c.scatter_y)) layout.scatter_y.set(c.scatter_y);
}

// The position is the stored number, so "trades" gives 2. performance_widget_timeframes repeats
// the same order, so that an index means the same widget in both; change them together.
std::optional<uint32_t> performance_widget_index(std::string_view text) {
  constexpr std::string_view kWidgets[] = {"movers", "flows", "trades", "dividends"};
  for (uint32_t i = 0; i < 4; ++i)
    if (kWidgets[i] == text) return i;
  return std::nullopt;
}

std::optional<std::array<std::string, 4>> performance_widget_timeframes(std::string_view text) {
  constexpr std::string_view kWidgets[] = {"movers", "flows", "trades", "dividends"};
  constexpr std::string_view kTimeframes[] = {"5D", "1M", "3M", "6M", "YTD", "1Y", "MAX"};
  auto parsed = core::json::parse(text);
  if (!parsed || parsed->kind != core::json::Value::Kind::Object) return std::nullopt;
  // Keys and values are views into `parsed`, which must stay alive and unchanged until the loop
  // below has copied what it needs.
  std::map<std::string_view, std::string_view> chosen;  // a repeated key keeps its last value
  for (const auto& [key, value] : parsed->members) {
    if (value.kind != core::json::Value::Kind::String) return std::nullopt;
    chosen.insert_or_assign(key, value.text);
  }
  // Starts from the defaults and overwrites a slot only for a listed timeframe:
  // {"flows":"1Y","trades":"1y"} puts "1Y" in slot 1 and leaves slot 2 at its default.
  std::array<std::string, 4> out = window::default_performance_widget_timeframes();
  for (size_t i = 0; i < 4; ++i) {
    auto found = chosen.find(kWidgets[i]);
    if (found == chosen.end()) continue;
    for (std::string_view name : kTimeframes)
      if (name == found->second) out[i] = std::string(name);
  }
  return out;
}

namespace {

// The window's preference rows and its own flags (kWindowSettingKeys after them), read in
// one round: one by one, each read waited for a worker the start's loads held.
constexpr std::array<std::string_view, 9> kPreferenceKeys = {
    "overview.metric_prefs", "customize.hint_seen",      "overview.layout",
    "overview.preset",       "performance.metric_prefs", "security.modules",
    "security.header_stats", "security.module_state",    "tag_detail.modules",
};

// Joined at compile time, so the length follows both lists. The preference keys take indices 0 to
// 8 and the window's keys start at 9, the order restore_settings_preferences relies on.
constexpr auto kRestoredKeys = [] {
  std::array<std::string_view, kPreferenceKeys.size() + kWindowSettingKeys.size()> keys{};
  size_t n = 0;
  for (std::string_view key : kPreferenceKeys) keys[n++] = key;
  for (std::string_view key : kWindowSettingKeys) keys[n++] = key;
  return keys;
}();

}  // namespace

void restore_settings_preferences(const state::AppState& s, const data::RuntimeHandle& runtime,
                                  const data::SqliteRepository& repo) {
  const std::vector<jobs::SettingRead> reads = jobs::read_settings_together(runtime, repo, kRestoredKeys);
  // Looks a text up by the position of its key. The second bound covers a batch shorter than the
  // key list, whose absent rows then read as missing. A key not in kPreferenceKeys also gives
  // none, which would silently keep the default, so the names used below must match that list.
  const auto read = [&](std::string_view key) -> std::optional<std::string> {
    for (size_t i = 0; i < kPreferenceKeys.size() && i < reads.size(); ++i)
      if (kPreferenceKeys[i] == key) return jobs::setting_text(reads[i]);
    return std::nullopt;
  };
  const state::LayoutState& layout = s.layout;
  if (auto list = stored_list(read("overview.metric_prefs"), window::default_overview_metric_prefs(),
                              window::reconcile_metric_prefs))
    layout.overview_metric_prefs.set(std::move(*list));
  // Only the exact text "true" counts as seen; a missing row or a failed read is unseen.
  layout.customize_hint_seen.set(read("customize.hint_seen") == std::optional<std::string>("true"));
  // Widget layouts have their own item type, so this row goes through resolve_layout and not
  // stored_list.
  if (auto text = read("overview.layout")) {
    if (auto saved = data::config::WidgetPref::parse_list(*text))
      layout.overview_layout.set(catalog::resolve_layout(std::move(*saved)));
  }
  // Any text but these three names is dropped, so a stale or damaged row cannot put an unknown
  // preset into the signal.
  if (auto preset = read("overview.preset");
      preset && (*preset == "Default" || *preset == "Focus" || *preset == "Research"))
    layout.overview_preset.set(*preset);
  if (auto list = stored_list(read("performance.metric_prefs"), window::default_performance_metric_prefs(),
                              window::reconcile_metric_prefs))
    layout.performance_metric_prefs.set(std::move(*list));
  if (auto list = stored_list(read("security.modules"), window::default_security_modules(),
                              window::reconcile_module_prefs))
    layout.security_modules.set(std::move(*list));
  if (auto list = stored_list(read("security.header_stats"), window::default_security_header_stats(),
                              window::reconcile_metric_prefs))
    layout.security_header_stats.set(std::move(*list));
  // A missing row skips the call and keeps the current controls, whereas a row that is there but
  // does not read resets some of them.
  if (auto text = read("security.module_state")) apply_research_controls(layout, *text);
  if (auto list = stored_list(read("tag_detail.modules"), window::default_tag_detail_modules(),
                              window::reconcile_module_prefs))
    layout.tag_detail_modules.set(std::move(*list));

  // The offset is clamped because a subspan starting past the end is undefined; with nine results
  // or fewer the window's part is just empty.
  const PerformanceSettingTexts texts =
      apply_window_settings(s, std::span(reads).subspan(std::min(reads.size(), kPreferenceKeys.size())));
  if (texts.widget_selected)
    if (auto index = performance_widget_index(*texts.widget_selected))
      layout.performance_widget_selected.set(*index);
  if (texts.widget_timeframes)
    if (auto timeframes = performance_widget_timeframes(*texts.widget_timeframes))
      layout.performance_widget_timeframes.set(std::move(*timeframes));

  // The research controls are written back only when they differ from what was last
  // written (or read); the list and key writers are the launchers' slots.
  auto last = std::make_shared<std::string>(window::research_controls_json(layout));
  // `last` is shared because copying a std::function copies its captures: every copy compares with
  // the same text. It starts as the JSON of the signals just restored, so a run of the effect that
  // finds them unchanged writes nothing.
  window::install_research_controls_effect(s.layout, [s, last](std::string key, std::string value) {
    if (value == *last) return;
    *last = value;
    // The slot is looked up at each write and not captured, so a writer installed or replaced
    // later is the one used.
    const auto& save = s.shared->callbacks.jobs.preferences.save_research_controls;
    if (save && *save) (*save)(key, value);
  });
  // These have no remembered text to compare with: each pair the effects hand over goes to the
  // writer.
  window::install_allocation_chart_kind_effects(s.layout, [s](std::string key, std::string value) {
    const auto& save = s.shared->callbacks.jobs.preferences.save_allocation_ui_pref;
    if (save && *save) (*save)(key, value);
  });
}

}  // namespace vek::app::startup
