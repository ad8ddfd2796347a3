/*
 * Turns section tables of the merged configuration into typed records, and turns some of those
 * records back into tables. A get function passes its section name and read function to read_as;
 * the read function checks for a table, starts from a default record and lets a RecordReader
 * overwrite the fields whose keys are present. Nested tables and lists go through the same
 * helpers, so an error deep inside travels up and fails the whole section. The key names in a
 * to_value function have to match those in the read function of the same record, or a written
 * section would read back with defaults.
 */
#include "core/config/sections.h"

#include <algorithm>
#include <array>

#include "core/json.h"

namespace vek::core::config {

namespace sections_detail {
namespace {

// Builds a field converter that maps a name to the enumerator at the same position. With
// kViewNames, "flat" is found at index 1 and becomes HoldingsView::Flat. The cast checks nothing,
// so the array must list the names in the order of the enumerators, and those must count up from
// 0.
template <class E, size_t N>
auto enum_reader(const std::array<std::string_view, N>& names) {
  // The array is captured by reference and has to outlive the returned converter; the name tables
  // below are namespace constants, so they do.
  return [&names](const ConfigValue& v) -> Conv<E> {
    VEK_TRY(const size_t index, to_variant(v, names));
    return static_cast<E>(index);
  };
}

// Same order as HoldingsView. Reordering either one alone would silently swap the meaning of
// stored settings.
constexpr std::array<std::string_view, 2> kViewNames{"grouped", "flat"};
// Same order as AllocationMode.
constexpr std::array<std::string_view, 2> kModeNames{"portfolio", "account"};
// Same order as SparklineColor.
constexpr std::array<std::string_view, 3> kColorNames{"trend", "accent", "palette"};
// Not tied to an enum: read_sidebar_pin compares the index itself, with 0 for "security" and 1 for
// "workspace".
constexpr std::array<std::string_view, 2> kPinKinds{"security", "workspace"};

// Reads a record table with `fill`, starting from the record's defaults.
template <class R, class F>
Conv<R> read_record(const ConfigValue& v, std::string_view name, F&& fill) {
  VEK_TRY(const ConfigTable* t, to_record(v, name));
  // Value-initialised, so the member initialisers supply whatever `fill` finds no key for.
  R out{};
  RecordReader r(*t);
  // `fill` returns nothing; it reports trouble through the reader, which ignores further fields
  // after the first error.
  fill(r, out);
  // Checked only once, after all fields. On error `out` may be partly filled, and it is dropped
  // rather than returned.
  if (r.error()) return Err(*r.error());
  return out;
}

// Converts a sequence item by item, keeping order and duplicates. The first item that fails ends
// the read, so a caller gets the full list or an error, not a shortened list. An empty sequence
// gives an empty vector.
template <class T, class F>
Conv<std::vector<T>> read_list(const ConfigValue& v, F&& read_item) {
  const ConfigArray* a = v.as_array();
  if (!a) return Err(invalid_type(v, "a sequence"));
  std::vector<T> out;
  for (const ConfigValue& item : *a) {
    VEK_TRY(T value, read_item(item));
    out.push_back(std::move(value));
  }
  return out;
}

// Writing counterpart of to_text_list: one string value per item, in the same order.
ConfigArray text_array(const std::vector<std::string>& items) {
  ConfigArray out;
  for (const std::string& s : items) out.emplace_back(s);
  return out;
}

// Reads a table with free keys, unlike a record: each key is kept as a name, so a misspelt one
// becomes an extra entry instead of being skipped. Values go through to_f64, so `1` is accepted as
// 1.0, and one value that isn't a number fails the whole map.
Conv<std::map<std::string, double>> read_targets(const ConfigValue& v) {
  const ConfigTable* t = v.as_table();
  if (!t) return Err(invalid_type(v, "a map"));
  std::map<std::string, double> out;
  for (const auto& [k, item] : *t) {
    VEK_TRY(const double value, to_f64(item));
    out.emplace(k, value);
  }
  return out;
}

Conv<RecentSecurityConfig> read_recent(const ConfigValue& v) {
  return read_record<RecentSecurityConfig>(
      v, "RecentSecurityConfig", [](RecordReader& r, RecentSecurityConfig& c) {
        // field() passes over an absent key without an error, so a required key needs this test
        // first. `name` has no such test and stays empty when absent.
        if (!r.has("symbol")) return r.fail(ConvError{json::missing_field("symbol").message});
        r.field("symbol", c.symbol, to_text);
        r.field("name", c.name, to_text);
      });
}

template <class R, class F>
ConfigRead<R> get_section(const LayeredConfig& layers, std::string_view name, F&& read) {
  return read_as<R>(layers, name, read);
}

}  // namespace
}  // namespace sections_detail

// Reads the section and its four nested tables. Each nested table has its own RecordReader, whose
// first error is returned as the conversion error of the outer field. With `dividend_history_size
// = -1` in the drawer table, to_u32 fails, then the drawer, then the whole holdings read, with the
// message "invalid value: integer `-1`, expected u32".
Conv<HoldingsConfig> read_holdings(const ConfigValue& v) {
  using namespace sections_detail;
  return read_record<HoldingsConfig>(v, "HoldingsConfig", [](RecordReader& r, HoldingsConfig& c) {
    r.field("default_view", c.default_view, enum_reader<HoldingsView>(kViewNames));
    r.field("default_sort", c.default_sort, to_text);
    r.field("allocation_mode", c.allocation_mode, enum_reader<AllocationMode>(kModeNames));
    // A configured list replaces the default columns rather than adding to them, and an empty list
    // leaves no columns. The names aren't checked here.
    r.field("columns", c.columns, to_text_list);
    r.field("sticky_columns", c.sticky_columns, to_text_list);
    // Not called when the `drawer` key is absent, which leaves the default drawer in place. When
    // the table holds only some keys, read_record fills the others from DrawerConfig's own
    // defaults.
    r.field("drawer", c.drawer, [](const ConfigValue& dv) {
      return read_record<DrawerConfig>(dv, "DrawerConfig", [](RecordReader& d, DrawerConfig& dc) {
        d.field("enabled", dc.enabled, to_bool);
        d.field("default_range", dc.default_range, to_text);
        d.field("default_lot_method", dc.default_lot_method, to_text);
        d.field("show_dividends", dc.show_dividends, to_bool);
        d.field("dividend_history_size", dc.dividend_history_size, to_u32);
        d.field("show_lots", dc.show_lots, to_bool);
        d.field("double_click_to_open", dc.double_click_to_open, to_bool);
      });
    });
    r.field("sparkline", c.sparkline, [](const ConfigValue& sv) {
      return read_record<SparklineConfig>(sv, "SparklineConfig", [](RecordReader& s, SparklineConfig& sc) {
        s.field("enabled", sc.enabled, to_bool);
        s.field("days", sc.days, to_u32);
        s.field("height_px", sc.height_px, to_u32);
        s.field("width_px", sc.width_px, to_u32);
        // An unknown colour name is an error, not a fall back to Trend, and so fails the whole
        // holdings section.
        s.field("color", sc.color, enum_reader<SparklineColor>(kColorNames));
        s.field("show_tooltip", sc.show_tooltip, to_bool);
        s.field("animate", sc.animate, to_bool);
      });
    });
    r.field("filters", c.filters, [](const ConfigValue& fv) {
      return read_record<HoldingsFiltersConfig>(
          fv, "HoldingsFiltersConfig", [](RecordReader& f, HoldingsFiltersConfig& fc) {
            f.field("default_account_filter", fc.default_account_filter, to_text);
            f.field("default_type_filter", fc.default_type_filter, to_text);
            // Accepts an integer as well as a float, so `5` reads as 5.0.
            f.field("weight_threshold_pct", fc.weight_threshold_pct, to_f64);
            f.field("free_text", fc.free_text, to_text);
          });
    });
    r.field("saved_views", c.saved_views, [](const ConfigValue& sv) {
      return read_record<HoldingsSavedViewsConfig>(
          sv, "HoldingsSavedViewsConfig", [](RecordReader& s, HoldingsSavedViewsConfig& sc) {
            s.field("recall_default_on_start", sc.recall_default_on_start, to_bool);
          });
    });
  });
}

// Flat record of switches; a quoted "true" is a string and makes the read fail, since to_bool
// converts nothing.
Conv<StartupConfig> read_startup(const ConfigValue& v) {
  return sections_detail::read_record<StartupConfig>(
      v, "StartupConfig", [](RecordReader& r, StartupConfig& c) {
        r.field("defer_snapshot_load", c.defer_snapshot_load, to_bool);
        r.field("defer_sync_until_ready", c.defer_sync_until_ready, to_bool);
        r.field("defer_index_seed", c.defer_index_seed, to_bool);
        r.field("encryption", c.encryption, to_bool);
      });
}

Conv<UiConfig> read_ui(const ConfigValue& v) {
  return sections_detail::read_record<UiConfig>(v, "UiConfig", [](RecordReader& r, UiConfig& c) {
    // Any text passes, so whether a theme of that name exists is not decided here.
    r.field("theme", c.theme, to_text);
    r.field("hide_amounts", c.hide_amounts, to_bool);
    r.field("sidebar_overview_expanded", c.sidebar_overview_expanded, to_bool);
    r.field("sidebar_charts_expanded", c.sidebar_charts_expanded, to_bool);
    r.field("sidebar_tags_expanded", c.sidebar_tags_expanded, to_bool);
    r.field("allocation_exclude_cash", c.allocation_exclude_cash, to_bool);
    r.field("font_family", c.font_family, to_text);
  });
}

Conv<MotionConfig> read_motion(const ConfigValue& v) {
  return sections_detail::read_record<MotionConfig>(v, "MotionConfig", [](RecordReader& r, MotionConfig& c) {
    r.field("enabled", c.enabled, to_bool);
    r.field("scale", c.scale, to_f64);
    // `flash` has to be a table even though it holds one switch: `flash = false` gives "invalid
    // type: boolean `false`, expected struct FlashConfig".
    r.field("flash", c.flash, [](const ConfigValue& fv) {
      return sections_detail::read_record<FlashConfig>(
          fv, "FlashConfig",
          [](RecordReader& f, FlashConfig& fc) { f.field("enabled", fc.enabled, to_bool); });
    });
    r.field("transitions_enabled", c.transitions_enabled, to_bool);
  });
}

Conv<OnboardingConfig> read_onboarding(const ConfigValue& v) {
  return sections_detail::read_record<OnboardingConfig>(
      v, "OnboardingConfig", [](RecordReader& r, OnboardingConfig& c) {
        r.field("auto_show_first_run", c.auto_show_first_run, to_bool);
        r.field("allow_replay", c.allow_replay, to_bool);
      });
}

// Both lists are kept in file order, duplicates included.
Conv<PaletteConfig> read_palette(const ConfigValue& v) {
  return sections_detail::read_record<PaletteConfig>(v, "PaletteConfig",
                                                     [](RecordReader& r, PaletteConfig& c) {
                                                       r.field("favorites", c.favorites, to_text_list);
                                                       r.field("recents", c.recents, to_text_list);
                                                     });
}

Conv<NotesConfig> read_notes(const ConfigValue& v) {
  return sections_detail::read_record<NotesConfig>(v, "NotesConfig", [](RecordReader& r, NotesConfig& c) {
    // Assigning the text to the optional member makes it present, even when the text is empty;
    // only an absent key leaves it none.
    r.field("vault_dir", c.vault_dir, to_text);
    r.field("readable_width", c.readable_width, to_bool);
    r.field("list_collapsed", c.list_collapsed, to_bool);
  });
}

// Reads one tagged pin. It doesn't use read_record because the fields to read depend on `kind`,
// which has to be known before the right alternative can be built. Keys belonging to the other
// kind are skipped like unknown ones.
Conv<SidebarPinConfig> read_sidebar_pin(const ConfigValue& v) {
  using namespace sections_detail;
  VEK_TRY(const ConfigTable* t, to_record(v, "SidebarPinConfig"));
  RecordReader r(*t);
  if (!r.has("kind")) return Err(ConvError{json::missing_field("kind").message});
  size_t kind = 0;
  r.field("kind", kind, [](const ConfigValue& kv) { return to_variant(kv, kPinKinds); });
  // Has to come before the branch: a failed conversion leaves `kind` at 0, which would otherwise
  // be taken for a security pin.
  if (r.error()) return Err(*r.error());
  SidebarPinConfig out;
  // Index 0 is the position of "security" in kPinKinds.
  if (kind == 0) {
    SidebarPinConfig::Security s;
    // Required for this kind, while `name` may be absent and then stays empty.
    if (!r.has("symbol")) return Err(ConvError{json::missing_field("symbol").message});
    r.field("symbol", s.symbol, to_text);
    r.field("name", s.name, to_text);
    out.pin = std::move(s);
  } else {
    SidebarPinConfig::Workspace w;
    if (!r.has("id")) return Err(ConvError{json::missing_field("id").message});
    r.field("id", w.id, to_text);
    out.pin = std::move(w);
  }
  // Catches failures from the fields read after `kind`, such as a `symbol` that is a number; the
  // reader has kept the first of them.
  if (r.error()) return Err(*r.error());
  return out;
}

// Pins and recent securities are lists of tables. A single malformed entry, such as a pin without
// `kind`, fails its list and with it the whole sidebar section.
Conv<SidebarConfig> read_sidebar(const ConfigValue& v) {
  using namespace sections_detail;
  return read_record<SidebarConfig>(v, "SidebarConfig", [](RecordReader& r, SidebarConfig& c) {
    r.field("pins", c.pins,
            [](const ConfigValue& pv) { return read_list<SidebarPinConfig>(pv, read_sidebar_pin); });
    r.field("recent_securities", c.recent_securities,
            [](const ConfigValue& rv) { return read_list<RecentSecurityConfig>(rv, read_recent); });
  });
}

Conv<SearchConfig> read_search(const ConfigValue& v) {
  return sections_detail::read_record<SearchConfig>(v, "SearchConfig", [](RecordReader& r, SearchConfig& c) {
    r.field("index_path", c.index_path, to_text);
    r.field("favorites", c.favorites, to_text_list);
    // Goes through int64_t in the configuration, so the largest size that can be read is
    // 9223372036854775807.
    r.field("prefix_cache_size", c.prefix_cache_size, to_u64);
    r.field("prefix_cache_ttl_sec", c.prefix_cache_ttl_sec, to_u64);
    r.field("rebuild_on_mismatch", c.rebuild_on_mismatch, to_bool);
  });
}

Conv<AllocationConfig> read_allocation(const ConfigValue& v) {
  return sections_detail::read_record<AllocationConfig>(
      v, "AllocationConfig", [](RecordReader& r, AllocationConfig& c) {
        r.field("default_scheme", c.default_scheme, to_text);
        r.field("target_drift_threshold", c.target_drift_threshold, to_f64);
        r.field("center_summary", c.center_summary, to_text);
        // The configured table replaces the map as a whole; without the key the map stays empty.
        r.field("targets", c.targets, sections_detail::read_targets);
        r.field("session_filter_persist", c.session_filter_persist, to_bool);
        r.field("session_filter_clear_on_view_switch", c.session_filter_clear_on_view_switch, to_bool);
        r.field("last_session_filter", c.last_session_filter, to_text);
      });
}

Conv<PerformanceConfig> read_performance(const ConfigValue& v) {
  return sections_detail::read_record<PerformanceConfig>(
      v, "PerformanceConfig", [](RecordReader& r, PerformanceConfig& c) {
        r.field("risk_free_rate", c.risk_free_rate, to_f64);
        r.field("var_confidence", c.var_confidence, to_f64);
        // Optional member: a configured 0.0 is a present target, distinct from no key at all.
        r.field("sortino_target", c.sortino_target, to_f64);
      });
}

Conv<ImportConfig> read_import(const ConfigValue& v) {
  return sections_detail::read_record<ImportConfig>(v, "ImportConfig", [](RecordReader& r, ImportConfig& c) {
    r.field("skip_review_for_known_layouts", c.skip_review_for_known_layouts, to_bool);
  });
}

// Looks up the whole table under one name, so Missing means there is no section. An empty table is
// Found, with all defaults. The getters below work alike, and each call merges the layers again.
ConfigRead<HoldingsConfig> get_holdings(const LayeredConfig& l) {
  return read_as<HoldingsConfig>(l, "holdings", read_holdings);
}
ConfigRead<StartupConfig> get_startup(const LayeredConfig& l) {
  return read_as<StartupConfig>(l, "startup", read_startup);
}
ConfigRead<UiConfig> get_ui(const LayeredConfig& l) { return read_as<UiConfig>(l, "ui", read_ui); }
ConfigRead<MotionConfig> get_motion(const LayeredConfig& l) {
  return read_as<MotionConfig>(l, "motion", read_motion);
}
ConfigRead<OnboardingConfig> get_onboarding(const LayeredConfig& l) {
  return read_as<OnboardingConfig>(l, "onboarding", read_onboarding);
}
ConfigRead<PaletteConfig> get_palette(const LayeredConfig& l) {
  return read_as<PaletteConfig>(l, "palette", read_palette);
}
ConfigRead<NotesConfig> get_notes(const LayeredConfig& l) {
  return read_as<NotesConfig>(l, "notes", read_notes);
}
ConfigRead<SidebarConfig> get_sidebar(const LayeredConfig& l) {
  return read_as<SidebarConfig>(l, "sidebar", read_sidebar);
}
ConfigRead<SearchConfig> get_search(const LayeredConfig& l) {
  return read_as<SearchConfig>(l, "search", read_search);
}
ConfigRead<AllocationConfig> get_allocation(const LayeredConfig& l) {
  return read_as<AllocationConfig>(l, "allocation", read_allocation);
}
ConfigRead<PerformanceConfig> get_performance(const LayeredConfig& l) {
  return read_as<PerformanceConfig>(l, "performance", read_performance);
}
ConfigRead<ImportConfig> get_import(const LayeredConfig& l) {
  return read_as<ImportConfig>(l, "import", read_import);
}

// Writes the keys read_ui reads. Fields equal to their defaults are written too, so reading the
// result gives the same record.
ConfigValue to_value(const UiConfig& c) {
  return ConfigTable{
      {"theme", c.theme},
      {"hide_amounts", c.hide_amounts},
      {"sidebar_overview_expanded", c.sidebar_overview_expanded},
      {"sidebar_charts_expanded", c.sidebar_charts_expanded},
      {"sidebar_tags_expanded", c.sidebar_tags_expanded},
      {"allocation_exclude_cash", c.allocation_exclude_cash},
      {"font_family", c.font_family},
  };
}

ConfigValue to_value(const MotionConfig& c) {
  return ConfigTable{
      {"enabled", c.enabled},
      {"scale", c.scale},
      {"flash", ConfigTable{{"enabled", c.flash.enabled}}},
      {"transitions_enabled", c.transitions_enabled},
  };
}

ConfigValue to_value(const PaletteConfig& c) {
  return ConfigTable{
      {"favorites", sections_detail::text_array(c.favorites)},
      {"recents", sections_detail::text_array(c.recents)},
  };
}

// Writes each pin with the `kind` tag that read_sidebar_pin needs to choose the alternative,
// spelled as in kPinKinds. List order is kept. An empty `name` is written as an empty string,
// which reads back the same as an absent key.
ConfigValue to_value(const SidebarConfig& c) {
  ConfigArray pins;
  for (const SidebarPinConfig& p : c.pins) {
    if (const auto* s = std::get_if<SidebarPinConfig::Security>(&p.pin)) {
      pins.emplace_back(ConfigTable{{"kind", "security"}, {"symbol", s->symbol}, {"name", s->name}});
    } else {
      // The variant has two alternatives, so a pin that isn't a Security is a Workspace here;
      // adding a third would make std::get throw for it.
      const auto& w = std::get<SidebarPinConfig::Workspace>(p.pin);
      pins.emplace_back(ConfigTable{{"kind", "workspace"}, {"id", w.id}});
    }
  }
  ConfigArray recents;
  for (const RecentSecurityConfig& r : c.recent_securities)
    recents.emplace_back(ConfigTable{{"symbol", r.symbol}, {"name", r.name}});
  return ConfigTable{{"pins", std::move(pins)}, {"recent_securities", std::move(recents)}};
}

ConfigValue to_value(const SearchConfig& c) {
  // Configuration integers are int64_t. Casting a larger count directly would give a negative
  // number, which to_u64 refuses on the next read, making the whole section Invalid. With the
  // limit, 18446744073709551615 is stored as 9223372036854775807, and smaller values are
  // unchanged.
  auto clamp = [](uint64_t n) { return static_cast<int64_t>(std::min<uint64_t>(n, INT64_MAX)); };
  return ConfigTable{
      {"index_path", c.index_path},
      {"favorites", sections_detail::text_array(c.favorites)},
      {"prefix_cache_size", clamp(c.prefix_cache_size)},
      {"prefix_cache_ttl_sec", clamp(c.prefix_cache_ttl_sec)},
      {"rebuild_on_mismatch", c.rebuild_on_mismatch},
  };
}

}  // namespace vek::core::config
