#pragma once
// Horizontal bars of shares of a whole: either one bar split into a block per entry, or
// one row per entry whose bar is split into the entry's segments.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/scene.h"

namespace vek::app::charts {

struct BarSegment {
  std::string label;
  std::string detail;  // a second tooltip line, often an amount
  double share = 0;    // fraction of the whole
  Color color;
  std::string share_text{};  // the share as the host writes it; empty: share_percent_text of it
  friend bool operator==(const BarSegment&, const BarSegment&) = default;
};

struct BarEntry {
  std::string label;
  std::vector<BarSegment> segments;
  double share = 0;  // fraction of the whole; 1 fills the track
  Color color;
  std::string share_text{};  // the share as the host writes it; empty: share_percent_text of it
  friend bool operator==(const BarEntry&, const BarEntry&) = default;
};

struct SegmentSpan {
  size_t index = 0;
  double start = 0;
  double width = 0;
  friend bool operator==(const SegmentSpan&, const SegmentSpan&) = default;
};

struct SegmentSpans {
  double length = 0;  // the entry's bar
  std::vector<SegmentSpan> spans;
};

// The entry's bar on a track of this width, split in proportion to its segments' shares;
// segments narrower than 1 px take their place but get no span.
SegmentSpans segment_spans(const BarEntry& entry, double track_width);

// The text colour that reads 4.5:1 on a block of this colour: the better of the two bar
// contrast keys, moved toward white or black when even that falls short.
Color contrast_color(Color block, const ChartLook& look);

// What the pointer is over: an entry (single-bar mode) or an entry's segment (row mode).
struct BarHover {
  size_t entry = 0;
  std::optional<size_t> segment;
  friend bool operator==(const BarHover&, const BarHover&) = default;
};
std::optional<BarHover> bar_hit(const std::vector<BarEntry>& entries, bool rows, double width, Point p);

// The tooltip of the hovered piece stands beside it, inside the view's `height`.
Scene bar_chart_scene(const std::vector<BarEntry>& entries, bool rows, double width, double height,
                      std::optional<Point> hover, const ChartLook& look, const MeasureText& measure);

}  // namespace vek::app::charts
