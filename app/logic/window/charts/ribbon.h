#pragma once
// The event ribbon under a chart: the events of the shown window as small ticks, or as
// round markers grouped when close, with the upcoming ones apart at the right end. It
// reports the events under the pointer, and a click on a filing opens its document.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/scene.h"
#include "app/logic/window/charts/events_store.h"
#include "core/chart/time_range.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::ribbon {

// The ribbon's input, shared and replaced whole by its creator.
struct RibbonData {
  std::vector<events_store::EventMarker> events;
  double start = 0;  // Unix seconds; the window is usable only when end - start is positive
  double end = 0;
  uint64_t events_hash = 0;  // the creator's own change check; the ribbon never reads it
  bool detailed = false;     // round grouped markers instead of ticks
  friend bool operator==(const RibbonData&, const RibbonData&) = default;
};
using SharedRibbonData = std::shared_ptr<const RibbonData>;

// The colour and the one-letter glyph of an event kind, shared with the range brush.
core::theme::ThemeToken kind_token(events_store::EventMarkerKind kind);
std::string_view glyph(events_store::EventMarkerKind kind);

// Start and end of a range counted back from `now` (Unix seconds, UTC): presets have no end,
// All neither, Custom runs from its first day's midnight to its last day's last second.
std::pair<std::optional<double>, std::optional<double>> range_window(const core::TimeRange& range,
                                                                     double now);
// The same counted back from the clock's wall time, whole seconds.
std::pair<std::optional<double>, std::optional<double>> range_window(const core::TimeRange& range,
                                                                     const data::Clock& clock);

bool usable(const RibbonData& data);
// Detailed positions are held inside the ribbon; compact ones are not.
double x_of(const RibbonData& data, double width, double t, bool clamp);

// Indexes into the events: those inside the window, and those still to come (flagged and
// after the window, only while the window ended at most a week before now), in list order.
struct Split {
  std::vector<size_t> in_window;
  std::vector<size_t> upcoming;
};
Split split_events(const std::vector<events_store::EventMarker>& events, double start, double end,
                   double now);

// Events within 14 px of a group's first one join it; the centre is their mean position,
// held 10 px inside either end so the marker shows whole.
struct Group {
  std::vector<size_t> members;  // indexes into the events
  double anchor = 0;
  double centre = 0;
};
std::vector<Group> group_events(const RibbonData& data, const std::vector<size_t>& in_window, double width);

// Where the i-th upcoming marker sits, counted from the right end.
double upcoming_x(double width, size_t i);

// The hovered marker: a group, an upcoming event, or none.
struct Target {
  bool upcoming = false;
  size_t index = 0;  // into the groups, or into the upcoming list
  friend bool operator==(const Target&, const Target&) = default;
};
std::optional<Target> find_target(const std::vector<Group>& groups, size_t upcoming, double width,
                                  double hover_x);

// The events under the pointer and where a popup about them is anchored.
struct HoverGroup {
  std::vector<events_store::EventMarker> events;
  double x = 0;
  friend bool operator==(const HoverGroup&, const HoverGroup&) = default;
};

// One ribbon's state. The outputs are the creator's and are written only on a change.
struct Ribbon {
  std::optional<double> hover_x;
  std::optional<reactive::Signal<std::optional<events_store::EventMarker>>> hovered_event;
  std::optional<reactive::Signal<std::optional<HoverGroup>>> hovered_group;
  reactive::Signal<SharedRibbonData> data;
  double width = 0;
  double height = 0;
  std::function<double()> now;  // UTC Unix seconds
  // Receives a filing's web link to open.
  std::function<void(const std::string&)> open_link;
};

std::optional<HoverGroup> hit(const Ribbon& ribbon);

// Pointer handlers. Move and leave update the outputs and ask for a repaint; release
// returns whether it opened a filing, which stops the event there.
void move(Ribbon& ribbon, double x);
void leave(Ribbon& ribbon);
bool release(Ribbon& ribbon, double x, bool primary);

// The radius of a marker holding `count` events, whose count text is `text_width` wide.
double marker_radius(size_t count, bool target, double text_width);

charts::Scene paint(const Ribbon& ribbon, const charts::ChartLook& look, const charts::MeasureText& measure);

}  // namespace vek::app::ribbon
