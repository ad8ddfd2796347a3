#pragma once
// What the security page's header block reads of the window state: the selection as the
// page navigates with it, the breadcrumb's key and signals, the header snapshot, and the
// tag chip's click.

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/security/breadcrumb.h"
#include "app/logic/pages/security/header_stats.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/state/app_state.h"
#include "core/ids.h"

namespace vek::app::security {

// Each reads the signals it names, so a region's updater follows them.
std::optional<SecurityRef> selected_ref(const state::AppState& s);
BreadcrumbState breadcrumb_state(const state::AppState& s);
BreadcrumbSignals breadcrumb_signals(const state::AppState& s);
HeaderSnapshot header_snapshot(const state::AppState& s);
CompactHeaderSnapshot compact_header_snapshot(const state::AppState& s);
KeyStatsSnapshot key_stats_snapshot(const state::AppState& s);
PeriodReturnsInput period_returns_input(const state::AppState& s);
// The header statistics' texts for the selection, the loaded research and the periods.
StatTexts header_stat_values(const state::AppState& s, core::Date today);

// A tag chip of the page: the tag's page, whose way back leads here.
components::EventFlow open_tag_page(const state::AppState& s, const core::TagId& tag);

}  // namespace vek::app::security
