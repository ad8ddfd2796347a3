/*
 * Chooses tick values for a chart's value and time axes, and paints ticks and their labels into a
 * scene. The two steps are separate: the tick functions return plain values, while the painters
 * draw the entries held in a `TickSet`, so those must be current before painting. The set also
 * carries the linear step of the value axis from one call to the next.
 */
#include "app/logic/charts/axis.h"

#include <algorithm>
#include <cmath>

#include "app/logic/visibility/visibility.h"

namespace vek::app::charts {

namespace {
namespace axis_detail {

// Clamps the opacity to 0 to 1 before it scales a colour's alpha: 1.3 gives 1 and -0.2 gives 0.
float fade_factor(const TickEntry& e) { return static_cast<float>(std::min(1.0, std::max(e.opacity, 0.0))); }

}  // namespace axis_detail
}  // namespace

std::vector<double> value_axis_ticks(const ChartScale& scale, TickSet& set) {
  // A log axis has no even step. Clearing the stored one means a later switch back to a linear
  // scale starts without a stale step.
  if (is_log(scale)) {
    set.step.reset();
    return log_ticks(scale.y_min, scale.y_max);
  }
  // The previous step goes in and the chosen one is stored, so the result can depend on earlier
  // calls with the same set.
  NiceTicks t = nice_ticks(value_tick_count(scale.bottom - scale.top), set.step, scale.y_min, scale.y_max);
  set.step = t.step;
  return std::move(t.ticks);
}

std::vector<double> time_axis_ticks(const ChartScale& scale, bool at_data,
                                    std::span<const double> data_times) {
  if (at_data) return data_ticks(data_times, scale.x_min, scale.x_max);
  // Unlike the value axis, no step is remembered here: each call starts afresh.
  return nice_ticks(6, std::nullopt, scale.x_min, scale.x_max).ticks;
}

TextStyle axis_label_style(const ChartLook& look) { return {look.mono_family, 10, 400}; }

void paint_value_axis(Scene& scene, const ChartScale& scale, const TickSet& set, const ChartValueKind& kind,
                      bool show_grid, const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  const bool log = is_log(scale);
  for (const TickEntry& e : set.entries) {
    const double y = y_of(scale, e.value);
    const float a = axis_detail::fade_factor(e);
    if (show_grid) {
      scene.push_back(StrokeLine{
          {scale.left, y}, {scale.right, y}, scale_alpha(token_color(look, ThemeToken::ChartGrid), a), 0.5});
    }
    std::string text = log ? log_label(e.value) : format_value(kind, e.value);
    // Masking comes before measuring, so the size used for placement belongs to the text that is
    // drawn.
    if (!log && kind.type == ChartValueKind::Type::Money) text = visibility::mask_amount(text);
    const TextSize size = measure(text, style);
    scene.push_back(DrawText{std::move(text),
                             {scale.right + 6, y - size.height / 2},
                             style,
                             scale_alpha(token_color(look, ThemeToken::TextSecondary), a)});
  }
}

void paint_time_axis(Scene& scene, const ChartScale& scale, const TickSet& set, TimeLabel label,
                     const ChartLook& look, const MeasureText& measure) {
  const TextStyle style = axis_label_style(look);
  for (const TickEntry& e : set.entries) {
    std::string text = timestamp_text(e.value, label);
    // A time without a label text gets no entry in the scene.
    if (text.empty()) continue;
    const double x = x_of(scale, e.value);
    const TextSize size = measure(text, style);
    // Centred under its tick: at x 200 a label 30 wide starts at 185.
    scene.push_back(
        DrawText{std::move(text),
                 {x - size.width / 2, scale.bottom + 6},
                 style,
                 scale_alpha(token_color(look, ThemeToken::TextSecondary), axis_detail::fade_factor(e))});
  }
}

}  // namespace vek::app::charts
