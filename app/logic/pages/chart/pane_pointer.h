#pragma once
// What a chart pane does under the pointer, without a display: the drawing gesture it keeps,
// the crosshair it mirrors from the page, the range a drag or a wheel settles on, the
// legend's change over that range and the readout's texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/pages/chart/drawing_overlay.h"
#include "app/logic/pages/chart/drawing_tools.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/pane_records.h"

namespace vek::app::chart_pane {

// --- the drawing gesture ---------------------------------------------------------------

// A point on the chart in its own units: seconds and the value axis.
struct ChartAnchor {
  double time = 0;
  double value = 0;
  friend bool operator==(const ChartAnchor&, const ChartAnchor&) = default;
};

// What the pointer handlers and the drawing overlay share while a drawing is made or moved.
// The reset empties the gesture, its preview and the text entry, and keeps the pointer and
// the drag's outputs.
struct DrawingInteraction {
  state::Signal<std::optional<charts::Point>> pointer;        // kept
  state::Signal<std::optional<ChartAnchor>> anchor_start;     //
  state::Signal<std::vector<ChartAnchor>> anchors;            // placed so far
  state::Signal<std::optional<ChartAnchor>> anchor_end;       //
  state::Signal<std::optional<core::Drawing>> preview;        // the drawing under way
  state::Signal<std::optional<core::DrawingId>> dragged;      // kept
  state::Signal<std::optional<size_t>> grabbed_handle;        //
  state::Signal<std::optional<charts::Point>> press_at;       //
  state::Signal<std::optional<double>> channel_offset;        //
  state::Signal<std::optional<charts::Point>> drag_origin;    // kept
  state::Signal<std::vector<core::Drawing>> drawing_edits;    // kept: the drag's result
  state::Signal<std::optional<size_t>> hovered_drawing;       // kept
  state::Signal<std::optional<chart::TextEntry>> text_entry;  // a pending annotation
  state::Signal<std::optional<std::string>> typed_text;       //
  state::Signal<std::optional<size_t>> selected_drawing;      //
};
DrawingInteraction make_drawing_interaction();
// The text annotation typed at the entry's place on the plot; none for blank text or before
// the plot's first layout.
std::optional<core::Drawing> text_drawing(std::string_view text, const chart::TextEntry& entry,
                                          const std::optional<charts::ChartScale>& frame,
                                          std::optional<std::string> security);
void reset_drawing_interaction(const DrawingInteraction& d);

// --- crosshair ---------------------------------------------------------------------------

// The pane's crosshair state beside the page's shared span.
struct CrosshairMirror {
  size_t pane_index = 0;
  state::Signal<std::optional<std::pair<double, double>>> page_span;
  state::Signal<state::PaneSelection> selection;
  state::Signal<std::optional<std::pair<double, double>>> span;  // what this pane draws
  state::Signal<bool> shown;
  state::Signal<bool> mirroring;
};
// One pass: a selected pane takes the page's span, a pane that mirrored drops it.
void mirror_crosshair(const CrosshairMirror& m);

// Where the pointer is over a pane's plot, in pixels and in chart units.
struct PanePointer {
  double x = 0;
  double time = 0;
  double value = 0;
  friend bool operator==(const PanePointer&, const PanePointer&) = default;
};
// The pointer from the chart's hover outputs and its last scale; none while either is.
std::optional<PanePointer> pane_pointer(std::optional<double> hover_x, std::optional<double> hover_y,
                                        const std::optional<charts::ChartScale>& scale);
// The page's shared position follows the pane's pointer: a move while it is over the plot
// and a leave (with the last position) when it goes; the page's span goes with it.
void publish_pointer(const std::optional<PanePointer>& pointer, std::optional<PanePointer>& last,
                     size_t pane_index, const state::Signal<std::optional<chart::PointerMessage>>& channel,
                     const state::Signal<std::optional<std::pair<double, double>>>& page_span);

// Each series' value over a span: as of its second time (the last point at or before it and
// not before the first); at one time, the hovered bar's (values_at_bar); by series key.
std::map<std::string, double> values_at_span(const charts::ChartSpec& spec, std::pair<double, double> span);
// The values of the bar the tooltip names for time `t`: the point nearest it (the earlier
// series' on a tie), and each series' value at that bar only, none for a series without it.
std::map<std::string, double> values_at_bar(const charts::ChartSpec& spec, double t);
// That bar's time alone; none without a point.
std::optional<double> bar_at(const charts::ChartSpec& spec, double t);
// Each series' value on the bar of time `bar` (within a second), none for a series without
// one that day: a sub-pane reads the day the price's tooltip names, never a neighbour.
std::map<std::string, double> values_on_bar(const charts::ChartSpec& spec, double bar);

// The crosshair overlay's paint over the drawings: nothing without a hover x or before the
// plot's first layout (no frame); the price label only with a hover y; the value box gives
// way while a drawing is selected or hovered, or an event pin shows its details.
struct OverlayInputs {
  std::optional<charts::ChartScale> frame;
  std::optional<double> hover_x;
  std::optional<double> hover_y;
  std::optional<size_t> selected_drawing;
  std::optional<size_t> hovered_drawing;
  bool pin_hovered = false;
};
charts::Scene paint_crosshair_overlay(const OverlayInputs& in, const charts::ChartSpec* spec,
                                      const charts::ChartLook& look, const charts::MeasureText& measure);

// --- range commit after a drag or a wheel ------------------------------------------------

inline constexpr std::chrono::milliseconds kSettleDelay{150};

// What the trailing deadline shares between the drag and the wheel.
struct RangeSettle {
  PaneInteraction interaction;
  state::Signal<core::TimeRange> pane_range;
  size_t pane_index = 0;
  std::function<void(int64_t, core::TimeRange, bool)> on_range;  // the page's range callback
  std::shared_ptr<animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock;
};
// One step of a drag or a wheel over `window` (seconds): the deadline moves 150 ms on, and
// the settle is armed when none was pending.
void push_settle(const RangeSettle& s, std::pair<double, double> window);
// The timer's body: waits out a moved deadline, then commits the window as a custom range.
void settle_tick(const RangeSettle& s);

// --- legend ------------------------------------------------------------------------------

// The change of each row's series from the first point at or after `from` to the last at
// or before `to`, rounded to two decimals; rows without points there keep theirs. True when
// a row changed.
bool legend_change_over_window(std::vector<LegendRow>& rows, const charts::ChartSpec& spec,
                               std::pair<double, double> window);
// Forced, or the entries wider than the legend's room (`legend_room`).
bool legend_overflow(double content_width, bool forced, double room);

// --- readout -------------------------------------------------------------------------------

struct ReadoutEntry {
  std::optional<double> value;
  std::string text;  // the value as the readout writes it, in the chart's kind
  std::string label;
  uint32_t color = 0;  // RGBA
  friend bool operator==(const ReadoutEntry&, const ReadoutEntry&) = default;
};
// "—" without a value; 0 decimals from 1000, 2 from 1, else 4.
std::string readout_value_text(std::optional<double> value);
// A readout value in the kind the chart's axis shows: money as the legend writes it (masked
// while amounts are hidden; reads the switch), a percent change with its sign, "%" and two
// places as the legend's change; else as above.
std::string readout_text(const charts::ChartValueKind& kind, std::optional<double> value);
// A sub-pane's label row, "name value" for each of its lines, the figures at one precision
// chosen by the largest (none from 1,000, two from 1, else four): "MACD 1.75" beside
// "hist 0.53", never "hist 0.5285". Volumes share the largest one's unit ("1.2M", "0.8M"),
// a drawdown reads as a signed percent; "—" for no value or one that is not finite.
std::vector<std::string> sub_pane_label_texts(const std::vector<SubPaneLabel>& labels,
                                              const charts::ChartValueKind& kind);

}  // namespace vek::app::chart_pane
