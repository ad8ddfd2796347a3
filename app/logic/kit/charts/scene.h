#pragma once
// What a chart paints, as plain records: the chart modules turn their data, size and hover
// into a list of paint operations, and the Qt views replay that list with a painter. Keeping
// the geometry here lets every number be tested without pixels. Text sizes come from a
// measuring function the caller hands in (the text engine in the views, a fake in tests).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "core/theme/theme.h"

namespace vek::app::charts {

using core::theme::Color;
using core::theme::ThemeToken;

using app::Point;
using app::Rect;

struct TextStyle {
  std::string family;
  double size = 11;
  uint16_t weight = 400;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextSize {
  double width = 0;
  double height = 0;
};

using MeasureText = std::function<TextSize(std::string_view text, const TextStyle& style)>;

struct CornerRadii {
  double top_left = 0;
  double top_right = 0;
  double bottom_right = 0;
  double bottom_left = 0;
  friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

struct FillRect {
  Rect rect;
  Color color;
};
struct FillRoundedRect {
  Rect rect;
  CornerRadii radii;
  Color color;
  double blur = 0;  // soft edge width, 0 for a sharp one
};
struct StrokeRoundedRect {
  Rect rect;
  double radius = 0;
  Color color;
  double width = 1;
};
struct StrokeLine {
  Point from;
  Point to;
  Color color;
  double width = 1;
};
struct FillPolygon {
  std::vector<Point> points;
  Color color;
};
// A polyline (closed into a polygon outline when asked), optionally dashed: `dash` holds
// on and off lengths in pixels. Round caps and joins where drawings ask for them.
struct StrokePath {
  std::vector<Point> points;
  Color color;
  double width = 1;
  std::vector<double> dash;
  bool closed = false;
  bool round = false;
};
// A filled circle with an outline.
struct Dot {
  Point center;
  double radius = 0;
  Color fill;
  Color stroke;
  double stroke_width = 1;
};
struct DrawText {
  std::string text;
  Point top_left;
  TextStyle style;
  Color color;
};

// What follows is cut to the rectangle, until the next clip; none paints everywhere again.
struct Clip {
  std::optional<Rect> rect;
};

using PaintOp = std::variant<FillRect, FillRoundedRect, StrokeRoundedRect, StrokeLine, FillPolygon,
                             StrokePath, Dot, DrawText, Clip>;
using Scene = std::vector<PaintOp>;

// Leaves out the texts among scene[first, last) that any of `boxes` would cover in part or in
// whole, so what is drawn over them never shows half a label.
void erase_texts_under(Scene& scene, size_t first, size_t last, const std::vector<Rect>& boxes,
                       const MeasureText& measure);

// Whether every coordinate and size of the operation is a finite number; the views skip
// any that is not, so a bad value never reaches the painter.
bool is_finite(const PaintOp& op);

CornerRadii uniform_radii(double radius);
// min(min(width, height)/2, cap), the rounding every chart box uses.
double corner_radius(double width, double height, double cap);

// The theme and the two font families a paint reads.
struct ChartLook {
  core::theme::Theme theme;
  std::string ui_family;
  std::string mono_family;
};

// The ring a chart reached by the keyboard wears: one pixel of BorderFocus inside its edge.
StrokeRoundedRect key_focus_ring(const ChartLook& look, double width, double height);
// The keys' cursor over `count` items moved one step forward or back, wrapping at the ends;
// from none it lands on the first (forward) or the last. None when there are no items.
std::optional<size_t> step_key_cursor(std::optional<size_t> at, size_t count, bool forward);

// The active look, read so the running effect repaints when the theme or the font changes.
ChartLook current_look();
// The look of a given theme with the families as the theme names them (tests, gallery).
ChartLook look_of(core::theme::Theme theme, std::string ui_family);

// The theme's monospace family, resolved with "monospace" as the fallback.
std::string mono_family(const core::theme::Theme& theme);

// Reads the theme and the interface family so that a running repaint effect follows both.
void track_theme();

// A token through its fallback chain.
Color token_color(const ChartLook& look, ThemeToken token);
// A token from the theme's own table only; grey when the theme holds no colour for it.
Color direct_color(const ChartLook& look, ThemeToken token);

// Red, green and blue times `factor` (single precision, truncated, at most 255); alpha kept.
Color brighten(Color c, float factor);
// Alpha times `factor` (single precision) rounded to the nearest integer, at most 255.
Color scale_alpha(Color c, float factor);

}  // namespace vek::app::charts
