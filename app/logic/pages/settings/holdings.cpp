/*
 * Describes the settings page's holdings fields as data and turns a holdings configuration into
 * the values their controls start from. One table, built on first use, gives each field's key,
 * kind, group, texts and options, while a separate list of keys fixes an order of display. The
 * dotted key ties these together: the order list names it, `holdings_field` looks it up and
 * `holdings_initial_value` branches on it. A new field therefore needs its key spelled the same in
 * the table, the order list and the value lookup. Values that belong to an option list are
 * returned in the spelling of the option's first text.
 */
#include "app/logic/pages/settings/holdings.h"

#include <array>

#include "app/logic/support/config/holdings_columns.h"
#include "core/unicode.h"

namespace vek::app::settings {

namespace {
using K = HoldingsFieldKind;
using G = HoldingsGroup;
using core::config::HoldingsConfig;

// The first text of each option pair is the value compared and kept, the second the label shown.
// Those first texts must agree with what `holdings_initial_value` returns, case included: the
// ranges are upper case ("1Y"), the lot methods lower case ("fifo"). Fields without a fixed list
// to choose from, such as switches, column lists and the account filter, carry empty options.
std::vector<HoldingsField> build_fields() {
  return {
      {"holdings.default_view",
       K::Text,
       G::Main,
       "Default View",
       "Grouped by account",
       {{"grouped", "Grouped by account"}, {"flat", "Flat list"}}},
      {"holdings.default_sort",
       K::Text,
       G::Main,
       "Default Sort",
       "Market value",
       {{"market_value", "Market value"},
        {"ticker", "Ticker"},
        {"day_change", "Day change"},
        {"weight", "Weight"},
        {"gain_loss", "Gain/loss"}}},
      {"holdings.allocation_mode",
       K::Text,
       G::Main,
       "Allocation Mode",
       "Portfolio",
       {{"portfolio", "Portfolio"}, {"account", "By account"}}},
      {"holdings.columns", K::Texts, G::Main, "Visible Columns", "ticker, name, qty, ...", {}},
      {"holdings.sticky_columns", K::Texts, G::Main, "Sticky Columns", "none", {}},
      {"holdings.drawer.enabled", K::Bool, G::Drawer, "Enabled", "on", {}},
      {"holdings.drawer.default_range",
       K::Text,
       G::Drawer,
       "Default Range",
       "1 year",
       {{"1Y", "1 year"}, {"5Y", "5 years"}, {"MAX", "Max"}}},
      {"holdings.drawer.default_lot_method",
       K::Text,
       G::Drawer,
       "Lot Method",
       "FIFO",
       {{"fifo", "FIFO"}, {"lifo", "LIFO"}, {"specific_id", "Specific lot"}}},
      {"holdings.drawer.show_dividends", K::Bool, G::Drawer, "Show Dividends", "on", {}},
      {"holdings.drawer.show_lots", K::Bool, G::Drawer, "Show Lots", "on", {}},
      {"holdings.drawer.double_click_to_open", K::Bool, G::Drawer, "Open on Double-click", "off", {}},
      {"holdings.drawer.dividend_history_size", K::Integer, G::Drawer, "Dividend History", "12",
       number_options({8, 12, 24, 50})},
      {"holdings.sparkline.enabled", K::Bool, G::Sparkline, "Enabled", "on", {}},
      {"holdings.sparkline.days", K::Integer, G::Sparkline, "Days", "30", number_options({10, 30, 60, 90})},
      {"holdings.sparkline.height_px", K::Integer, G::Sparkline, "Height", "16",
       number_options({12, 16, 20, 24})},
      {"holdings.sparkline.width_px", K::Integer, G::Sparkline, "Width", "96", number_options({64, 96, 128})},
      {"holdings.sparkline.color",
       K::Text,
       G::Sparkline,
       "Color",
       "Trend (green/red)",
       {{"trend", "Trend (green/red)"}, {"accent", "Accent"}, {"palette", "Palette"}}},
      {"holdings.sparkline.show_tooltip", K::Bool, G::Sparkline, "Show Tooltip", "on", {}},
      {"holdings.sparkline.animate", K::Bool, G::Sparkline, "Animate on Update", "off", {}},
      {"holdings.saved_views.recall_default_on_start",
       K::Bool,
       G::Filters,
       "Recall starred view on start",
       "on",
       {}},
      {"holdings.filters.free_text", K::FreeText, G::Filters, "Default search text", "\u2014", {}},
      {"holdings.filters.default_account_filter",
       K::AccountFilter,
       G::Filters,
       "Default account filter",
       "All accounts",
       {}},
      {"holdings.filters.default_type_filter",
       K::Text,
       G::Filters,
       "Default type filter",
       "All types",
       {{"all", "All types"},
        {"equity", "Equity"},
        {"etf", "ETF"},
        {"fixed_income", "Fixed Income"},
        {"other", "Other"}}},
  };
}

// Independent of the order in `build_fields`: here "show_lots" comes before "show_dividends",
// there after it. The size is written out, so a 24th key without raising 23 does not compile, and
// a key removed without lowering it leaves an empty key at the end, which `holdings_field` would
// resolve to the first field.
constexpr std::array<std::string_view, 23> kDisplayOrder = {
    "holdings.default_view",
    "holdings.default_sort",
    "holdings.allocation_mode",
    "holdings.columns",
    "holdings.sticky_columns",
    "holdings.drawer.enabled",
    "holdings.drawer.default_range",
    "holdings.drawer.default_lot_method",
    "holdings.drawer.show_lots",
    "holdings.drawer.show_dividends",
    "holdings.drawer.dividend_history_size",
    "holdings.drawer.double_click_to_open",
    "holdings.sparkline.enabled",
    "holdings.sparkline.days",
    "holdings.sparkline.height_px",
    "holdings.sparkline.width_px",
    "holdings.sparkline.color",
    "holdings.sparkline.show_tooltip",
    "holdings.sparkline.animate",
    "holdings.saved_views.recall_default_on_start",
    "holdings.filters.free_text",
    "holdings.filters.default_account_filter",
    "holdings.filters.default_type_filter",
};

// Gives the option value for a colour; the three texts must match the options of
// "holdings.sparkline.color".
std::string_view sparkline_color_key(core::config::SparklineColor c) {
  switch (c) {
    case core::config::SparklineColor::Trend: return "trend";
    case core::config::SparklineColor::Accent: return "accent";
    case core::config::SparklineColor::Palette: return "palette";
  }
  // Reached only by a value outside the three enumerators. With no default case in the switch, a
  // compiler can still warn when a new enumerator is left out.
  return "trend";
}
}  // namespace

// Built once, on the first call, and never changed afterwards, so references to its elements stay
// valid until static objects are destroyed at exit.
const std::vector<HoldingsField>& holdings_fields() {
  static const std::vector<HoldingsField> fields = build_fields();
  return fields;
}

// The span views an array with static storage, so a caller may keep it.
std::span<const std::string_view> holdings_display_order() { return kDisplayOrder; }

// A linear search by exact, case-sensitive key. The reference points into the shared table, not to
// a copy.
const HoldingsField& holdings_field(std::string_view key) {
  for (const HoldingsField& f : holdings_fields())
    if (f.key == key) return f;
  // An unknown key yields the first field, "holdings.default_view", rather than an error, so a
  // misspelled key shows up as that field appearing in its place.
  return holdings_fields().front();
}

// Main has an empty heading, the same text an unknown group gets.
std::string_view holdings_group_heading(HoldingsGroup group) {
  switch (group) {
    case HoldingsGroup::Main: return "";
    case HoldingsGroup::Drawer: return "Drill-down Drawer";
    case HoldingsGroup::Sparkline: return "Sparkline Column";
    case HoldingsGroup::Filters: return "Filters & Saved Views";
  }
  return "";
}

// When `get_holdings` gives no record, the whole record is a default-constructed one; nothing is
// merged field by field here.
core::config::HoldingsConfig holdings_record(const core::config::LayeredConfig& layers) {
  return core::config::get_holdings(layers).value_or(core::config::HoldingsConfig{});
}

// The alternative returned has to suit the field's kind: a bool for switches, a list of texts for
// the column fields, a text for the rest. Numbers also become text, because their options are
// texts: a history size of 12 returns "12", which equals the option `number_options` made from 12.
HoldingsValue holdings_initial_value(const core::config::HoldingsConfig& r, std::string_view key) {
  using core::config::AllocationMode;
  using core::config::HoldingsView;
  if (key == "holdings.default_view")
    return std::string(r.default_view == HoldingsView::Flat ? "flat" : "grouped");
  if (key == "holdings.default_sort") return r.default_sort;
  if (key == "holdings.allocation_mode")
    return std::string(r.allocation_mode == AllocationMode::Account ? "account" : "portfolio");
  if (key == "holdings.columns") return r.columns;
  if (key == "holdings.sticky_columns") return r.sticky_columns;
  if (key == "holdings.drawer.enabled") return r.drawer.enabled;
  // Case is normalised so that a configured "1y" finds the option "1Y"; the lot method below goes
  // the other way, "FIFO" becoming "fifo".
  if (key == "holdings.drawer.default_range") return core::unicode::ascii_upper(r.drawer.default_range);
  if (key == "holdings.drawer.default_lot_method")
    return core::unicode::ascii_lower(r.drawer.default_lot_method);
  if (key == "holdings.drawer.show_dividends") return r.drawer.show_dividends;
  if (key == "holdings.drawer.show_lots") return r.drawer.show_lots;
  if (key == "holdings.drawer.double_click_to_open") return r.drawer.double_click_to_open;
  if (key == "holdings.drawer.dividend_history_size") return std::to_string(r.drawer.dividend_history_size);
  if (key == "holdings.sparkline.enabled") return r.sparkline.enabled;
  if (key == "holdings.sparkline.days") return std::to_string(r.sparkline.days);
  if (key == "holdings.sparkline.height_px") return std::to_string(r.sparkline.height_px);
  if (key == "holdings.sparkline.width_px") return std::to_string(r.sparkline.width_px);
  if (key == "holdings.sparkline.color") return std::string(sparkline_color_key(r.sparkline.color));
  if (key == "holdings.sparkline.show_tooltip") return r.sparkline.show_tooltip;
  if (key == "holdings.sparkline.animate") return r.sparkline.animate;
  if (key == "holdings.saved_views.recall_default_on_start") return r.saved_views.recall_default_on_start;
  // Passed on exactly as configured, spaces included, unlike the two filters below, where blank
  // text means "all".
  if (key == "holdings.filters.free_text") return r.filters.free_text;
  if (key == "holdings.filters.default_account_filter")
    return filter_value_or_all(r.filters.default_account_filter);
  if (key == "holdings.filters.default_type_filter")
    return filter_value_or_all(r.filters.default_type_filter);
  // An unknown key gives an empty text, whatever kind the caller expected.
  return std::string();
}

// Value and label are the same decimal text, in the order given: {8, 12} gives "8" and "12".
std::vector<components::SelectOption> number_options(std::initializer_list<uint32_t> numbers) {
  std::vector<components::SelectOption> out;
  for (const uint32_t n : numbers) out.push_back({std::to_string(n), std::to_string(n)});
  return out;
}

// Trims the ends and leaves case alone: " etf " gives "etf", while an empty or blank text gives
// "all", the value of the "All types" option.
std::string filter_value_or_all(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  // The view refers to the caller's text, so the result is copied into a string of its own before
  // returning.
  return trimmed.empty() ? std::string("all") : std::string(trimmed);
}

// Copies the column table's ids and labels into options on the first call, keeping the table's
// order; later calls return the same list.
const std::vector<components::SelectOption>& holdings_column_catalog() {
  static const std::vector<components::SelectOption> catalog = [] {
    std::vector<components::SelectOption> out;
    for (const config::HoldingsColumnInfo& c : config::holdings_column_table())
      out.push_back({std::string(c.id), std::string(c.label)});
    return out;
  }();
  return catalog;
}

}  // namespace vek::app::settings
