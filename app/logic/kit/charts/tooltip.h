#pragma once
// The hover box every chart paints next to the pointer: rows of a label and an optional
// right-aligned value, an optional colour swatch, emphasised rows in larger, heavier text.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/scene.h"

namespace vek::app::charts {

struct TooltipRow {
  std::string label;
  std::optional<std::string> value;
  Color text_color;
  bool emphasis = false;
  bool has_swatch = false;
  Color swatch_color;
};

struct TooltipLayout {
  Rect box;
  double indent = 0;                // room for the swatch before every label
  std::vector<std::string> labels;  // each row's label, cut with "…" where it does not fit
};

// Width 110 to 320, 17 px per row plus 20; to the right of the anchor unless that crosses
// `right_bound`, then to the left; never closer than 4 px to the top or left edge.
TooltipLayout layout_tooltip(const std::vector<TooltipRow>& rows, Point anchor, double right_bound,
                             const ChartLook& look, const MeasureText& measure);

// Shadows, the box and its rows. Callers pass at least one row.
void paint_tooltip(Scene& scene, const std::vector<TooltipRow>& rows, Point anchor, double right_bound,
                   const ChartLook& look, const MeasureText& measure);

// The box of a chart view that knows its whole size: beside `hovered` (the hovered piece, or
// its label), right of it, else left, below or above, whichever first lies inside `view`
// without covering `hovered` or any of `keep_clear`; when none does, the first side pushed
// inside the view.
TooltipLayout layout_tooltip_beside(const std::vector<TooltipRow>& rows, const Rect& hovered,
                                    const std::vector<Rect>& keep_clear, const Rect& view,
                                    const ChartLook& look, const MeasureText& measure);

// Paints the laid-out box over a chart's scene. The chart's texts the box would cut are
// left out whole, so no label shows half.
void paint_tooltip_over(Scene& scene, const std::vector<TooltipRow>& rows, const TooltipLayout& layout,
                        const ChartLook& look, const MeasureText& measure);

// The longest prefix of whole characters that, followed by "…", is at most `max_width`
// wide; "…" alone when not one character fits; the text itself when it fits.
std::string fit_with_ellipsis(const std::string& text, double max_width, const TextStyle& style,
                              const MeasureText& measure);

}  // namespace vek::app::charts
