#pragma once
// What a pane's event layer draws: the company events of its securities (earnings and
// filings) as markers, and the markers its event switches let through.

#include <optional>
#include <vector>

#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "core/chart/workspace.h"

namespace vek::app::events {

// The earnings and filing markers of the pane's ticker subjects, in date order (subject
// and stored order among equal dates). Each ticker is looked up under its market-data
// symbol, upper-cased; a subject named twice gives its markers twice.
std::vector<events_store::EventMarker> earnings_and_filing_markers(
    const std::vector<core::PaneSubject>& subjects, const state::MarketEventMap& events,
    const std::vector<state::HoldingRow>& rows);

// The stored markers the pane's subjects and switches keep (a Cash marker or a note on
// the portfolio only on a portfolio pane, a note on an account on that account's pane),
// then the computed ones the switches keep, in time order.
std::vector<events_store::EventMarker> filter_visible(
    const std::vector<core::PaneSubject>& subjects, std::vector<events_store::EventMarker> stored,
    std::vector<std::optional<events_store::EventMarker>> computed, const core::EventVisibility& visibility);

}  // namespace vek::app::events
