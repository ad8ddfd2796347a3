#pragma once
// The window's preference tables read into their records. None of them fails: a table
// that is absent, or holds anything that does not convert (however deep), gives the record
// with every default, silently. A table may also be written as an array of its values in
// field order (the order of the members below); surplus values fail it.

#include "core/config/config.h"
#include "core/config/sections.h"

namespace vek::app::config {

// Field order of the array form: theme, hide_amounts, sidebar_overview_expanded,
// sidebar_charts_expanded, sidebar_tags_expanded, allocation_exclude_cash, font_family.
core::config::UiConfig ui_config_from_config(const core::config::LayeredConfig& layers);
// favorites, recents.
core::config::PaletteConfig palette_config_from_config(const core::config::LayeredConfig& layers);
// vault_dir, readable_width, list_collapsed.
core::config::NotesConfig notes_config_from_config(const core::config::LayeredConfig& layers);
// recent_securities, pins.
core::config::SidebarConfig sidebar_config_from_config(const core::config::LayeredConfig& layers);
// index_path, prefix_cache_size, prefix_cache_ttl_sec, rebuild_on_mismatch, favorites.
core::config::SearchConfig search_config_from_config(const core::config::LayeredConfig& layers);
// default_scheme, target_drift_threshold, center_summary, targets, session_filter_persist,
// session_filter_clear_on_view_switch, last_session_filter.
core::config::AllocationConfig allocation_config_from_config(const core::config::LayeredConfig& layers);

// The notes settings after loading the configuration files afresh (load_or_empty).
core::config::NotesConfig load_notes_config();

}  // namespace vek::app::config
