/*
 * Declares the typed records for the preference sections and the three steps around them. A read
 * function converts a section's own table, a get function finds that table in the merged layers
 * and converts it, and to_value turns a record back into a table for the sections that have one.
 * Records nest as their tables do, and all compare member by member, so two reads can be tested
 * for a change with ==.
 */
#pragma once
// Preference sections of the configuration. Each record's member initialisers are its
// defaults. A section is read whole: unknown keys are skipped, absent keys keep their
// defaults, and one malformed value makes the whole read Invalid (callers then use the
// record with all defaults). Sections written whole are serialised with every field.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/config/readers.h"

namespace vek::core::config {

// ---------------------------------------------------------------- holdings

enum class HoldingsView { Grouped, Flat };
// The reader casts a name's position to this type, so a new enumerator needs its name at the same
// place in the reader's table.
enum class AllocationMode { Portfolio, Account };
// Stored as "trend", "accent" and "palette", matched by position and in exact case.
enum class SparklineColor { Trend, Accent, Palette };

// Nested table `drawer` of the holdings section.
struct DrawerConfig {
  bool enabled = true;
  // Kept as plain text; the reader accepts any string, so code that uses it has to cope with an
  // unknown one.
  std::string default_range = "1Y";
  std::string default_lot_method = "fifo";
  bool show_dividends = true;
  // Configured values outside 0 to 4294967295 are refused, not clamped.
  uint32_t dividend_history_size = 12;
  bool show_lots = true;
  bool double_click_to_open = false;
  friend bool operator==(const DrawerConfig&, const DrawerConfig&) = default;
};

// Nested table `sparkline` of the holdings section; sizes and days share the 32-bit range check,
// and 0 is accepted.
struct SparklineConfig {
  bool enabled = true;
  uint32_t days = 30;
  uint32_t height_px = 16;
  uint32_t width_px = 96;
  SparklineColor color = SparklineColor::Trend;
  bool show_tooltip = true;
  bool animate = false;
  friend bool operator==(const SparklineConfig&, const SparklineConfig&) = default;
};

// Starting filter values as plain text and a number; none of the names is checked on reading.
struct HoldingsFiltersConfig {
  std::string default_account_filter = "all";
  std::string default_type_filter = "all";
  double weight_threshold_pct = 0.0;
  std::string free_text;
  friend bool operator==(const HoldingsFiltersConfig&, const HoldingsFiltersConfig&) = default;
};

struct HoldingsSavedViewsConfig {
  bool recall_default_on_start = true;
  friend bool operator==(const HoldingsSavedViewsConfig&, const HoldingsSavedViewsConfig&) = default;
};

// The largest section, with four nested records. An error in one of them fails this record as a
// whole, so the defaults of the other three come back into force as well.
struct HoldingsConfig {
  HoldingsView default_view = HoldingsView::Grouped;
  std::string default_sort = "market_value";
  AllocationMode allocation_mode = AllocationMode::Portfolio;
  // Used only when the `columns` key is absent; a configured list takes its place entirely, in the
  // configured order.
  std::vector<std::string> columns = {"ticker",       "name",          "quantity",   "price",
                                      "market_value", "cost_basis",    "day_change", "sparkline",
                                      "gain_loss",    "gain_loss_pct", "weight"};
  // Read separately from `columns`; nothing here requires a name to appear in both.
  std::vector<std::string> sticky_columns;
  DrawerConfig drawer;
  SparklineConfig sparkline;
  HoldingsFiltersConfig filters;
  HoldingsSavedViewsConfig saved_views;
  friend bool operator==(const HoldingsConfig&, const HoldingsConfig&) = default;
};

// ---------------------------------------------------------------- window sections

struct StartupConfig {
  // Stays true unless the configuration holds a boolean false for it, as do the three switches
  // below.
  bool defer_snapshot_load = true;
  bool defer_sync_until_ready = true;
  bool defer_index_seed = true;
  bool encryption = true;
  friend bool operator==(const StartupConfig&, const StartupConfig&) = default;
};

struct UiConfig {
  std::string theme = "One Dark Vek";
  bool hide_amounts = false;
  bool sidebar_overview_expanded = true;
  bool sidebar_charts_expanded = true;
  bool sidebar_tags_expanded = true;
  bool allocation_exclude_cash = false;
  // Passed on as ordinary text; reading gives the leading @ no special treatment.
  std::string font_family = "@theme-default";
  friend bool operator==(const UiConfig&, const UiConfig&) = default;
};

// A record for one switch, because the setting sits in its own table: `enabled` under `flash`
// under `motion`.
struct FlashConfig {
  bool enabled = true;
  friend bool operator==(const FlashConfig&, const FlashConfig&) = default;
};

struct MotionConfig {
  bool enabled = true;
  // Integers are accepted too, so `2` reads as 2.0, and no range is applied.
  double scale = 1.0;
  FlashConfig flash;
  bool transitions_enabled = false;
  // Doubles are compared exactly, so a NaN in `scale` makes a record unequal even to itself.
  friend bool operator==(const MotionConfig&, const MotionConfig&) = default;
};

struct OnboardingConfig {
  bool auto_show_first_run = true;
  bool allow_replay = true;
  friend bool operator==(const OnboardingConfig&, const OnboardingConfig&) = default;
};

// Both lists start empty, and to_value writes them even then, as empty sequences.
struct PaletteConfig {
  std::vector<std::string> favorites;
  std::vector<std::string> recents;
  friend bool operator==(const PaletteConfig&, const PaletteConfig&) = default;
};

struct NotesConfig {
  std::optional<std::string> vault_dir;  // none: the notes folder of the data directory
  bool readable_width = true;
  bool list_collapsed = false;
  friend bool operator==(const NotesConfig&, const NotesConfig&) = default;
};

// Tagged by the key `kind` ("security" or "workspace") inside its table.
struct SidebarPinConfig {
  // The first alternative, so a default-constructed pin is a Security with empty strings. Reading
  // insists on `symbol`, so a pin that lacks it is an error and not this default.
  struct Security {
    std::string symbol;
    std::string name;
    friend bool operator==(const Security&, const Security&) = default;
  };
  // `id` is required when read.
  struct Workspace {
    std::string id;
    friend bool operator==(const Workspace&, const Workspace&) = default;
  };
  // Holds exactly one kind. A new alternative also needs a name in the reader's kind table, a
  // branch in read_sidebar_pin and one in to_value.
  std::variant<Security, Workspace> pin;
  friend bool operator==(const SidebarPinConfig&, const SidebarPinConfig&) = default;
};

// `symbol` is required on reading despite its empty initial value; `name` may be absent.
struct RecentSecurityConfig {
  std::string symbol;
  std::string name;
  friend bool operator==(const RecentSecurityConfig&, const RecentSecurityConfig&) = default;
};

// List order is preserved both when reading and when writing.
struct SidebarConfig {
  std::vector<SidebarPinConfig> pins;
  std::vector<RecentSecurityConfig> recent_securities;
  friend bool operator==(const SidebarConfig&, const SidebarConfig&) = default;
};

// ---------------------------------------------------------------- data-page sections

struct SearchConfig {
  std::string index_path = "auto";
  std::vector<std::string> favorites;
  // This default applies when the section is read as a record. get_search_prefix_cache_size
  // doesn't know it and answers Missing for an absent key.
  uint64_t prefix_cache_size = 200;
  uint64_t prefix_cache_ttl_sec = 300;
  bool rebuild_on_mismatch = true;
  friend bool operator==(const SearchConfig&, const SearchConfig&) = default;
};

struct AllocationConfig {
  std::string default_scheme = "asset_class";
  // Here 0.02 and the targets below are both plain doubles, read without scaling: a configured `2`
  // means 2.0, not 0.02.
  double target_drift_threshold = 0.02;
  std::string center_summary = "value_change";
  std::map<std::string, double> targets;  // asset class to target fraction
  bool session_filter_persist = true;
  bool session_filter_clear_on_view_switch = false;
  std::string last_session_filter;
  friend bool operator==(const AllocationConfig&, const AllocationConfig&) = default;
};

struct PerformanceConfig {
  double risk_free_rate = 0.0;
  double var_confidence = 0.95;
  // None when the key is absent, which differs from a configured 0.0.
  std::optional<double> sortino_target;
  friend bool operator==(const PerformanceConfig&, const PerformanceConfig&) = default;
};

struct ImportConfig {
  bool skip_review_for_known_layouts = false;
  friend bool operator==(const ImportConfig&, const ImportConfig&) = default;
};

// ---------------------------------------------------------------- reading

Conv<HoldingsConfig> read_holdings(const ConfigValue& v);
// Takes the section's own table, not the whole configuration; any other kind of value gives an
// "expected struct" error, as with the other section readers.
Conv<StartupConfig> read_startup(const ConfigValue& v);
Conv<UiConfig> read_ui(const ConfigValue& v);
Conv<MotionConfig> read_motion(const ConfigValue& v);
Conv<OnboardingConfig> read_onboarding(const ConfigValue& v);
Conv<PaletteConfig> read_palette(const ConfigValue& v);
Conv<NotesConfig> read_notes(const ConfigValue& v);
// Converts one entry of the `pins` list, not a section, so it has no matching get function.
Conv<SidebarPinConfig> read_sidebar_pin(const ConfigValue& v);
Conv<SidebarConfig> read_sidebar(const ConfigValue& v);
Conv<SearchConfig> read_search(const ConfigValue& v);
Conv<AllocationConfig> read_allocation(const ConfigValue& v);
Conv<PerformanceConfig> read_performance(const ConfigValue& v);
Conv<ImportConfig> read_import(const ConfigValue& v);

// Each under its section name ("holdings", "startup", "ui", …).
ConfigRead<HoldingsConfig> get_holdings(const LayeredConfig& layers);
// Missing when the section doesn't exist, Invalid when any known field fails to convert.
ConfigRead<StartupConfig> get_startup(const LayeredConfig& layers);
ConfigRead<UiConfig> get_ui(const LayeredConfig& layers);
ConfigRead<MotionConfig> get_motion(const LayeredConfig& layers);
ConfigRead<OnboardingConfig> get_onboarding(const LayeredConfig& layers);
ConfigRead<PaletteConfig> get_palette(const LayeredConfig& layers);
ConfigRead<NotesConfig> get_notes(const LayeredConfig& layers);
ConfigRead<SidebarConfig> get_sidebar(const LayeredConfig& layers);
ConfigRead<SearchConfig> get_search(const LayeredConfig& layers);
ConfigRead<AllocationConfig> get_allocation(const LayeredConfig& layers);
ConfigRead<PerformanceConfig> get_performance(const LayeredConfig& layers);
ConfigRead<ImportConfig> get_import(const LayeredConfig& layers);

// ---------------------------------------------------------------- writing whole sections

ConfigValue to_value(const UiConfig& c);
// Gives only the section's table; placing it under its name is left to the caller.
ConfigValue to_value(const MotionConfig& c);
ConfigValue to_value(const PaletteConfig& c);
ConfigValue to_value(const SidebarConfig& c);
// Counts above INT64_MAX are lowered to it, so such a record doesn't read back equal.
ConfigValue to_value(const SearchConfig& c);

}  // namespace vek::core::config
