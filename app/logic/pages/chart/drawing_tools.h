#pragma once
// Turning pointer positions on a chart pane into drawings: the pane's screen-to-data
// conversions, anchors (snapped to a bar or to cents), the constructors of every drawing
// kind, the hit test that finds the drawing under the pointer, and the click gestures of the
// drawing tools with their live preview.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/drawing_defaults.h"
#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/pages/chart/page_state.h"
#include "core/chart/drawing.h"
#include "core/chart/drawing_geometry.h"
#include "reactive/reactive.h"

namespace vek::app::drawing_tools {

// The rail's tools, in the order of the active-tool signal.
enum class Tool : uint8_t { Cursor, TrendLine, Horizontal, Vertical, Rect, Channel, Fib, Text, Measurement };

// --- conversions over a pane's plot (pixels in the pane's coordinates, y down) ----------

double time_at(const charts::ChartScale& t, double x);
// Logarithmic only while both bounds are positive; the value is not clamped to the range.
double value_at(const charts::ChartScale& t, double y);
// A single-instant range maps every time to the plot's middle.
double x_at(const charts::ChartScale& t, double time);
// Whole seconds (truncated) as an instant; none outside the instant's range or not finite.
std::optional<core::Instant> instant_of(double seconds);
// None for a non-finite value or one outside the decimal range.
std::optional<core::Decimal> decimal_of(double value);
// The drawing-geometry mapping of the plot: none when its width or height truncates to 0
// or a bound has no decimal form.
std::optional<core::PaneTransform> mapping_of(const charts::ChartScale& t);

// --- anchors and constructors ----------------------------------------------------------

struct PlacedAnchor {
  core::BarAnchor anchor;
  double price = 0;  // the anchor's price as a float, after any rounding to cents
};

// The data point under (x, y): Bar snaps the time to the nearest bar (when there are
// bars), Price rounds the value to cents (ties to even), Off keeps both. None when the
// time has no instant or the value is not finite, so nothing lands at a made-up price.
std::optional<PlacedAnchor> anchor_at(charts::DrawingSnap snap, const charts::ChartScale& t,
                                      std::span<const core::Instant> bars, const std::string& security,
                                      double x, double y);

// TrendLine, Rect, Measurement, Channel (offset 20) and Fib (the levels); none for the others.
std::optional<core::Drawing> two_point_drawing(Tool tool, const core::BarAnchor& first,
                                               const core::BarAnchor& second,
                                               const std::vector<core::Decimal>& levels,
                                               const core::DrawingStyle& style);
// Horizontal (at `price`), Vertical and Text (empty text without one); none for the others.
std::optional<core::Drawing> one_point_drawing(Tool tool, const core::BarAnchor& anchor,
                                               std::optional<std::string> text,
                                               const core::DrawingStyle& style, double price);
core::Drawing parallel_channel(const core::BarAnchor& first, const core::BarAnchor& second,
                               const core::Decimal& offset, const core::DrawingStyle& style);

// --- hit test ----------------------------------------------------------------------------

inline constexpr double kHitTolerance = 6;

// The visible drawing whose box, grown by 6 px, holds the point, a line only within 6 px of
// itself; of several the smallest box (earlier on a tie). Hidden drawings and boxes wholly
// off the plot never hit.
std::optional<core::DrawingId> hit_test(const charts::ChartScale& t, std::span<const core::Drawing> drawings,
                                        double x, double y);
std::set<core::DrawingId> single_id_set(const core::DrawingId& id);

// --- creation gestures -------------------------------------------------------------------

// A gesture under way in one pane: the first anchor, a channel's base line, the preview,
// and where the press that set the first anchor went down (while the button is held).
struct Gesture {
  state::Signal<std::optional<core::BarAnchor>> pending;
  state::Signal<std::optional<std::pair<core::BarAnchor, core::BarAnchor>>> channel_base;
  state::Signal<std::optional<core::Drawing>> preview;
  state::Signal<std::optional<std::pair<double, double>>> pressed_at;
};
Gesture make_gesture();
void clear_gesture(const Gesture& g);

struct CreationInputs {
  size_t pane_index = 0;
  state::Signal<uint8_t> tool;
  state::Signal<state::PaneSelection> selection;
  state::Signal<std::optional<charts::ChartScale>> transform;
  state::Signal<core::config::LayeredConfig> config;
  state::Signal<std::optional<std::string>> colour;  // the rail's swatch; none: the default
  state::Signal<std::optional<chart::TextEntry>> text_entry;
  double text_size = 12;
  std::function<std::vector<core::Instant>()> bar_times;  // the pane's first series
  std::function<std::string()> symbol;                    // the pane's primary symbol
  std::function<void(const core::Drawing&)> append;       // adds to the pane and saves
  Gesture gesture;
};

// A primary press in the focused pane with a drawing tool: one-click tools append at once
// (Text opens the entry), two-click tools keep the first anchor and append on the second,
// the channel takes a third click for its offset. True when the press was used.
bool draw_pointer_down(const CreationInputs& in, double x, double y);
// Follows the pointer with the preview of the gesture under way in the focused pane.
void draw_pointer_move(const CreationInputs& in, double x, double y);
// The primary button's release: after a drag of more than 3 px from the press that set the
// first anchor, the release point is the second click (press, drag and release places a
// line as two clicks do). True when the release was used.
bool draw_pointer_up(const CreationInputs& in, double x, double y);

}  // namespace vek::app::drawing_tools
