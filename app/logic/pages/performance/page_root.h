#pragma once
// The Performance page's spine without its views: whether there is history to show, the
// flags that enable the toolbar's chips, the measured section heights that size the chart
// box and the widget strip, and the looks of the page's frame and sections. Every derived
// value is stored only when it changed (heights with a half-pixel dead band), so a layout
// pass that moves nothing starts no new one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/empty_state.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

struct PerformancePageState;

inline constexpr std::string_view kPageTitle = "Performance";
inline constexpr std::string_view kNoHistoryTitle = "No price history yet";
inline constexpr std::string_view kNoHistoryMessage =
    "Portfolio performance appears here once price data has been synced.";
inline constexpr std::string_view kNoHistoryOfflineMessage =
    "Vek is offline, so the price history of your holdings hasn't been fetched yet. Performance "
    "fills in once Vek is back online.";
inline constexpr std::string_view kNoHistoryNothingHeldMessage =
    "Nothing is held yet. Import a statement or add an account, and its performance shows here.";
inline constexpr double kMinChartHeight = 200;
inline constexpr double kMinStripHeight = 280;
inline constexpr uint32_t kLastWidget = 3;

// The empty state's panel: chart axes and a rising zig-zag, no actions; offline, its message
// says that the history was not fetched and when it comes. With no account and nothing held
// there is no history to fetch, and it says what brings some, online or not.
components::EmptyStateSpec no_history_spec(bool offline, bool nothing_held = false);

// More than one account is in scope: the accounts whose id is selected (each counted once
// per matching id), or every account while nothing is selected.
bool compare_available(std::span<const std::pair<std::string, std::string>> accounts,
                       std::span<const std::string> selected);
// The four widgets are 0..3; anything stored beyond shows the last.
uint32_t clamped_widget(uint32_t selected);

struct SectionHeights {
  double viewport = 0;
  double toolbar = 0;
  double chart_header = 0;
  double ribbon = 0;
  double metrics = 0;
};
// 200 while the widgets show; else what the other sections leave, never below 200.
double chart_height(bool widgets_visible, const SectionHeights& h);
// What is left under the chart, never below 280.
double widget_strip_height(const SectionHeights& h, double chart);

// Stores `height` when the signal still exists and it moved by more than half a pixel.
bool track_height(reactive::Signal<double> stored, double height);

// The signals the page body makes and keeps: the five measured heights, the two sizes
// computed from them, the chips' two flags and the widget index the strip shows (a click
// on a tab goes back to the window's stored choice).
struct PageLayout {
  reactive::Signal<double> viewport, toolbar, chart_header, ribbon, metrics;
  reactive::Signal<double> chart_height, strip_height;
  reactive::Signal<bool> benchmark_available, compare_available;
  reactive::Signal<uint32_t> widget_index;
};
// The signals with their build-time values and the effects that keep them, in the
// current scope.
PageLayout make_page_layout(const PerformancePageState& page);

// --- looks ------------------------------------------------------------------------------

using theme::StyleRecord;

// "Performance": the page-title size times the scale, title weight, TextPrimary.
StyleRecord page_title_style();
// Full width and height, 32 on every side.
StyleRecord page_frame_style();
// The builder's outer box: full width and height, growing, minimum height 0.
StyleRecord page_outer_style();
// The empty state's column and the holder that lets its panel fill the page.
StyleRecord no_history_column_style();
StyleRecord no_history_holder_style();
// The scroll container: full width and height, growing, minimum height 0.
StyleRecord page_scroll_style();
// The column inside it, full width.
StyleRecord page_column_style();
// The toolbar section: a full-width column with 12 below.
StyleRecord toolbar_section_style();
// The toolbar row: the title, then the controls; wraps when narrow.
StyleRecord toolbar_style();
// The flagged controls' group: pushed to the row's end.
StyleRecord toolbar_trailing_style();
// The picker's holder: 8 above, never shrinking.
StyleRecord picker_holder_style();
// The chart card's holder: full width, 12 below, never shrinking.
StyleRecord chart_card_frame_style();
// The card: the card look, full width, 10 below, never shrinking.
StyleRecord chart_card_style();
// The metrics section: full width, 12 above; its container 8 above.
StyleRecord metrics_section_style();
StyleRecord metrics_holder_style();

}  // namespace vek::app::performance
