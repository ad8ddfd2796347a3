#pragma once
// The overview's header band: the total card with the hide-amounts eye, the strip of header
// metric tiles the user orders by dragging and hides with a tile's "×" while customizing,
// the "+" that opens the add-metric menu, and the customize hint under the card.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/overview_grid/metric_catalog.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::overview_grid {

inline constexpr std::string_view kTotalValueCaption = "TOTAL VALUE";
inline constexpr std::string_view kAddMetricLabel = "+";
inline constexpr std::string_view kHideMetricLabel = "\u00d7";
inline constexpr std::string_view kCustomizeHintText = "Right-click any metric or widget to customize";
inline constexpr std::string_view kDismissLabel = "Dismiss";
// The onboarding tour points at the hide-amounts eye under this key.
inline constexpr uint32_t kEyeTourAnchor = 8;
// The strip's gap between tiles.
inline constexpr double kMetricStripGap = 8;

// A tile's "×": the metric hides where it stands (a hidden one shows again at the end),
// then the list is handed to the saver, when there is one.
void hide_metric(customize::PrefList prefs, std::string_view id, const customize::Persist& save);

// The "+" button: the add-metric menu at its left edge, 6 below its bottom (window
// coordinates).
void open_add_metric_menu_below(const state::AppState& s, const Deferral& later, Rect button);
// Where the add-metric request opens the menu: 260 right of the header card's left edge, 4
// below its bottom.
state::WindowPoint add_metric_request_point(Rect header_card);
// The request flag's effect: a true flag asks for one opening on the next turn, when the
// flag goes back to false and the menu opens where `card` then says. False does nothing.
void take_add_metric_request(const state::AppState& s, const Deferral& later,
                             std::function<std::optional<Rect>()> card);

// The eye (amounts shown) or the slashed eye (hidden): 24 × 24 strokes of 2 in
// currentColor with round caps and joins.
std::string_view amount_visibility_svg(bool hidden);

// --- styles ---------------------------------------------------------------------------

using theme::StyleRecord;

StyleRecord header_column_style();
StyleRecord header_card_style();
StyleRecord total_card_style();
StyleRecord total_title_row_style();
StyleRecord eye_toggle_style();
StyleRecord total_value_style();
// A change that reads as nothing ("$0.00 (0.00%)") takes the neutral colour, as on the
// sidebar's card; otherwise the gain or loss colour.
StyleRecord total_change_style(std::string_view change, bool gain);
// The rule between the total and the tiles, not displayed while the tiles lie below it.
StyleRecord header_divider_style(bool tiles_below);
// Whether the header's tiles go below the total: when beside it (a strip `beside` wide) the
// widest has no room, or one would sit alone on a row while below it (`below` wide) none would.
bool header_tiles_below(const std::vector<double>& tile_widths, double beside, double below);
StyleRecord metric_area_style();
StyleRecord metric_row_style();
// Not displayed outside customizing mode.
StyleRecord add_metric_button_style(bool customizing);
// The tile's frame as the strip measures it before its drag looks apply: the sortable
// grid's tile padding, gaps and least width.
StyleRecord metric_tile_frame_style();
StyleRecord metric_tile_caption_style();
// "—" in the tertiary tone whatever the sign; else gain or loss by the sign, when the
// entry has one; else the primary tone.
StyleRecord mono_value_13_5_style(std::string_view text, std::optional<bool> gain);
// The tile's "×" over its card's top-right corner, not displayed outside customizing mode.
StyleRecord corner_badge_style(bool customizing);
// How far the "×" reaches past the card: the tile's room above and right of it.
inline constexpr double kBadgeOverhang = 6;
StyleRecord tile_box_style();
StyleRecord hint_bar_style();

}  // namespace vek::app::overview_grid
