/*
 * Reads whole sections of the merged configuration into typed structs, one function per section.
 * They all pass their table name, field names and reader to read_or_default, which accepts a
 * section written as a table or as an array of values in field order. A section that is missing or
 * can't be read comes back as the struct's defaults, so callers get no error to handle.
 */
#include "app/logic/support/config/preferences.h"

#include <array>
#include <span>
#include <string_view>

#include "app/logic/support/config/config.h"
#include "core/config/readers.h"

namespace vek::app::config {

namespace {
using core::config::ConfigArray;
using core::config::ConfigTable;
using core::config::ConfigValue;
using core::config::Conv;

// The position of a name decides which array value it receives, here and in the lists below.
// Reordering or inserting names would give the values of an existing array to other settings.
constexpr std::array<std::string_view, 7> kUiFields{"theme",
                                                    "hide_amounts",
                                                    "sidebar_overview_expanded",
                                                    "sidebar_charts_expanded",
                                                    "sidebar_tags_expanded",
                                                    "allocation_exclude_cash",
                                                    "font_family"};
constexpr std::array<std::string_view, 2> kPaletteFields{"favorites", "recents"};
constexpr std::array<std::string_view, 3> kNotesFields{"vault_dir", "readable_width", "list_collapsed"};
constexpr std::array<std::string_view, 2> kSidebarFields{"recent_securities", "pins"};
constexpr std::array<std::string_view, 5> kSearchFields{
    "index_path", "prefix_cache_size", "prefix_cache_ttl_sec", "rebuild_on_mismatch", "favorites"};
constexpr std::array<std::string_view, 7> kAllocationFields{
    "default_scheme",         "target_drift_threshold",
    "center_summary",         "targets",
    "session_filter_persist", "session_filter_clear_on_view_switch",
    "last_session_filter"};

// R is deduced from the reader, which ties each section to its struct. The fallback covers the
// section as a whole: when the reader fails, even the values that were fine are replaced by
// defaults.
template <class R>
R read_or_default(const core::config::LayeredConfig& layers, std::string_view key,
                  std::span<const std::string_view> fields, Conv<R> (*read)(const ConfigValue&)) {
  // Every key here is one top-level table name.
  ConfigTable merged = layers.merged();
  auto found = merged.find(key);
  if (found == merged.end()) return R{};
  // `merged` is a local copy, so the section can be rewritten and moved from in place without
  // touching the caller's layers.
  ConfigValue& v = found->second;
  // The array form names its values by field order.
  if (ConfigArray* values = std::get_if<ConfigArray>(&v.v)) {
    // More values than names can't be matched up, so the section is dropped. For palette, two
    // values become favorites and recents, while three give the defaults. A shorter array is
    // accepted, and the names left over are simply absent from the table.
    if (values->size() > fields.size()) return R{};
    ConfigTable table;
    for (size_t i = 0; i < values->size(); ++i) table[std::string(fields[i])] = std::move((*values)[i]);
    // `values` points into `v`, so the table is built completely before this assignment destroys
    // the array.
    v = ConfigValue(std::move(table));
  }
  auto r = read(v);
  return r ? std::move(r).value() : R{};
}
}  // namespace

core::config::UiConfig ui_config_from_config(const core::config::LayeredConfig& layers) {
  return read_or_default(layers, "ui", kUiFields, &core::config::read_ui);
}

core::config::PaletteConfig palette_config_from_config(const core::config::LayeredConfig& layers) {
  return read_or_default(layers, "palette", kPaletteFields, &core::config::read_palette);
}

core::config::NotesConfig notes_config_from_config(const core::config::LayeredConfig& layers) {
  return read_or_default(layers, "notes", kNotesFields, &core::config::read_notes);
}

core::config::SidebarConfig sidebar_config_from_config(const core::config::LayeredConfig& layers) {
  return read_or_default(layers, "sidebar", kSidebarFields, &core::config::read_sidebar);
}

core::config::SearchConfig search_config_from_config(const core::config::LayeredConfig& layers) {
  return read_or_default(layers, "search", kSearchFields, &core::config::read_search);
}

core::config::AllocationConfig allocation_config_from_config(const core::config::LayeredConfig& layers) {
  return read_or_default(layers, "allocation", kAllocationFields, &core::config::read_allocation);
}

// Loads the configuration files on each call; with layers already at hand,
// notes_config_from_config avoids that.
core::config::NotesConfig load_notes_config() { return notes_config_from_config(load_or_empty()); }

}  // namespace vek::app::config
