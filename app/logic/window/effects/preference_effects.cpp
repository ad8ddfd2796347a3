#include "app/logic/window/effects/preference_effects.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/logic/window/allocation/chart_kinds.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "core/json.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
constexpr std::string_view kPreferencesLogTarget = "vek::preferences";
constexpr size_t kRecentSecurities = 5;

using core::config::ConfigTable;
using core::config::ConfigValue;
using state::AppState;
using state::RecentSecurity;

void raise_write_toast(const ConfigWriteTarget& target) {
  constexpr std::string_view title = "Couldn't save setting";
  constexpr std::string_view body = "Your change may not survive a restart.";
  if (target.toasts)
    target.toasts->push_throttled(kConfigWriteToastKey, kConfigWriteToastSeconds, toast::ToastKind::Error,
                                  title, body);
  else
    toast::push_throttled(kConfigWriteToastKey, kConfigWriteToastSeconds, toast::ToastKind::Error, title,
                          body);
}

// Writes one whole table under its top-level name. `what` names it in the warnings.
void write_table(const ConfigWriteTarget& target, std::string_view name, std::string_view what,
                 Result<ConfigValue, core::config::TomlError> built, bool toast_on_failure) {
  if (!built) {
    vek::log::warn(kPreferencesLogTarget,
                   "failed to serialize " + std::string(what) + " config: " + built.error().message);
    return;
  }
  auto written = data::config::write_user_value(target.folder, name, std::move(*built));
  if (written) return;
  vek::log::warn(kPreferencesLogTarget,
                 "failed to persist " + std::string(what) + " config: " + written.error().fmt());
  if (toast_on_failure) raise_write_toast(target);
}

// Runs `write` where the target says: on its poster, else now.
void post_write(const ConfigWriteTarget& target, std::function<void()> write) {
  state::post_or_run(target.post, std::move(write));
}

// The compare-and-write shape shared by the table effects: the copy's lock is held only
// for the comparison and the copy, never across the write. The write takes the copy as it
// is when it runs and skips when an earlier one took it already.
template <class Table, class Value>
void table_effect(const ConfigWriteTarget& target, std::shared_ptr<Persisted<Table>> copy,
                  std::function<Value()> read, std::function<bool(const Table&, const Value&)> same,
                  std::function<void(Table&, Value)> store, std::function<void(const Table&)> write) {
  reactive::create_effect([target, copy = std::move(copy), read = std::move(read), same = std::move(same),
                           store = std::move(store), write = std::move(write)] {
    Value value = read();
    {
      std::lock_guard lock(copy->mu);
      if (same(copy->value, value)) return;
      store(copy->value, std::move(value));
      ++copy->changes;
    }
    post_write(target, [copy, write] {
      std::optional<Table> snapshot;
      {
        std::lock_guard lock(copy->mu);
        if (copy->written == copy->changes) return;
        copy->written = copy->changes;
        snapshot = copy->value;
      }
      write(*snapshot);
    });
  });
}

// One effect per field of the `ui` table.
template <class T>
void ui_field_effect(const std::shared_ptr<Persisted<core::config::UiConfig>>& copy,
                     const ConfigWriteTarget& target, state::Signal<T> signal,
                     T core::config::UiConfig::*field) {
  table_effect<core::config::UiConfig, T>(
      target, copy, [signal] { return signal.get(); },
      [field](const core::config::UiConfig& ui, const T& v) { return ui.*field == v; },
      [field](core::config::UiConfig& ui, T v) { ui.*field = std::move(v); },
      [target](const core::config::UiConfig& ui) { persist_ui_config(target, ui); });
}

void install_ui_effects(const AppState& s, const ConfigWriteTarget& target,
                        const core::config::UiConfig& loaded) {
  using core::config::UiConfig;
  auto copy = std::make_shared<Persisted<UiConfig>>(loaded);
  // The picker previews themes by setting the theme; only the one current when it closes
  // is written.
  auto theme = s.prefs.theme;
  auto picker_open = s.prefs.theme_picker_open;
  table_effect<UiConfig, std::optional<std::string>>(
      target, copy,
      [theme, picker_open]() -> std::optional<std::string> {
        bool open = picker_open.get();
        std::string name = theme.with([](const core::theme::Theme& t) { return t.name; });
        if (open) return std::nullopt;
        return name;
      },
      [](const UiConfig& ui, const std::optional<std::string>& name) { return !name || ui.theme == *name; },
      [](UiConfig& ui, std::optional<std::string> name) { ui.theme = std::move(*name); },
      [target](const UiConfig& ui) { persist_ui_config(target, ui); });
  ui_field_effect(copy, target, s.prefs.ui_font_family, &UiConfig::font_family);
  ui_field_effect(copy, target, s.prefs.hide_amounts, &UiConfig::hide_amounts);
  ui_field_effect(copy, target, s.prefs.sidebar_overview_expanded, &UiConfig::sidebar_overview_expanded);
  ui_field_effect(copy, target, s.prefs.sidebar_charts_expanded, &UiConfig::sidebar_charts_expanded);
  ui_field_effect(copy, target, s.prefs.sidebar_tags_expanded, &UiConfig::sidebar_tags_expanded);
  ui_field_effect(copy, target, s.prefs.allocation_exclude_cash, &UiConfig::allocation_exclude_cash);
}

void install_palette_effects(const AppState& s, const ConfigWriteTarget& target,
                             const core::config::PaletteConfig& loaded) {
  using core::config::PaletteConfig;
  using Texts = std::vector<std::string>;
  auto copy = std::make_shared<Persisted<PaletteConfig>>(loaded);
  auto write = [target](const PaletteConfig& p) { persist_palette_config(target, p); };
  for (auto [signal, field] : {std::pair{s.prefs.palette_favorites, &PaletteConfig::favorites},
                               std::pair{s.prefs.palette_recents, &PaletteConfig::recents}}) {
    table_effect<PaletteConfig, Texts>(
        target, copy, [signal = signal] { return signal.get(); },
        [field = field](const PaletteConfig& p, const Texts& v) { return p.*field == v; },
        [field = field](PaletteConfig& p, Texts v) { p.*field = std::move(v); }, write);
  }
}

core::config::RecentSecurityConfig persisted_form(const RecentSecurity& r) { return {r.symbol, r.name}; }

struct SidebarLists {
  std::vector<RecentSecurity> recents;
  std::vector<core::config::SidebarPinConfig> pins;
};

bool same_recents(const std::vector<core::config::RecentSecurityConfig>& stored,
                  const std::vector<RecentSecurity>& shown) {
  if (stored.size() != shown.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i)
    if (stored[i] != persisted_form(shown[i])) return false;
  return true;
}

void install_sidebar_effect(const AppState& s, const ConfigWriteTarget& target,
                            const core::config::SidebarConfig& loaded) {
  using core::config::SidebarConfig;
  auto copy = std::make_shared<Persisted<SidebarConfig>>(loaded);
  auto recents = s.prefs.recent_securities;
  auto pins = s.prefs.sidebar_pins;
  table_effect<SidebarConfig, SidebarLists>(
      target, copy,
      [recents, pins] {
        return SidebarLists{recents.get(), pins.get()};
      },
      [](const SidebarConfig& c, const SidebarLists& v) {
        return same_recents(c.recent_securities, v.recents) && c.pins == v.pins;
      },
      [](SidebarConfig& c, SidebarLists v) {
        c.recent_securities.clear();
        for (const RecentSecurity& r : v.recents) c.recent_securities.push_back(persisted_form(r));
        c.pins = std::move(v.pins);
      },
      [target](const SidebarConfig& c) {
        write_table(target, "sidebar", "sidebar", core::config::to_value(c), true);
      });
}

bool ascii_equal(std::string_view a, std::string_view b) {
  return core::unicode::ascii_lower(a) == core::unicode::ascii_lower(b);
}
bool blank(std::string_view text) { return core::unicode::trim(text).empty(); }

// Opening a security puts it at the end of the recent list, once, keeping the five latest.
void install_open_security_effect(const AppState& s) {
  auto open = s.subject.open_security;
  auto recents = s.prefs.recent_securities;
  reactive::create_effect([open, recents] {
    std::optional<RecentSecurity> opened = open.get();
    if (!opened || blank(opened->symbol)) return;
    bool known = recents.with_untracked([&](const std::vector<RecentSecurity>& list) {
      for (const RecentSecurity& r : list)
        if (ascii_equal(r.symbol, opened->symbol)) return true;
      return false;
    });
    if (known) return;
    recents.update([&](std::vector<RecentSecurity>& list) {
      list.push_back(std::move(*opened));
      if (list.size() > kRecentSecurities) list.erase(list.begin(), list.end() - kRecentSecurities);
    });
  });
}

// A recent entry saved before its name was known takes the loaded profile's name.
void install_profile_name_effect(const AppState& s) {
  auto profile = s.subject.security_profile;
  auto recents = s.prefs.recent_securities;
  reactive::create_effect([profile, recents] {
    auto loaded = profile.get();
    if (!loaded || !*loaded) return;
    const std::string symbol = (*loaded)->symbol;
    const std::string name = (*loaded)->name;
    if (blank(name) || ascii_equal(name, symbol)) return;
    bool wanted = recents.with_untracked([&](const std::vector<RecentSecurity>& list) {
      for (const RecentSecurity& r : list)
        if (ascii_equal(r.symbol, symbol) && (blank(r.name) || r.name == r.symbol)) return true;
      return false;
    });
    if (!wanted) return;
    recents.update([&](std::vector<RecentSecurity>& list) {
      for (RecentSecurity& r : list)
        if (ascii_equal(r.symbol, symbol)) r.name = name;
    });
  });
}

void install_motion_effect(const AppState& s, const ConfigWriteTarget& target,
                           const core::config::MotionConfig& loaded) {
  using core::config::MotionConfig;
  auto copy = std::make_shared<Persisted<MotionConfig>>(loaded);
  auto motion = s.prefs.motion;
  table_effect<MotionConfig, MotionConfig>(
      target, copy, [motion] { return motion.get(); },
      [](const MotionConfig& a, const MotionConfig& b) {
        // Scales that differ only by rounding count as equal.
        return a.enabled == b.enabled && std::fabs(a.scale - b.scale) < 2.220446049250313e-16 &&
               a.flash.enabled == b.flash.enabled && a.transitions_enabled == b.transitions_enabled;
      },
      [](MotionConfig& c, MotionConfig v) { c = v; },
      [target](const MotionConfig& c) {
        write_table(target, "motion", "motion", core::config::to_value(c), true);
      });
}

// The search table's fields nobody watches follow the configuration as it is now, so a
// favourite added later never undoes a change made meanwhile in the settings or by hand.
void refresh_unwatched_search_fields(core::config::SearchConfig& search,
                                     const core::config::LayeredConfig& layers) {
  namespace cc = core::config;
  search.index_path = cc::get_string(layers, "search.index_path").value_or(search.index_path);
  search.prefix_cache_size =
      cc::get_u64(layers, "search.prefix_cache_size").value_or(search.prefix_cache_size);
  search.prefix_cache_ttl_sec =
      cc::get_u64(layers, "search.prefix_cache_ttl_sec").value_or(search.prefix_cache_ttl_sec);
  search.rebuild_on_mismatch =
      cc::get_bool(layers, "search.rebuild_on_mismatch").value_or(search.rebuild_on_mismatch);
}

void install_search_effect(const AppState& s, const ConfigWriteTarget& target,
                           const core::config::SearchConfig& loaded) {
  using core::config::SearchConfig;
  using Texts = std::vector<std::string>;
  auto copy = std::make_shared<Persisted<SearchConfig>>(loaded);
  auto favorites = s.prefs.search_favorites;
  auto config = s.prefs.config;
  table_effect<SearchConfig, Texts>(
      target, copy, [favorites] { return favorites.get(); },
      [](const SearchConfig& c, const Texts& v) { return c.favorites == v; },
      [config](SearchConfig& c, Texts v) {
        c.favorites = std::move(v);
        config.with_untracked(
            [&](const core::config::LayeredConfig& layers) { refresh_unwatched_search_fields(c, layers); });
      },
      // A failed search write only logs.
      [target](const SearchConfig& c) { write_table(target, "search", "search", search_table(c), false); });
}

// Writes the session filter's text when it changes and persistence is on; the installing
// run only remembers it.
void install_session_filter_effect(const AppState& s, const ConfigWriteTarget& target) {
  auto filter = s.holdings.session_filter;
  auto config = s.prefs.config;
  auto remembered = std::make_shared<std::optional<std::string>>();
  reactive::create_effect([filter, config, remembered, target] {
    std::string text = session_filter_text(filter.get());
    bool persist = config.with([](const core::config::LayeredConfig& layers) {
      return core::config::get_allocation(layers).value_or({}).session_filter_persist;
    });
    if (*remembered && **remembered != text && persist)
      post_write(target, [folder = target.folder, text] {
        auto written = data::config::set_user_value(folder, "allocation.last_session_filter", text);
        if (!written)
          vek::log::warn(kPreferencesLogTarget, "failed to persist session filter: " + written.error().fmt());
      });
    *remembered = std::move(text);
  });
}

// Leaving the holdings page may clear the session filter, as the settings ask.
void install_view_switch_clear_effect(const AppState& s) {
  auto view = s.nav.current_view;
  auto filter = s.holdings.session_filter;
  auto config = s.prefs.config;
  auto previous = std::make_shared<std::optional<state::View>>();
  reactive::create_effect([view, filter, config, previous] {
    state::View now = view.get();
    bool left_holdings = *previous == state::View::Holdings && now != state::View::Holdings;
    *previous = now;
    if (!left_holdings) return;
    bool clear = config.with_untracked([](const core::config::LayeredConfig& layers) {
      return core::config::get_allocation(layers).value_or({}).session_filter_clear_on_view_switch;
    });
    if (clear && filter.get_untracked()) filter.set(std::nullopt);
  });
}

constexpr std::string_view kRanges[] = {"OneY", "ThreeY", "FiveY", "TenY", "Max"};
constexpr std::string_view kFrequencies[] = {"Annual", "Quarterly", "Ttm"};

template <size_t N>
std::string_view name_at(const std::string_view (&names)[N], uint8_t index) {
  return names[index < N ? index : N - 1];
}

void append_text_array(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    core::json::append_string(out, texts[i]);
  }
  out += ']';
}
}  // namespace

ConfigWriteTarget window_config_target(const state::SharedHandles* shared) {
  ConfigWriteTarget target{data::config::config_folder(), nullptr};
  if (shared) target.post = shared->config_writes;
  return target;
}

std::optional<ConfigWriteTarget> config_target_in(const std::optional<std::filesystem::path>& folder,
                                                  const state::SharedHandles* shared) {
  if (!folder) return std::nullopt;
  ConfigWriteTarget target = window_config_target(shared);
  target.folder = *folder;
  return target;
}

void persist_setting(const ConfigWriteTarget& target, std::string key,
                     std::optional<core::config::ConfigValue> value) {
  post_write(target, [target, key = std::move(key), value = std::move(value)]() mutable {
    auto written = value ? data::config::set_user_value(target.folder, key, std::move(*value))
                         : data::config::remove_user_value(target.folder, key);
    if (written) return;
    vek::log::warn(kPreferencesLogTarget, "failed to persist " + key + ": " + written.error().fmt());
    raise_write_toast(target);
  });
}

void persist_ui_config(const ConfigWriteTarget& target, const core::config::UiConfig& ui) {
  write_table(target, "ui", "ui", core::config::to_value(ui), true);
}

void persist_palette_config(const ConfigWriteTarget& target, const core::config::PaletteConfig& palette) {
  write_table(target, "palette", "palette", core::config::to_value(palette), true);
}

Result<core::config::ConfigValue, core::config::TomlError> search_table(
    const core::config::SearchConfig& search) {
  for (uint64_t n : {search.prefix_cache_size, search.prefix_cache_ttl_sec})
    if (n > static_cast<uint64_t>(INT64_MAX)) return Err(core::config::TomlError{"u64 value was too large"});
  core::config::ConfigArray favorites(search.favorites.begin(), search.favorites.end());
  return core::config::ConfigValue(core::config::ConfigTable{
      {"index_path", search.index_path},
      {"prefix_cache_size", static_cast<int64_t>(search.prefix_cache_size)},
      {"prefix_cache_ttl_sec", static_cast<int64_t>(search.prefix_cache_ttl_sec)},
      {"rebuild_on_mismatch", search.rebuild_on_mismatch},
      {"favorites", std::move(favorites)},
  });
}

std::string_view session_dimension_name(state::SessionDimension dimension) {
  switch (dimension) {
    case state::SessionDimension::AssetClass: return "asset_class";
    case state::SessionDimension::Sector: return "sector";
    case state::SessionDimension::Region: return "region";
    case state::SessionDimension::AccountType: return "account_type";
    case state::SessionDimension::Custom: return "custom";
    case state::SessionDimension::Currency: return "currency";
  }
  return "asset_class";
}

std::string session_filter_text(const std::optional<state::SessionFilter>& filter) {
  if (!filter) return {};
  return std::string(session_dimension_name(filter->dimension)) + "|" + filter->first + "|" + filter->second;
}

void install_preference_effects(const state::AppState& s, const ConfigWriteTarget& target,
                                const LoadedPreferences& loaded) {
  install_ui_effects(s, target, loaded.ui);
  install_palette_effects(s, target, loaded.palette);
  install_sidebar_effect(s, target, loaded.sidebar);
  install_open_security_effect(s);
  install_profile_name_effect(s);
  install_motion_effect(s, target, loaded.motion);
  install_search_effect(s, target, loaded.search);
  install_session_filter_effect(s, target);
  install_view_switch_clear_effect(s);
}

std::string research_controls_json(const state::LayoutState& layout) {
  using Kind = state::PeerSetChoice::Kind;
  std::string out = "{\"range\":";
  core::json::append_string(out, name_at(kRanges, layout.security_price_range.get()));
  out += ",\"freq\":";
  core::json::append_string(out, name_at(kFrequencies, layout.security_statement_freq.get()));
  out += ",\"financials_metrics\":";
  append_text_array(out, layout.financials_metrics.get());
  out += ",\"valuation_multiple\":";
  core::json::append_string(out, layout.valuation_multiple.get());
  out += ",\"peer_sets\":{";
  bool first = true;
  for (const auto& [key, choice] : layout.peer_sets.get()) {
    if (!first) out += ',';
    first = false;
    core::json::append_string(out, key);
    out += ':';
    switch (choice.kind) {
      case Kind::Related: out += "\"Related\""; break;
      case Kind::Tag:
        out += "{\"Tag\":";
        core::json::append_string(out, choice.tag_id);
        out += '}';
        break;
      case Kind::AdHoc:
        out += "{\"AdHoc\":";
        append_text_array(out, choice.tickers);
        out += '}';
        break;
    }
  }
  out += "},\"scatter_x\":";
  core::json::append_string(out, layout.scatter_x.get());
  out += ",\"scatter_y\":";
  core::json::append_string(out, layout.scatter_y.get());
  out += ",\"header_stats_minimized\":";
  out += layout.header_stats_minimized.get() ? "true" : "false";
  out += '}';
  return out;
}

void install_research_controls_effect(const state::LayoutState& layout,
                                      std::function<void(std::string key, std::string value)> save_setting) {
  // Every run writes: the row holds the controls as a whole.
  reactive::create_effect([layout, save = std::move(save_setting)] {
    std::string json = research_controls_json(layout);
    if (save) save("security.module_state", std::move(json));
  });
}

void install_allocation_chart_kind_effects(
    const state::LayoutState& layout, std::function<void(std::string key, std::string value)> save_setting) {
  const std::pair<std::string_view, state::Signal<size_t>> kinds[] = {
      {allocation::kChartKindKey, layout.allocation_chart_kind},
      {allocation::kSectorChartKindKey, layout.allocation_sector_chart_kind},
  };
  for (const auto& [key, signal] : kinds) {
    auto last = std::make_shared<size_t>(signal.get_untracked());
    reactive::create_effect([key = key, signal = signal, last, save = save_setting] {
      const size_t kind = signal.get();
      if (kind == *last) return;
      *last = kind;
      if (save) save(std::string(key), std::string(allocation::chart_kind_name(kind)));
    });
  }
}

}  // namespace vek::app::window
