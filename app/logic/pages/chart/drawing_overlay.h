#pragma once
// The pointer front end over a chart pane while no drawing tool is active: selecting,
// moving and reshaping drawings, the selection rectangle, the (time, value) readout, event
// pin hover, opening a note from its pin, starting a note on a day or a dragged range, and
// the drawing menu. It holds no drawings of its own: the pane's live in the workspace and
// every change goes through the page's one commit. Driven by plain pointer records, so all
// of it runs without a display; the widget in app/ui/pages/chart only forwards its events.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/chart/drawing_tools.h"
#include "app/logic/pages/chart/workspace.h"

namespace vek::app::drawing_overlay {

using components::EventFlow;

enum class DragMode : uint8_t { Move, Reshape, Marquee };

struct DragState {
  std::vector<core::Drawing> drawings;  // working copies; empty for a rectangle
  double press_x = 0;
  double press_y = 0;
  DragMode mode = DragMode::Move;
  core::HandleKind handle = core::HandleKind::Body;  // Reshape only
  bool moved = false;                                // the pointer went 3 px from the press
};

// Corners as dragged, not normalised.
struct Marquee {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Marquee&, const Marquee&) = default;
};

struct Readout {
  core::Instant time{};
  core::Decimal value;
  friend bool operator==(const Readout&, const Readout&) = default;
};

// The overlay's own transient state, one set per pane.
struct OverlaySignals {
  state::Signal<std::optional<DragState>> drag;
  state::Signal<std::optional<std::vector<core::Drawing>>> drag_preview;  // what the chart draws instead
  state::Signal<std::optional<Marquee>> marquee;
  state::Signal<std::optional<Readout>> cursor_readout;
  state::Signal<std::optional<std::pair<double, double>>> note_range_start;  // press x, seconds
  state::Signal<std::optional<std::pair<double, double>>> note_range_band;   // start x, current x
  state::Signal<std::optional<size_t>> hovered_pin;                          // into the chart's pins
  state::Signal<std::optional<size_t>> hovered_lane_marker;                  // into the chart's event lines
  state::Signal<std::set<core::DrawingId>> selected;  // the current set, with or without a workspace
};
OverlaySignals make_overlay_signals();

// What one pane's overlay works over.
struct Overlay {
  size_t pane_index = 0;
  workspace::Context page;  // the workspace, its selections, the commit, colour and delete
  state::Signal<std::optional<charts::ChartScale>> transform;  // the plot as last laid out
  state::Signal<std::optional<double>> hover_x;
  state::Signal<std::optional<double>> hover_y;
  state::Signal<std::shared_ptr<const charts::ChartSpec>> spec;
  state::Signal<std::vector<state::ContextMenuItem>> menu_items;
  state::Signal<std::optional<state::WindowPoint>> menu_position;
  // The drawing under the pointer (its index in the pane), while no drag is under way; the
  // crosshair's value box gives way to it. Optional.
  state::Signal<std::optional<size_t>> hovered_drawing;
  std::function<std::vector<core::Instant>()> bar_times;  // the pane's first series; empty: none
  std::function<void(const std::string&)> open_note;      // a note's id, on the Notes page
  OverlaySignals s;
};

struct PointerEvent {
  double x = 0;
  double y = 0;
  uint8_t button = 0;  // 0 primary, 1 secondary, others passed on
  bool shift = false;
  bool alt = false;
  state::WindowPoint origin{};  // the overlay's top-left corner in the window
};

inline constexpr double kDragStart = 3;
inline constexpr double kHandleRadius = 8;
inline constexpr double kPinRadius = 10;
inline constexpr double kLaneRadius = 6;
inline constexpr double kBandMin = 4;
inline constexpr int64_t kMaxShiftSeconds = 3'153'600'000;  // 36,500 days

EventFlow press(const Overlay& o, const PointerEvent& e);
EventFlow move(const Overlay& o, const PointerEvent& e);
EventFlow release(const Overlay& o, const PointerEvent& e);
EventFlow leave(const Overlay& o);
// Escape while a date-range gesture is under way cancels it; any other key passes.
EventFlow escape(const Overlay& o);

// --- shared state functions ---------------------------------------------------------------

std::optional<core::WorkspaceId> workspace_id(const Overlay& o);
// A copy of the pane's drawings; empty without a workspace or past the last pane.
std::vector<core::Drawing> pane_drawings(const Overlay& o);
// The selection of this pane: the remembered one of the workspace, else the overlay's own.
std::set<core::DrawingId> selection(const Overlay& o);
// Writes the overlay's set and, with a workspace, remembers it under (workspace, pane); an
// empty set forgets that entry.
void commit_selection(const Overlay& o, std::set<core::DrawingId> ids);
// Drops an unfinished date-range gesture; nothing when none is under way.
void cancel_note_range(const Overlay& o);
// The Events tab with a new note on `date` (to `end`) about the pane's first subject;
// opening a closed inspector also keeps Events as its last tab.
void open_note_form(const Overlay& o, core::Date date, std::optional<core::Date> end);
core::NoteLinkTarget pane_link(const Overlay& o);

// --- painting -------------------------------------------------------------------------------

// A theme colour's alpha times `factor`, rounded half away from zero, at most 255.
core::theme::Color scaled_alpha(core::theme::Color c, double factor);
// The date-range band (only with a plot) and the selection rectangle, in that order.
charts::Scene paint(const std::optional<std::pair<double, double>>& band,
                    const std::optional<Marquee>& marquee, const std::optional<charts::ChartScale>& transform,
                    const charts::ChartLook& look);

// The spec the chart draws: the stored drawings with the dragged ones in their dragged form,
// the selection's ids, and a tool's preview.
void patch_spec(charts::ChartSpec& spec, const std::optional<std::vector<core::Drawing>>& preview,
                const std::set<core::DrawingId>& selected, const std::optional<core::Drawing>& pending);

}  // namespace vek::app::drawing_overlay
