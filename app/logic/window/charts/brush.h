#pragma once
// The range brush strip under a chart: an overview of a whole series with the chosen
// window on top, dragged by its handles or as a whole to pick a custom range.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/scene.h"
#include "app/logic/window/charts/events_store.h"
#include "core/chart/time_range.h"
#include "reactive/reactive.h"

namespace vek::app::brush {

// Unix seconds and the value; the same pair as a cached chart series' point.
using BrushPoint = std::pair<int64_t, double>;

// The strip's input, shared and replaced whole on every change.
struct BrushData {
  std::optional<std::pair<int64_t, int64_t>> domain;  // honoured only when end > start
  std::vector<BrushPoint> points;                     // ascending in time
  std::vector<events_store::EventMarker> events;      // drawn as ticks
  std::pair<int64_t, int64_t> selection{0, 0};        // 0 at either end: nothing chosen
  friend bool operator==(const BrushData&, const BrushData&) = default;
};
using SharedBrushData = std::shared_ptr<const BrushData>;

// At most 120 points: a copy when there are no more, else 120 buckets of consecutive points
// (each at least one), each the mean of its times (whole seconds, toward zero) and values.
std::vector<BrushPoint> downsample_120(const std::vector<BrushPoint>& points);

// The span the strip covers: the data's domain, else the first to the last point.
struct Domain {
  int64_t start = 0;
  int64_t end = 0;
  double span() const;  // at least one second
  friend bool operator==(const Domain&, const Domain&) = default;
};
std::optional<Domain> domain_of(const BrushData& data);
double x_of(const Domain& domain, double width, double t);
// The whole second under x, x held inside the strip.
int64_t time_at(const Domain& domain, double width, double x);

enum class BrushDrag : uint8_t { StartHandle, EndHandle, Window };

// A window in Unix seconds as other views hand it in or read it out.
using Window = std::pair<double, double>;

// One strip's state. The optional signals are the creator's: a window shown while no drag
// runs (adopted by the next press), whether its dates are labelled, and the window being
// dragged for live previews elsewhere.
struct BrushStrip {
  std::optional<reactive::Signal<std::optional<Window>>> external_range;
  std::optional<reactive::Signal<bool>> show_external_labels;
  std::optional<reactive::Signal<std::optional<Window>>> live_range;
  std::optional<BrushDrag> drag;
  int64_t grab_offset = 0;  // Window drags: pointer time at the press less the selection start
  reactive::Signal<SharedBrushData> data;
  reactive::Signal<core::TimeRange> range;  // a Custom range on release
  double width = 0;
  double height = 0;
  bool moved = false;
  bool hovered = false;
};

// Pointer handlers; each returns whether the strip needs a repaint. The strip never stops an
// event: the view passes every one on.
bool press(BrushStrip& strip, double x);
bool move(BrushStrip& strip, double x, double y);
bool release(BrushStrip& strip, double x, double y);
bool leave(BrushStrip& strip);

// At most this many overview points are drawn in a strip of the width.
size_t overview_limit(double width);

// "Jan 5 – Mar 3, 2024 · 8w": the start without its year when both share one.
std::string range_label_text(core::Date start, core::Date end, const std::string& span);

// Left edges of two label boxes of widths wa and wb wanted centred on xa <= xb in a strip of
// width W: pushed apart around the middle when closer than 4 px, then kept 2 px inside.
std::pair<double, double> place_label_pair(double wa, double wb, double xa, double xb, double W);

charts::Scene paint(const BrushStrip& strip, const charts::ChartLook& look,
                    const charts::MeasureText& measure);

}  // namespace vek::app::brush
