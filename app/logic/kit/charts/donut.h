#pragma once
// A ring chart of the shares of a whole: one outer slice per group, an optional inner ring
// of each slice's sub-slices within its angle, a text block in the middle. Angles run
// clockwise from twelve o'clock.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/scene.h"
#include "core/currency.h"

namespace vek::app::charts {

// `share_text` is the share of the portfolio the hover names, as the host shows it beside
// the chart; when empty the hover writes the value's share of the ring.
struct DonutChild {
  std::string label;
  std::string detail;
  double value = 0;
  Color color;
  std::string share_text{};
  friend bool operator==(const DonutChild&, const DonutChild&) = default;
};

struct DonutSlice {
  std::string label;
  std::vector<DonutChild> children;
  double value = 0;
  Color color;
  std::string share_text{};
  friend bool operator==(const DonutSlice&, const DonutSlice&) = default;
};

// The order of the amount, label and percent lines in the middle while a slice is hovered.
enum class DonutCenterSummary : uint8_t { AmountFirst, PercentFirst, LabelFirst };

struct DonutGeometry {
  double cx = 0;
  double cy = 0;
  double outer = 0;        // R
  double thickness = 0;    // of the outer ring
  double inner = 0;        // r
  double child_outer = 0;  // ro, 4 px inside the outer ring
  double child_thickness = 0;
  double child_inner = 0;  // ri
};
DonutGeometry donut_geometry(double width, double height);

// Clockwise from twelve o'clock, 0 to 2π.
double pointer_angle(const DonutGeometry& g, Point p);

// The outline of a ring segment; with no inner radius it closes at the centre.
std::vector<Point> ring_path(Point centre, double outer, double inner, double start, double sweep);

struct DonutState {
  bool pointer_inside = false;
  Point pointer;
  std::optional<size_t> hovered_slice;
  std::optional<std::pair<size_t, size_t>> hovered_child;
  std::vector<DonutSlice> slices;
  std::string center_title;
  std::string center_subtitle;
  double width = 0;
  double height = 0;
  bool show_children = false;
  DonutCenterSummary center_summary = DonutCenterSummary::AmountFirst;
  core::Currency currency = core::Currency::USD;
};

struct DonutHit {
  size_t slice = 0;
  std::optional<size_t> child;
  friend bool operator==(const DonutHit&, const DonutHit&) = default;
};
// The sub-slice under the point (inner ring, while shown) or else the outer slice; the
// spans include the gaps between slices.
std::optional<DonutHit> donut_hit(const DonutState& state, Point p);
// The outer slice only, as a primary click sees it.
std::optional<size_t> donut_outer_hit(const DonutState& state, Point p);

// Where the keys stand on the slices, in order: the middle of the outer ring at the middle of
// each slice's angle, where the pointer hovers and presses it. A slice without a share has no
// angle the pointer could reach, and no point.
std::vector<Point> donut_key_points(const DonutState& state);

// Each returns whether the view needs a repaint.
bool pointer_move(DonutState& state, Point p);
bool pointer_leave(DonutState& state);
void set_show_children(DonutState& state, bool show);
bool set_size(DonutState& state, double width, double height);

// The three hover lines in the order the summary setting asks for.
std::vector<std::string> center_lines(DonutCenterSummary order, std::string amount, std::string label,
                                      std::string percent);

// The text laid out at the requested size, or smaller (down to 8) until it fits the width.
struct FittedText {
  TextStyle style;
  TextSize size;
};
FittedText fit_text(const std::string& text, TextStyle style, double max_width, const MeasureText& measure);

Scene donut_scene(const DonutState& state, const ChartLook& look, const MeasureText& measure);

}  // namespace vek::app::charts
