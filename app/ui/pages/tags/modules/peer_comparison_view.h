#pragma once
// The tag page's "Peer Comparison" card: the members' comparables (metric-set tabs, table
// and scatter, side by side from 1000 px), the header's member count and its export menu.

#include <optional>

#include "app/logic/pages/tags/modules/comparables.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/fundamentals/comps.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::ui::tags {

inline constexpr std::string_view kNoComparableMembers =
    "Add a security to this tag to compare its members here.";
inline constexpr std::string_view kNoMemberFundamentals =
    "No cached fundamentals yet for this tag's members \u2014 this fills in once they finish loading.";

// The comparison's inputs as they stand, read tracked.
app::tags::CompsInputs comps_inputs(const state::AppState& s, const core::TagId& tag,
                                    const reactive::Signal<core::CompTemplate>& tmpl);

ui::toolkit::View* peer_comparison_body(const state::AppState& s, const core::TagId& tag,
                                        reactive::Signal<core::CompTemplate> tmpl);
// The content of one comparison; `open` is the member action of the table and the scatter.
ui::toolkit::View* peer_comparison_content(const std::optional<app::tags::TagComps>& comps,
                                           reactive::Signal<core::CompTemplate> tmpl, bool wide,
                                           const std::function<void(const std::string&)>& open);
ui::toolkit::View* peer_comparison_caption(const state::AppState& s, const core::TagId& tag);
ui::toolkit::View* comps_table_menu(const state::AppState& s, const core::TagId& tag,
                                    reactive::Signal<core::CompTemplate> tmpl);

}  // namespace vek::app::ui::tags
