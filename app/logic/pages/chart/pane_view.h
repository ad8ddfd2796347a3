#pragma once
// The per-pane state of a chart pane view and the rules it follows: the settings it reads,
// its plot heights and width class, its frame and layer styles, selection by click, the
// crosshair it mirrors from the page, the drawing gesture it keeps, the range a drag or a
// wheel settles on, and the legend's change over that range. The widgets live in
// app/ui/pages/chart/pane_view; everything here runs without a display.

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
#include "app/logic/pages/chart/pane_body.h"

namespace vek::app::chart_pane {

// --- settings --------------------------------------------------------------------------

bool show_grid_setting(const core::config::LayeredConfig& config);
// A finite number above 0, else 12.
double text_size_setting(const core::config::LayeredConfig& config);
bool clip_non_positive_setting(const core::config::LayeredConfig& config);
bool fib_extend_setting(const core::config::LayeredConfig& config);
// The sub-pane height from its text: below 5 a fraction of 700 px, clamped to 80..280;
// 140 when it does not parse.
double sub_pane_height_of(std::string_view text);
double sub_pane_height_setting(const core::config::LayeredConfig& config);
// Every setting the pane body follows, read at once.
PaneSettings pane_settings(const core::config::LayeredConfig& config);

// --- what a pane shows -----------------------------------------------------------------

// No workspace: All; a pane past the last: the workspace's; else the pane's own or the
// workspace's.
core::TimeRange effective_time_range(const std::optional<core::ChartWorkspace>& workspace, size_t pane_index);
core::Normalize pane_normalize(const std::optional<core::ChartWorkspace>& workspace, size_t pane_index);
// A copy of pane N's indicators; empty without a workspace or past the last pane.
std::vector<core::IndicatorInstance> pane_list_at(const std::optional<core::ChartWorkspace>& workspace,
                                                  size_t pane_index);
// Same variant and, for a custom range, the same dates.
bool same_range(const core::TimeRange& a, const core::TimeRange& b);

inline constexpr size_t kLayoutCapacity[] = {1, 2, 2, 3, 4};  // by preset
// max(1, min(capacity of the preset, panes)).
size_t pane_view_count(core::LayoutPreset preset, size_t panes);
// (preset, pane count) of the shown workspace; Single with none without one.
std::pair<core::LayoutPreset, size_t> layout_key(const std::optional<core::ChartWorkspace>& workspace);

// Each shown sub-pane's height: the setting's (clamped to 80..280), or less when the pane
// has not the room, so that every sub-pane fits under a main plot of min(180, 40 % of the
// pane); never under 40 px. A pane of unknown height (0) takes the setting's.
inline constexpr double kSubPaneLeast = 40;
double sub_pane_share(double pane_height, size_t sub_panes, double sub_pane_height);
// The main plot's height: what the sub-panes leave; never under 180 px without sub-panes,
// nor under 60 px with them.
double main_plot_height(double pane_height, size_t sub_panes, double sub_pane_height);
// The sub-pane column's height: (n − 1) × 2 + n × the share in a pane of that height.
double sub_pane_column_height(size_t sub_panes, double sub_pane_height, double pane_height = 0);

// A pane's least usable height: the main plot's 180 with the value row and the footer under
// it. A layout with two panes stacked needs two and the divider; on a shorter page the
// panes keep that height and scroll.
inline constexpr double kPaneLeastHeight = 260;
double pane_host_least_height(core::LayoutPreset preset);

enum class PaneWidthClass : uint8_t { Wide = 0, Medium = 1, Narrow = 2 };
PaneWidthClass initial_width_class(double width);
// With hysteresis: a class is kept through 20 px past its threshold.
PaneWidthClass width_class(PaneWidthClass previous, double width);

// --- styles ----------------------------------------------------------------------------

// No border with fewer than two panes; else the primary pane thickest, the selected ones
// next, the rest in the subtle border.
theme::StyleRecord frame_style(const state::PaneSelection& selection, size_t pane_index, size_t pane_count);
// Left 8, top 6 over the plot, at most max(header_width − 16, 256) wide.
theme::StyleRecord legend_box_style(std::optional<double> header_width);
// Where the legend box sits over the plot's top left corner.
inline constexpr charts::Point kLegendPlace{8, 6};
theme::StyleRecord control_box_style(bool shown);
theme::StyleRecord empty_layer_style(bool shown);
theme::StyleRecord sub_pane_column_style(size_t sub_panes, double sub_pane_height, double pane_height = 0);
theme::StyleRecord sub_pane_entry_style(size_t slot, size_t sub_panes, double sub_pane_height,
                                        double pane_height = 0);
theme::StyleRecord pill_style();
// "LIN", "%", "LOG".
std::string scale_label(core::Normalize normalize);

// --- selection and callbacks -------------------------------------------------------------

// Shift toggles the pane in the set (the primary stays inside it); a plain click selects
// only this pane.
void pane_click_select(const state::Signal<state::PaneSelection>& selection, size_t pane_index, bool shift);
// A secondary press selects the pane alone and records the context menu's target and where
// the window shows it.
void pane_secondary_press(const state::Signal<state::PaneSelection>& selection,
                          const state::Signal<std::optional<chart::ContextTarget>>& target,
                          const state::Signal<std::optional<state::WindowPoint>>& position, size_t pane_index,
                          std::optional<double> time, state::WindowPoint at);
// Stores a measured size when it moved by more than half a pixel.
void track_size(const state::Signal<double>& size, double measured);

// The pane's entry in the page's per-pane callbacks; its work runs on the next turn.
struct PaneCallback {
  std::shared_ptr<const int> owner;  // tells this pane view's entry from a newer one's
  std::function<void()> run;
  void operator()() const {
    if (run) run();
  }
};
using CallbackMap = std::map<size_t, std::function<void()>>;
// Puts the entry under the index, replacing an older view's. Returns the owner token.
std::shared_ptr<const int> register_pane_callback(CallbackMap& map, size_t pane_index,
                                                  std::shared_ptr<animation::Scheduler> scheduler,
                                                  std::function<void()> work);
// Removes the entry only when it is still this view's.
void unregister_pane_callback(CallbackMap& map, size_t pane_index, const std::shared_ptr<const int>& owner);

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

// Each series' value as of the span's second time (the last point at or before it and not
// before the first); by series key.
std::map<std::string, double> values_at_span(const charts::ChartSpec& spec, std::pair<double, double> span);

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
// a drawdown reads as a signed percent; "—" for a value that is not finite.
std::vector<std::string> sub_pane_label_texts(const std::vector<SubPaneLabel>& labels,
                                              const charts::ChartValueKind& kind);

// --- one pane view's state ----------------------------------------------------------------

using RangeCallback = std::function<void(int64_t, core::TimeRange, bool)>;

// Everything a pane view owns, made in the view's scope and dropped with it.
struct PaneViewState {
  size_t pane_index = 0;
  size_t pane_count = 1;
  PaneBodyInputs body;  // the chart description, sub-panes, legend and interaction the pane body fills
  DrawingInteraction drawing;
  state::Signal<double> sub_pane_height;
  state::Signal<core::TimeRange> time_range;
  state::Signal<core::Normalize> normalize;
  state::Signal<std::optional<std::string>> workspace_id;
  state::Signal<core::TimeRange> pane_range;  // what a drag or a wheel settled on
  state::Signal<double> pane_height;
  state::Signal<double> main_plot_height;
  state::Signal<double> pane_width;
  state::Signal<PaneWidthClass> width_class;
  state::Signal<std::optional<double>> header_width;
  // The chart view's hover outputs (pixels over the plot) and the frame it last drew.
  state::Signal<std::optional<double>> hover_x;
  state::Signal<std::optional<double>> hover_y;
  state::Signal<std::optional<charts::ChartScale>> plot_frame;
  // What the chart views draw: the body's specs as shared values.
  state::Signal<std::shared_ptr<const charts::ChartSpec>> shared_spec;
  std::array<state::Signal<std::shared_ptr<const charts::ChartSpec>>, kSubPaneSlots> sub_specs;
  state::Signal<std::optional<std::pair<double, double>>> crosshair_span;
  state::Signal<bool> crosshair_shown;
  state::Signal<bool> mirroring;
  state::Signal<bool> crosshair_active;
  state::Signal<bool> tick_running;
  state::Signal<uint32_t> crosshair_tick;
  state::Signal<std::map<std::string, double>> crosshair_values;  // by series key
  state::Signal<double> legend_content_width;
  state::Signal<double> legend_height;  // the legend box over the plot; the data keeps clear of it
  state::Signal<double> legend_width;
  state::Signal<bool> legend_overflow;
  state::Signal<double> legend_room;     // the entries' widest, clear of the value axis's labels
  state::Signal<bool> overlay_hit_test;  // the drawing overlay takes the pointer
  state::Signal<std::vector<ReadoutEntry>> readout;
  // The legend: the pointer over its strip, and the pane's indicators as it last showed them.
  state::Signal<bool> legend_hovered;
  state::Signal<std::vector<core::IndicatorInstance>> pane_indicators;
  // The wheel: whether it was used, and whether it started from the unzoomed window; the
  // deadline it shares with the drag.
  state::Signal<bool> wheel_used;
  state::Signal<bool> wheel_started_unzoomed;
  RangeSettle settle;
  std::shared_ptr<const int> callback_owner;
  // The drawing overlay's transient state and a drawing tool's gesture under way.
  drawing_overlay::OverlaySignals overlay;
  drawing_tools::Gesture gesture;
};

struct PaneViewDeps {
  std::shared_ptr<animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  RangeCallback on_range;  // empty: ranges go nowhere
};

// The pane's signals over `body` (its window inputs, the page's workspace), first values
// read from the page at once, and every effect of the pane installed in the current scope:
// settings, sizes, the pane body, hover and drawing resets, crosshair mirroring and ticker,
// range notices and commits, legend change and overflow, the readout and its callback entry.
PaneViewState make_pane_view(const chart::ChartPageState& page, PaneBodyInputs body, size_t pane_index,
                             size_t pane_count, const PaneViewDeps& deps);

// --- the drawing overlay and the drawing tools over one pane ---------------------------------

// The times of the pane's primary series' cached points.
std::vector<core::Instant> pane_bar_instants(const PaneViewState& v);
// The overlay over the pane's plot, its chart spec and hover, working over `page`.
drawing_overlay::Overlay pane_overlay(const PaneViewState& v, const workspace::Context& page,
                                      state::Signal<std::vector<state::ContextMenuItem>> menu_items,
                                      state::Signal<std::optional<state::WindowPoint>> menu_position,
                                      std::function<void(const std::string&)> open_note);
// The drawing tools' clicks in this pane; a finished drawing is committed to it.
drawing_tools::CreationInputs pane_creation(const PaneViewState& v, const workspace::Context& page);

}  // namespace vek::app::chart_pane
