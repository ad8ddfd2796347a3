/*
 * Turns settings, a workspace and pixel sizes into the values a chart pane is laid out with. The
 * functions keep no state: a width class depends on the earlier one, but the caller passes that
 * in. The main plot, the sub-pane column and its entries all take their sizes from
 * `sub_pane_share`, so they agree only when given the same pane height, count and wanted height.
 * The styles read the theme's colors when called, so they have to be built again after a theme
 * change.
 */
#include "app/logic/pages/chart/pane_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/charts/chart_area.h"
#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/ascii.h"
#include "core/config/readers.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

namespace {
using T = core::theme::ThemeToken;

// Gives a value only when the whole trimmed text is a number: "140px" yields none, because `end`
// must reach the end of the text. "inf" and "nan" do parse, so callers have to handle them.
std::optional<double> parse_number(std::string_view text) {
  text = core::ascii::trim(text);
  if (text.empty()) return std::nullopt;
  // `from_chars` accepts a leading minus but no plus.
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}
}  // namespace

// --- settings --------------------------------------------------------------------------

bool show_grid_setting(const core::config::LayeredConfig& config) {
  return config::switch_setting(config, config::kShowGrid);
}

double text_size_setting(const core::config::LayeredConfig& config) {
  const auto v = core::config::get_f64(config, "charts.drawings.text_size_px");
  if (const double* d = v.get(); d && *d > 0 && std::isfinite(*d)) return *d;
  return 12.0;
}

bool clip_non_positive_setting(const core::config::LayeredConfig& config) {
  return config::switch_setting(config, config::kClipNonPositive);
}

bool fib_extend_setting(const core::config::LayeredConfig& config) {
  return config::switch_setting(config, config::kFibExtendToEnd);
}

double sub_pane_height_of(std::string_view text) {
  std::optional<double> v = parse_number(text);
  // NaN has to be caught here, since every comparison with it is false and the clamp below would
  // let it through.
  if (!v || std::isnan(*v)) return 140.0;
  double h = *v;
  // "0.2" becomes 140 and "0.5" becomes 350, which the clamp cuts to 280. "5" is already taken as
  // pixels and is raised to 80. An infinite value skips the scaling and ends at one of the bounds.
  if (std::isfinite(h) && h < 5) h *= 700.0;
  return std::clamp(h, 80.0, 280.0);
}

double sub_pane_height_setting(const core::config::LayeredConfig& config) {
  constexpr std::string_view kKey = "charts.indicator_panel.sub_pane_height_pct";
  const auto text = core::config::get_string(config, kKey);
  if (const std::string* s = text.get()) return sub_pane_height_of(*s);
  // A number written without quotes means the same.
  const auto number = core::config::get_f64(config, kKey);
  // `to_string` writes 0.2 as "0.200000", so the unquoted number goes through the same parse,
  // scaling and clamp as the text.
  if (const double* d = number.get()) return sub_pane_height_of(std::to_string(*d));
  return 140.0;
}

PaneSettings pane_settings(const core::config::LayeredConfig& config) {
  PaneSettings s;
  s.benchmark_symbol = config::benchmark_symbol(config);
  s.show_grid = show_grid_setting(config);
  s.clip_non_positive = clip_non_positive_setting(config);
  s.drawing_text_size = text_size_setting(config);
  s.fib_extend_to_end = fib_extend_setting(config);
  return s;
}

// --- what a pane shows -----------------------------------------------------------------

core::TimeRange effective_time_range(const std::optional<core::ChartWorkspace>& workspace,
                                     size_t pane_index) {
  if (!workspace) return {core::TimeRange::Kind::All};
  if (pane_index >= workspace->panes.size()) return workspace->time_range;
  return workspace->panes[pane_index].time_range.value_or(workspace->time_range);
}

core::Normalize pane_normalize(const std::optional<core::ChartWorkspace>& workspace, size_t pane_index) {
  if (!workspace || pane_index >= workspace->panes.size()) return core::Normalize::Absolute;
  return workspace->panes[pane_index].normalize;
}

std::vector<core::IndicatorInstance> pane_list_at(const std::optional<core::ChartWorkspace>& workspace,
                                                  size_t pane_index) {
  if (!workspace || pane_index >= workspace->panes.size()) return {};
  return workspace->panes[pane_index].indicators;
}

bool same_range(const core::TimeRange& a, const core::TimeRange& b) {
  if (a.kind != b.kind) return false;
  if (a.kind != core::TimeRange::Kind::Custom) return true;
  return a.from == b.from && a.to == b.to;
}

size_t pane_view_count(core::LayoutPreset preset, size_t panes) {
  const size_t i = static_cast<size_t>(preset);
  // A preset past the end of the table counts as one pane. A capacity of 4 with 2 panes gives 2,
  // and no panes at all still gives 1.
  const size_t capacity = i < std::size(kLayoutCapacity) ? kLayoutCapacity[i] : 1;
  return std::max<size_t>(1, std::min(capacity, panes));
}

std::pair<core::LayoutPreset, size_t> layout_key(const std::optional<core::ChartWorkspace>& workspace) {
  if (!workspace) return {core::LayoutPreset::Single, 0};
  return {workspace->layout, workspace->panes.size()};
}

double sub_pane_share(double pane_height, size_t sub_panes, double sub_pane_height) {
  const double wanted = std::clamp(sub_pane_height, 80.0, 280.0);
  // The negated comparison is also true for NaN, which thus counts as an unknown height, as 0
  // does.
  if (sub_panes == 0 || !(pane_height > 0)) return wanted;
  const double n = static_cast<double>(sub_panes);
  // For a 600 px pane with three sub-panes and 140 wanted, the room is 600 − 4 − 2 − 180 = 414, so
  // each gets 138. In a 200 px pane the plot's part is 100, the room 94, and the floor of 31 is
  // raised to 40.
  const double room = pane_height - (n - 1) * 2.0 - 2.0 - std::min(180.0, pane_height * kMainPlotShare);
  // Rounding down keeps the shares within the room. The bounds stay in order because `wanted` is
  // at least 80, above `kSubPaneLeast`.
  return std::clamp(std::floor(room / n), kSubPaneLeast, wanted);
}

double main_plot_height(double pane_height, size_t sub_panes, double sub_pane_height) {
  if (!(pane_height > 0)) return 180.0;
  if (sub_panes == 0) return std::max(std::floor(pane_height - 2.0), 180.0);
  const double n = static_cast<double>(sub_panes);
  // Must count the same gaps as `sub_pane_share` and the 2 px row gap of `sub_pane_column_style`,
  // or plot and column no longer add up to the pane. With 600 px and three sub-panes, 4 + 3 × 138
  // + 2 = 420 is reserved and the plot gets 180.
  const double reserved = (n - 1) * 2.0 + n * sub_pane_share(pane_height, sub_panes, sub_pane_height) + 2.0;
  return std::max(std::floor(pane_height - reserved), 60.0);
}

double sub_pane_column_height(size_t sub_panes, double sub_pane_height, double pane_height) {
  if (sub_panes == 0) return 0;
  const double n = static_cast<double>(sub_panes);
  return (n - 1) * 2.0 + n * sub_pane_share(pane_height, sub_panes, sub_pane_height);
}

double pane_host_least_height(core::LayoutPreset preset) {
  using L = core::LayoutPreset;
  switch (preset) {
    case L::Single:
    case L::TwoHorizontal: return kPaneLeastHeight;
    case L::TwoVertical:
    case L::Three:
    case L::TwoByTwo: break;
  }
  // 2 × 260 + 4 = 524. The presets with stacked panes break out of the switch to get here.
  return 2 * kPaneLeastHeight + 4;
}

PaneWidthClass initial_width_class(double w) {
  if (w >= 640) return PaneWidthClass::Wide;
  if (w < 360) return PaneWidthClass::Narrow;
  return PaneWidthClass::Medium;
}

// The gap between entering and leaving a class stops the layout from flickering while a pane is
// dragged around a threshold. At 650 px a Wide pane stays Wide, as it falls back only under 640,
// while a Medium one stays Medium, as it needs 660 to rise.
PaneWidthClass width_class(PaneWidthClass previous, double w, double medium_need) {
  using C = PaneWidthClass;
  // A measured need above 360 moves the lower threshold: with 400, Medium turns Narrow under 400
  // and Narrow is left only from 420 on.
  const double narrow_below = std::max(360.0, medium_need);
  switch (previous) {
    case C::Wide:
      if (w >= 640) return C::Wide;
      return w < narrow_below ? C::Narrow : C::Medium;
    case C::Medium:
      if (w >= 660) return C::Wide;
      return w < narrow_below ? C::Narrow : C::Medium;
    case C::Narrow:
      if (w < narrow_below + 20) return C::Narrow;
      return w >= 660 ? C::Wide : C::Medium;
  }
  // Reached only when `previous` holds none of the named classes.
  return initial_width_class(w);
}

// --- styles ----------------------------------------------------------------------------

theme::StyleRecord frame_style(const state::PaneSelection& selection, size_t pane_index, size_t pane_count) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_grow = 1;
  s.row_gap = 4;
  s.column_gap = 4;
  s.padding = {4, 4, 4, 4};
  s.radius = 4;
  if (pane_count < 2) return s;
  // The primary pane is tested first, as it may be in `selected` too. The z-index rises with the
  // border's width, so a highlighted frame is drawn over its neighbors.
  if (selection.primary == pane_index) {
    s.z_index = 2;
    s.set_border(2, theme::color(T::BorderFocus));
  } else if (selection.selected.count(pane_index)) {
    s.z_index = 1;
    s.set_border(1.5, theme::color(T::BorderFocus));
  } else {
    s.z_index = 0;
    s.set_border(1, theme::color(T::BorderSubtle));
  }
  return s;
}

theme::StyleRecord legend_box_style(std::optional<double> header_width) {
  theme::StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = kLegendPlace.x;
  s.inset.top = kLegendPlace.y;
  s.z_index = 4;
  // A 500 px header allows 484 px and a 200 px one still 256. Before the header has been measured,
  // 100000 px amounts to no limit.
  s.max_width = theme::Length::px(header_width ? std::max(*header_width - 16, 256.0) : 100000.0);
  return s;
}

theme::StyleRecord control_box_style(bool shown) {
  theme::StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.top = 6;
  s.inset.right = 6;
  s.z_index = 4;
  s.display = shown ? theme::Display::Flex : theme::Display::None;
  return s;
}

theme::StyleRecord empty_layer_style(bool shown) {
  theme::StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = {0, 0, 0, 0};
  s.background = theme::color(T::BgPrimary);
  s.display = shown ? theme::Display::Flex : theme::Display::None;
  return s;
}

theme::StyleRecord sub_pane_column_style(size_t sub_panes, double sub_pane_height, double pane_height) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 2;
  s.column_gap = 2;
  s.flex_shrink = 0;
  s.height = theme::Length::px(sub_pane_column_height(sub_panes, sub_pane_height, pane_height));
  return s;
}

theme::StyleRecord sub_pane_entry_style(size_t slot, size_t sub_panes, double sub_pane_height,
                                        double pane_height) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_shrink = 0;
  // With two sub-panes, slots 0 and 1 take the share; a later slot stays in the column but
  // collapses to 0 px with no background.
  if (slot < sub_panes) {
    s.height = theme::Length::px(sub_pane_share(pane_height, sub_panes, sub_pane_height));
    s.background = theme::color(T::BgMuted);
  } else {
    s.height = theme::Length::px(0);
  }
  return s;
}

theme::StyleRecord pill_style() {
  // Read once, so the font size and all the colors below come from the same theme.
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, T::TextSecondary);
  s.background = theme::color(t, T::BgElevated);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 4;
  s.set_padding(6, 2);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().color = theme::color(t, T::TextPrimary);
  s.hover.edit().background = theme::color(t, T::BgHover);
  return s;
}

std::string scale_label(core::Normalize normalize) {
  switch (normalize) {
    case core::Normalize::Absolute: return "LIN";
    case core::Normalize::Percent: return "%";
    case core::Normalize::LogScale: return "LOG";
  }
  return "LIN";
}

}  // namespace vek::app::chart_pane
