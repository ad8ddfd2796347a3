#pragma once
// The tag pages' background loads: insights and fundamentals of the securities the shown
// page is about (every tagged security on the tags page, one tag's members on a tag
// page), asked for when that set changes; a tag page also asks for its members' price
// series, held ones first.

#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/records.h"
#include "core/records.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

inline constexpr std::string_view kTagsOverviewKey = "__tags_overview__";

// The tickers of the ids in order; unknown ids and empty tickers are left out.
std::vector<std::string> tickers_for_ids(const std::vector<std::string>& ids,
                                         const std::vector<core::Security>& securities);

// (security id, ticker) of a tag's members, held members first. The ticker
// is the holdings row's when held, else the stored security's, else the id itself.
std::vector<std::pair<std::string, std::string>> tag_insight_pairs(
    const std::vector<std::string>& member_ids, const std::vector<state::HoldingRow>& rows,
    const std::vector<core::Security>& securities);

void install_tag_research_effect(const state::AppState& s);

}  // namespace vek::app::window
