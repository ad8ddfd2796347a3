#pragma once
// The Performance page's metrics band: the expanded strip of cards (with its header and
// "Minimize metrics" button, or bare) or the one-line minimised bar, the handlers that
// switch between them and show or hide the widgets, each storing the choice as "true" or
// "false", and the looks of the strip, the bar and the "Widgets" button's wrapper.

#include <optional>
#include <string_view>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/job_slots.h"

namespace vek::app::performance {

struct PerformancePageState;

inline constexpr std::string_view kMetricsTitle = "Metrics";
inline constexpr std::string_view kMinimizeMetricsTooltip = "Minimize metrics";
inline constexpr std::string_view kExpandMetricsTooltip = "Expand metrics";
inline constexpr std::string_view kWidgetsTooltip = "Widgets";
inline constexpr std::string_view kMetricsMinimizedKey = "performance.metrics_minimized";
inline constexpr std::string_view kWidgetsVisibleKey = "performance.widgets_visible";
inline constexpr std::string_view kMetricsSurface = "performance.metrics";

// "Right-click a card to customize".
std::string_view customize_hint_text();
// The 24-unit icons: the downward chevron of "Minimize metrics", the upward one of "Expand
// metrics" (strokes of 2.2 in currentColor, round caps and joins) and the four rounded
// squares of "Widgets" (filled in currentColor).
std::string_view minimize_icon_svg();
std::string_view expand_icon_svg();
std::string_view widgets_icon_svg();

// What the metrics band reads and writes: the page's metrics (which name their currency), the
// preference list with its menu, the two page flags and the settings writer (absent where
// nothing is stored).
struct MetricsContext {
  reactive::Signal<PerformanceMetrics> metrics;
  customize::ModuleGridContext grid;
  reactive::Signal<bool> minimized;
  reactive::Signal<bool> widgets_visible;
  state::SettingSaver writer;
};

// The page's context over the window: the surface's list, menu and saver, the window's
// settings writer. Made in the band's scope: the menu's deferred actions run while it lives.
MetricsContext metrics_context(const state::AppState& s, const PerformancePageState& page);

// The handlers: each switches its flag, then, with a writer, stores the new value.
void minimize_metrics(const reactive::Signal<bool>& minimized, const state::SettingSaver& writer);
void expand_metrics(const reactive::Signal<bool>& minimized, const state::SettingSaver& writer);
void toggle_widgets(const reactive::Signal<bool>& visible, const state::SettingSaver& writer);

// --- looks ------------------------------------------------------------------------------

using theme::StyleRecord;

// The expanded strip with its header: a full-width card.
StyleRecord strip_card_style();
// The header row: full width, centred, gaps 8, padding 12 / 12 / 10 / 6, never shrinking.
StyleRecord strip_header_style();
// The bare strip: a full-width row aligned to the top, gaps 8, 8 above.
StyleRecord bare_strip_style();
// The minimised bar: the card look at full width, 44 tall, centred, padding 12 left and
// right, gaps 8, the pointing hand, the default border while hovered.
StyleRecord minimized_bar_style();
// The bar's items: a row with gaps 18, centred, free to shrink to nothing; a spacer after
// it in the bar takes the free room.
StyleRecord compact_row_style();
// The "Widgets" button's wrapper: not displayed while `hidden`.
StyleRecord widgets_wrapper_style(bool hidden);

}  // namespace vek::app::performance
