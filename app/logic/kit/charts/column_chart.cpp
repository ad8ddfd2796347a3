/*
 * Builds the scene of a grouped column chart, with the legend above the plot, value labels to its
 * right and group labels below. The plot rectangle and a value range that includes zero are
 * settled first, since the later positions derive from them. Grid, zero line, legend and group
 * labels are pushed before the columns, and the details box of the hovered group comes last, so it
 * lies on top. Nothing is kept between calls: the hovered group is worked out anew from the
 * pointer. A view too small for a plot gives an empty scene, while a chart without values gets
 * just a baseline and its legend.
 */
#include "app/logic/kit/charts/column_chart.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/charts/ticks.h"
#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/money.h"

namespace vek::app::charts {

namespace {
constexpr double kLeft = 8;
// Room above the plot for the legend, which is laid out in the top 22 px.
constexpr double kTop = 32;

// Holds references only, so it must not outlive the look and the measure function it was built
// from.
struct Texts {
  const ChartLook& look;
  const MeasureText& measure;
  TextStyle ui() const {
    return {look.ui_family, look.theme.fonts.size_caption * look.theme.fonts.scale, 400};
  }
  TextStyle mono() const {
    return {look.mono_family, look.theme.fonts.size_caption * look.theme.fonts.scale, 400};
  }
};

// A series beyond the end of the colour list takes the secondary text colour, so a short list is
// never read out of bounds.
Color series_colour(const ColumnChart& chart, size_t j, const ChartLook& look) {
  return j < chart.colours.size() ? chart.colours[j] : token_color(look, ThemeToken::TextSecondary);
}

// Money amounts follow the hide-amounts switch; percents and counts stay.
// The tooltip has room for whole amounts: money in full ("$6,100.00" beside "-$450.00"), never
// the axis's compact form, which would put "$6.1K" beside "-$450.00".
std::string tooltip_value_text(const ChartValueKind& kind, double v) {
  if (kind.type != ChartValueKind::Type::Money) return masked_value_text(kind, v);
  const std::optional<core::Decimal> exact =
      std::isfinite(v) ? core::Decimal::from_double_exact(v) : std::nullopt;
  // The dash comes before the masking step, so an amount that is not finite or has no exact
  // decimal shows it even while amounts are hidden.
  if (!exact) return "\u2014";
  const std::string text = core::Money{*exact, kind.currency}.fmt();
  return kind.masked_money() ? visibility::mask_amount(text) : text;
}

void paint_baseline(Scene& scene, const Rect& plot, const ChartLook& look) {
  scene.push_back(FillRect{{plot.x0, plot.y1 - 0.5, plot.x1, plot.y1 + 0.5},
                           token_color(look, ThemeToken::BorderSubtle)});
}

void paint_legend(Scene& scene, const ColumnChart& chart, double width, const Texts& t) {
  // Also guards the unsigned `size() - 1` below, which would wrap for an empty list.
  if (chart.series.empty()) return;
  const TextStyle style = t.ui();
  std::vector<TextSize> sizes;
  // Each entry is a 9 px swatch, a 6 px gap and its name, with 14 px between entries. Names 30 and
  // 40 wide make 14 + 45 + 55 = 114, so in a 300 px view the row starts at 93. These sums must
  // match the steps of `x` in the loop below, or the row is no longer centred.
  double row = 14 * static_cast<double>(chart.series.size() - 1);
  for (const std::string& name : chart.series) {
    sizes.push_back(t.measure(name, style));
    row += sizes.back().width + 15;
  }
  double x = std::max((width - row) / 2, 8.0);
  const Color text = token_color(t.look, ThemeToken::TextSecondary);
  for (size_t i = 0; i < chart.series.size(); ++i) {
    scene.push_back(
        FillRoundedRect{{x, 6.5, x + 9, 15.5}, uniform_radii(2), series_colour(chart, i, t.look)});
    scene.push_back(DrawText{chart.series[i], {x + 15, (22 - sizes[i].height) / 2}, style, text});
    x += sizes[i].width + 15 + 14;
  }
}
}  // namespace

std::optional<Rect> column_plot(double width, double height) {
  if (width < 20 || height < 40) return std::nullopt;
  // The 52 px on the right hold the value labels and the 22 px below hold the group labels. With
  // the minimum of 12 px each way, a plot needs a view at least 72 wide and 66 high.
  const Rect plot{kLeft, kTop, std::max(width - 52, 9.0), std::max(height - 22, 33.0)};
  if (plot.height() < 12 || plot.width() < 12) return std::nullopt;
  return plot;
}

std::optional<std::pair<double, double>> column_range(const std::vector<ColumnGroup>& groups) {
  // Starting both ends at zero keeps zero in the range, so every column can grow from the zero
  // line.
  double lo = 0;
  double hi = 0;
  for (const ColumnGroup& g : groups) {
    for (const auto& v : g.values) {
      if (!v || !std::isfinite(*v)) continue;
      lo = std::min(lo, *v);
      hi = std::max(hi, *v);
    }
  }
  // With nothing but zeros, or no finite value, a range of 0 to 1 avoids a division by zero when
  // values are placed.
  if (lo == 0 && hi == 0) return std::pair{0.0, 1.0};
  const double d = std::abs(hi - lo);
  const double pad = std::max(0.08 * d, 0.001 * d);
  // Only an end away from zero is padded: values up to 100 give 0 to 108, so the columns still
  // stand on the bottom edge, while -50 and 50 give -58 to 58.
  if (hi > 0) hi += pad;
  if (lo < 0) lo -= pad;
  if (!(hi > lo)) return std::nullopt;
  return std::pair{lo, hi};
}

std::vector<double> column_ticks(double lo, double hi, double plot_height, std::optional<double> min_step) {
  // About one label per 36 px, two to five intervals.
  const auto intervals = static_cast<unsigned>(std::clamp(std::floor(plot_height / 36), 2.0, 5.0));
  return round_ticks(lo, hi, intervals, min_step);
}

std::optional<size_t> hovered_group(const Rect& plot, size_t group_count, std::optional<Point> hover) {
  if (!hover || group_count == 0) return std::nullopt;
  const auto [x, y] = *hover;
  // The hover zone reaches 4 px above the plot and 16 px below it, so pointing at a group's label
  // also selects the group.
  if (x < plot.x0 || x > plot.x1 || y < 28 || y > plot.y1 + 16) return std::nullopt;
  const double k = std::floor((x - plot.x0) / (plot.width() / static_cast<double>(group_count)));
  // The plot's right edge passes the test above yet divides to exactly `group_count`, one past the
  // last group.
  if (k < 0 || k >= static_cast<double>(group_count)) return std::nullopt;
  return static_cast<size_t>(k);
}

size_t group_label_step(double group_width, double widest_label_width) {
  if (widest_label_width <= 0) return 1;
  // Labels keep 10 px between them: a widest label of 50 in groups 20 wide gives 60 / 20, so every
  // third group is labelled.
  return static_cast<size_t>(std::max(std::ceil((widest_label_width + 10) / group_width), 1.0));
}

Scene column_chart_scene(const ColumnChart& chart, double width, double height, std::optional<Point> hover,
                         const ChartLook& look, const MeasureText& measure) {
  Scene scene;
  const auto plot = column_plot(width, height);
  if (!plot) return scene;
  const Texts texts{look, measure};
  // Zeros count as values here, so a chart of zeros still gets its axis and columns, unlike one
  // whose values are all absent.
  const bool any_value = std::any_of(chart.groups.begin(), chart.groups.end(), [](const ColumnGroup& g) {
    return std::any_of(g.values.begin(), g.values.end(), [](const auto& v) { return v.has_value(); });
  });
  const auto range = column_range(chart.groups);
  if (chart.series.empty() || chart.groups.empty() || !any_value || !range) {
    paint_baseline(scene, *plot, look);
    paint_legend(scene, chart, width, texts);
    return scene;
  }
  const auto [lo, hi] = *range;
  const double right = plot->x1;
  const double bottom = plot->y1;
  const double ph = plot->height();
  const double pw = plot->width();
  // Puts `lo` on the bottom edge and `hi` on the top one. column_range returns only ranges with
  // `hi` above `lo`, so the divisor is not zero.
  auto y_of_value = [&](double v) { return bottom - ph * (v - lo) / (hi - lo); };
  const double zero = y_of_value(0);

  // Round values, zero among them, each with its label; the zero line takes zero's grid line.
  const TextStyle mono = texts.mono();
  const std::vector<double> ticks = column_ticks(lo, hi, ph, smallest_tick_step(chart.kind));
  // One precision down the axis: the zeros ending a fraction go only when they go from every
  // label ("$5K", "$10K"; but "$5.0K" beside "$2.5K"); zero itself reads "$0".
  const bool all_round = std::all_of(ticks.begin(), ticks.end(), [&](double v) {
    return without_trailing_zeros(masked_value_text(chart.kind, v)).find('.') == std::string::npos;
  });
  for (const double v : ticks) {
    const double y = y_of_value(v);
    if (v != 0) {
      // The half pixel centres the 1 px stroke within a pixel row, so it does not blur across two.
      const double g = std::round(y) + 0.5;
      scene.push_back(StrokeLine{{kLeft, g}, {right, g}, token_color(look, ThemeToken::ChartGrid), 1});
    }
    std::string label = masked_value_text(chart.kind, v);
    if (all_round || v == 0) label = without_trailing_zeros(std::move(label));
    const TextSize size = measure(label, mono);
    scene.push_back(DrawText{
        label, {right + 6, y - size.height / 2}, mono, token_color(look, ThemeToken::TextSecondary)});
  }
  scene.push_back(
      FillRect{{kLeft, zero - 0.5, right, zero + 0.5}, token_color(look, ThemeToken::BorderSubtle)});
  paint_legend(scene, chart, width, texts);

  const size_t n = chart.groups.size();
  const auto hovered = hovered_group(*plot, n, hover);
  const double gw = pw / static_cast<double>(n);
  const TextStyle ui = texts.ui();
  std::vector<double> label_widths(n);
  double widest = 0;
  for (size_t g = 0; g < n; ++g) {
    label_widths[g] = measure(chart.groups[g].label, ui).width;
    widest = std::max(widest, label_widths[g]);
  }
  // Every step-th group from the right is labelled, the latest always among them; the
  // axis's rule then drops any that an edge pushes into its neighbour.
  const size_t step = group_label_step(gw, widest);
  std::vector<AxisLabelSpot> spots;
  // Starting at the remainder makes the steps end on the last group: ten groups with step 4 label
  // 1, 5 and 9, counted from 0.
  for (size_t g = (n - 1) % step; g < n; g += step)
    spots.push_back({chart.groups[g].label, kLeft + gw * (static_cast<double>(g) + 0.5), label_widths[g]});
  for (const PlacedLabel& placed : place_axis_labels(spots, 0, width)) {
    scene.push_back(DrawText{std::string(spots[placed.index].text),
                             {placed.left, bottom + 6},
                             ui,
                             token_color(look, ThemeToken::TextSecondary)});
  }
  // Columns take the middle 62% of a group, 2 px apart and at least 1 px wide. A group 100 wide
  // with two series has 19 px free on each side and columns of (62 - 2) / 2 = 30 px.
  const double side = gw * 0.38 * 0.5;
  const double inner = gw - 2 * side;
  const double s = static_cast<double>(chart.series.size());
  const double cw = std::max((std::max(inner, 0.0) - 2 * std::max(s - 1, 0.0)) / s, 1.0);

  for (size_t g = 0; g < n; ++g) {
    const ColumnGroup& group = chart.groups[g];
    const double x = kLeft + gw * static_cast<double>(g) + side;
    // A group may hold fewer values than there are series; the missing ones leave their slot
    // empty, so the other columns keep their places.
    for (size_t j = 0; j < chart.series.size() && j < group.values.size(); ++j) {
      const auto& v = group.values[j];
      if (!v || !std::isfinite(*v)) continue;
      Color colour = series_colour(chart, j, look);
      // While a group is hovered its columns brighten and all others fade; without a hover the
      // colours stay as they are.
      if (hovered) colour = *hovered == g ? brighten(colour, 1.15f) : scale_alpha(colour, 0.45f);
      const double cx = x + (cw + 2) * static_cast<double>(j);
      const double vy = y_of_value(*v);
      const double top = std::min(vy, zero);
      const double bot = std::max(vy, zero);
      // A column under half a pixel high becomes a 1 px strip on the zero line, so a zero value
      // can be told from an absent one, which draws nothing.
      if (bot - top < 0.5) {
        scene.push_back(FillRect{{cx, zero - 0.5, cx + cw, zero + 0.5}, colour});
      } else {
        scene.push_back(
            FillRoundedRect{{cx, top, cx + cw, bot}, uniform_radii(corner_radius(cw, bot - top, 3)), colour});
      }
    }
  }

  if (hovered) {
    const ColumnGroup& group = chart.groups[*hovered];
    const Color primary = direct_color(look, ThemeToken::TextPrimary);
    std::vector<TooltipRow> rows;
    rows.push_back({group.label, std::nullopt, primary, true, false, {}});
    // Every series gets a row, with a dash where the group has no value, so the rows keep the same
    // order from group to group.
    for (size_t j = 0; j < chart.series.size(); ++j) {
      std::string value = "\u2014";
      if (j < group.values.size() && group.values[j])
        value = tooltip_value_text(chart.kind, *group.values[j]);
      rows.push_back({chart.series[j], value, primary, true, true, series_colour(chart, j, look)});
    }
    for (const auto& [label, amount] : group.details) {
      rows.push_back({label,
                      tooltip_value_text(chart.kind, amount),
                      token_color(look, ThemeToken::TextSecondary),
                      false,
                      false,
                      {}});
    }
    // Beside the hovered group's columns, inside the view.
    const double group_left = kLeft + gw * static_cast<double>(*hovered);
    const Rect columns{group_left, kTop, group_left + gw, bottom};
    paint_tooltip_over(scene, rows,
                       layout_tooltip_beside(rows, columns, {}, {0, 0, width, height}, look, measure), look,
                       measure);
  }
  return scene;
}

}  // namespace vek::app::charts
