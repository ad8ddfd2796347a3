#pragma once
// A chart pane view's state without a display: selection by click, the page's per-pane
// callbacks, everything a pane view owns and the effects that keep it, and what the drawing
// overlay and tools read of it. What a pane shows and its layout are in pane_layout.h, what
// it does under the pointer in pane_pointer.h. The widgets live in app/ui/pages/chart/pane_view.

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
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/pane_layout.h"
#include "app/logic/pages/chart/pane_pointer.h"

namespace vek::app::chart_pane {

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

// --- one pane view's state ----------------------------------------------------------------

using RangeCallback = std::function<void(int64_t, core::TimeRange, bool)>;

// Everything a pane view owns, made in the view's scope and dropped with it.
struct PaneModel {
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
  // The footer width the medium footer takes whole, once the view measured it (0 before).
  state::Signal<double> medium_footer_need;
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
  // A sub-pane's pointer, as the time under it: the pane's readouts follow it as they
  // follow the crosshair.
  state::Signal<std::optional<double>> sub_hover;
  // What every readout of the pane names while the pointer is over it or the crosshair
  // shows: the span, and for one time the price's bar the tooltip names. None: the last.
  state::Signal<std::optional<std::pair<double, double>>> readout_span;
  state::Signal<std::optional<double>> readout_bar;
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

struct PaneModelDeps {
  std::shared_ptr<animation::Scheduler> scheduler;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  RangeCallback on_range;  // empty: ranges go nowhere
};

// The pane's signals over `body` (its window inputs, the page's workspace), first values
// read from the page at once, and every effect of the pane installed in the current scope:
// settings, sizes, the pane body, hover and drawing resets, crosshair mirroring and ticker,
// range notices and commits, legend change and overflow, the readout and its callback entry.
PaneModel make_pane_model(const chart::ChartPageState& page, PaneBodyInputs body, size_t pane_index,
                          size_t pane_count, const PaneModelDeps& deps);

// --- the drawing overlay and the drawing tools over one pane ---------------------------------

// The times of the pane's primary series' cached points.
std::vector<core::Instant> pane_bar_instants(const PaneModel& v);
// The overlay over the pane's plot, its chart spec and hover, working over `page`.
drawing_overlay::Overlay pane_overlay(const PaneModel& v, const workspace::Context& page,
                                      state::Signal<std::vector<state::ContextMenuItem>> menu_items,
                                      state::Signal<std::optional<state::WindowPoint>> menu_position,
                                      std::function<void(const std::string&)> open_note);
// The drawing tools' clicks in this pane; a finished drawing is committed to it.
drawing_tools::CreationInputs pane_creation(const PaneModel& v, const workspace::Context& page);

}  // namespace vek::app::chart_pane
