/*
 * Turns the workspace, the layered config and the chart page's shared signals into what one chart
 * pane draws, and carries the pane's own changes back to the page. The plain functions work out
 * settings, heights, width classes, styles, label texts and crosshair values; make_pane_view
 * creates the pane's signals, fills them with first values and then installs the effects that keep
 * them current through those functions. Pointer positions travel through the page's crosshair
 * span, which selected panes mirror. A drag or wheel gathers in push_settle and is committed by
 * settle_tick once it has been quiet for a while. Effects read with get what should rerun them and
 * untracked what they merely compare or write, which keeps them from triggering themselves.
 */
#include "app/logic/pages/chart/pane_view.h"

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

bool bool_setting(const core::config::LayeredConfig& config, std::string_view key, bool fallback) {
  return core::config::get_bool(config, key).value_or(fallback);
}

// The whole trimmed text has to be a number: "12px" and "" give none. One leading plus is dropped
// first because std::from_chars does not accept it. Spellings such as "inf" and "nan" do parse, so
// callers have to deal with non-finite results.
std::optional<double> parse_number(std::string_view text) {
  text = core::ascii::trim(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Skips the write when the value is equal, so effects reading the signal do not rerun for nothing.
// The comparison is untracked, so an effect calling this does not subscribe to the signal it
// writes.
template <class V>
void write_if_changed(const state::Signal<V>& s, V value) {
  if (!s.with_untracked([&](const V& cur) { return cur == value; })) s.set(std::move(value));
}

// The value under a pixel row: the inverse of `y_of`.
double value_at(const charts::ChartScale& s, double y) {
  // Rows grow downwards, so the fraction is measured up from the bottom. With top 0, bottom 200
  // and a range of 10 to 1000, row 100 gives 0.5: 505 on a linear scale, 100 on a logarithmic one.
  const double h = s.bottom - s.top;
  // A plot with no height would divide by zero; the middle of the range stands in for the value.
  if (std::abs(h) < 1e-9) return (s.y_min + s.y_max) / 2;
  const double f = (s.bottom - y) / h;
  if (charts::is_log(s)) return std::exp(std::log(s.y_min) + f * (std::log(s.y_max) - std::log(s.y_min)));
  return s.y_min + f * (s.y_max - s.y_min);
}

// The first point at or after `from` and the last at or before `to`.
std::optional<std::pair<double, double>> ends_in(const charts::PointList& points, double from, double to) {
  // Both searches are binary and need the points sorted by x. For points at 10, 20 and 30 and a
  // window of 15 to 30, first lands on 20 and last one past 30, so the values at 20 and 30 come
  // back.
  auto first = std::lower_bound(points.begin(), points.end(), from,
                                [](const charts::Point& p, double v) { return p.x < v; });
  auto last = std::upper_bound(points.begin(), points.end(), to,
                               [](double v, const charts::Point& p) { return v < p.x; });
  // No point lies within the window. This also keeps std::prev from stepping before the first
  // point.
  if (first >= last) return std::nullopt;
  return std::pair{first->y, std::prev(last)->y};
}
}  // namespace

// --- settings --------------------------------------------------------------------------

bool show_grid_setting(const core::config::LayeredConfig& config) {
  return bool_setting(config, "charts.show_grid", true);
}

// Absent, unreadable, zero, negative and infinite sizes all end up as 12.
double text_size_setting(const core::config::LayeredConfig& config) {
  const auto v = core::config::get_f64(config, "charts.drawings.text_size_px");
  if (const double* d = v.get(); d && *d > 0 && std::isfinite(*d)) return *d;
  return 12.0;
}

bool clip_non_positive_setting(const core::config::LayeredConfig& config) {
  return bool_setting(config, "charts.types.log_line.clip_non_positive", true);
}

bool fib_extend_setting(const core::config::LayeredConfig& config) {
  return bool_setting(config, "charts.drawings.fib.extend_to_end", false);
}

// Accepts a share or a pixel height. Anything finite below 5 is read as a share of 700, so "0.2"
// gives 140, while "5" is already pixels and is raised to 80. Text that is no number gives 140; an
// infinite value skips the scaling and is clamped to 80 or 280 by its sign.
double sub_pane_height_of(std::string_view text) {
  std::optional<double> v = parse_number(text);
  if (!v || std::isnan(*v)) return 140.0;
  double h = *v;
  if (std::isfinite(h) && h < 5) h *= 700.0;
  return std::clamp(h, 80.0, 280.0);
}

double sub_pane_height_setting(const core::config::LayeredConfig& config) {
  constexpr std::string_view kKey = "charts.indicator_panel.sub_pane_height_pct";
  const auto text = core::config::get_string(config, kKey);
  // A string that is present decides the result even when it does not parse: it then gives 140 and
  // the numeric read below is not tried.
  if (const std::string* s = text.get()) return sub_pane_height_of(*s);
  // A number written without quotes means the same.
  const auto number = core::config::get_f64(config, kKey);
  // Goes back through text so that both spellings share one set of rules. std::to_string keeps six
  // decimals, which is ample for a share or a pixel count.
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
  // A pane's own range wins over the workspace's. An index past the panes gets the workspace's
  // range, and no workspace means the full range.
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

// The dates count for custom ranges alone; two presets of the same kind are equal whatever their
// from and to hold. The effects below use this to decide whether a range has really changed.
bool same_range(const core::TimeRange& a, const core::TimeRange& b) {
  if (a.kind != b.kind) return false;
  if (a.kind != core::TimeRange::Kind::Custom) return true;
  return a.from == b.from && a.to == b.to;
}

// The number of panes to show is the layout's capacity or the panes that exist, whichever is
// smaller, and at least 1, so an empty workspace still gets a view. A preset beyond the capacity
// table counts as holding one.
size_t pane_view_count(core::LayoutPreset preset, size_t panes) {
  const size_t i = static_cast<size_t>(preset);
  const size_t capacity = i < std::size(kLayoutCapacity) ? kLayoutCapacity[i] : 1;
  return std::max<size_t>(1, std::min(capacity, panes));
}

std::pair<core::LayoutPreset, size_t> layout_key(const std::optional<core::ChartWorkspace>& workspace) {
  if (!workspace) return {core::LayoutPreset::Single, 0};
  return {workspace->layout, workspace->panes.size()};
}

// The height each sub-pane gets. At a pane height of 600 with 4 sub-panes wanting 140, the gaps
// take 6, the border allowance 2 and the main plot's reserve 180; the remaining 412 gives 103
// each. With 2 sub-panes there would be room for 208, so they get the 140 they want. Before the
// pane is measured the wanted height is returned.
double sub_pane_share(double pane_height, size_t sub_panes, double sub_pane_height) {
  const double wanted = std::clamp(sub_pane_height, 80.0, 280.0);
  if (sub_panes == 0 || !(pane_height > 0)) return wanted;
  const double n = static_cast<double>(sub_panes);
  // The main plot's reserve is 40 % of the pane, at most 180, so a short pane does not give up all
  // its room to the plot.
  const double room = pane_height - (n - 1) * 2.0 - 2.0 - std::min(180.0, pane_height * 0.4);
  // std::clamp needs its low bound at or below its high one. As wanted can be as small as 80,
  // kSubPaneLeast must not exceed 80.
  return std::clamp(std::floor(room / n), kSubPaneLeast, wanted);
}

// What remains for the main plot after the sub-panes, their 2 px gaps and 2 px more. It has to use
// the same share as sub_pane_column_height so that the parts add up: at 600 with 4 sub-panes the
// column takes 418, the plot 180 and the rest is 2. The floor is 180 without sub-panes and 60 with
// them; an unmeasured pane gives 180.
double main_plot_height(double pane_height, size_t sub_panes, double sub_pane_height) {
  if (!(pane_height > 0)) return 180.0;
  if (sub_panes == 0) return std::max(std::floor(pane_height - 2.0), 180.0);
  const double n = static_cast<double>(sub_panes);
  const double reserved = (n - 1) * 2.0 + n * sub_pane_share(pane_height, sub_panes, sub_pane_height) + 2.0;
  return std::max(std::floor(pane_height - reserved), 60.0);
}

double sub_pane_column_height(size_t sub_panes, double sub_pane_height, double pane_height) {
  if (sub_panes == 0) return 0;
  const double n = static_cast<double>(sub_panes);
  return (n - 1) * 2.0 + n * sub_pane_share(pane_height, sub_panes, sub_pane_height);
}

// The first two presets need the least height of one pane. The others break out of the switch and
// need two of them plus 4, the same thickness as the splitter's divider.
double pane_host_least_height(core::LayoutPreset preset) {
  using L = core::LayoutPreset;
  switch (preset) {
    case L::Single:
    case L::TwoHorizontal: return kPaneLeastHeight;
    case L::TwoVertical:
    case L::Three:
    case L::TwoByTwo: break;
  }
  return 2 * kPaneLeastHeight + 4;
}

PaneWidthClass initial_width_class(double w) {
  if (w >= 640) return PaneWidthClass::Wide;
  if (w < 360) return PaneWidthClass::Narrow;
  return PaneWidthClass::Medium;
}

// Growing and shrinking use different limits, so a width hovering near a limit does not flip the
// layout back and forth. A medium pane turns wide at 660, but a wide one stays wide down to 640; a
// narrow pane turns medium at 380, and a medium one turns narrow below 360. At 650 the class
// therefore depends on where the pane came from.
PaneWidthClass width_class(PaneWidthClass previous, double w) {
  using C = PaneWidthClass;
  switch (previous) {
    case C::Wide:
      if (w >= 640) return C::Wide;
      return w < 360 ? C::Narrow : C::Medium;
    case C::Medium:
      if (w >= 660) return C::Wide;
      return w < 360 ? C::Narrow : C::Medium;
    case C::Narrow:
      if (w < 380) return C::Narrow;
      return w >= 660 ? C::Wide : C::Medium;
  }
  // Reached only when previous holds a value outside the enum.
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
  // Until the header has been measured the width is in effect unlimited, so the legend is not
  // squeezed on its first frame. Once known, 16 px are left free and the limit does not drop below
  // 256.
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
  // Shrinking is turned off because main_plot_height has already set this height aside; a column
  // that gave way would no longer match the heights of its entries.
  s.flex_shrink = 0;
  s.height = theme::Length::px(sub_pane_column_height(sub_panes, sub_pane_height, pane_height));
  return s;
}

// A slot beyond the sub-panes in use keeps its entry at height 0 instead of being left out, which
// lets the set of entries stay fixed while the count changes.
theme::StyleRecord sub_pane_entry_style(size_t slot, size_t sub_panes, double sub_pane_height,
                                        double pane_height) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_shrink = 0;
  if (slot < sub_panes) {
    s.height = theme::Length::px(sub_pane_share(pane_height, sub_panes, sub_pane_height));
    s.background = theme::color(T::BgMuted);
  } else {
    s.height = theme::Length::px(0);
  }
  return s;
}

theme::StyleRecord pill_style() {
  // The theme is read once and handed to each lookup, so the size and the colours come from the
  // same theme.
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

// --- selection and callbacks -------------------------------------------------------------

void pane_click_select(const state::Signal<state::PaneSelection>& selection, size_t pane_index, bool shift) {
  if (!selection.is_alive()) return;
  if (!shift) {
    write_if_changed(selection, state::single_pane(pane_index));
    return;
  }
  state::PaneSelection next = selection.get_untracked();
  state::toggle_pane(next, pane_index);
  write_if_changed(selection, std::move(next));
}

void pane_secondary_press(const state::Signal<state::PaneSelection>& selection,
                          const state::Signal<std::optional<chart::ContextTarget>>& target,
                          const state::Signal<std::optional<state::WindowPoint>>& position, size_t pane_index,
                          std::optional<double> time, state::WindowPoint at) {
  // The three writes are batched so that whatever reacts to the position already finds the new
  // target and selection. The press counts as a plain click, so it replaces a selection of several
  // panes with this one.
  reactive::batch([&] {
    pane_click_select(selection, pane_index, false);
    target.try_set(chart::ContextTarget{pane_index, time});
    position.try_set(at);
  });
}

// Measurements within half a pixel of the stored value are ignored, which stops rounding in layout
// from feeding back into another layout: 600 to 600.4 is dropped, 600 to 600.6 is stored.
// Comparing with the stored value means slow drift still gets through once it adds up.
void track_size(const state::Signal<double>& size, double measured) {
  const double current = size.is_alive() ? size.get_untracked() : 0.0;
  if (std::abs(current - measured) > 0.5) size.try_set(measured);
}

// Puts work in the map under the pane's index, replacing any entry already there. The returned
// token marks whose entry it is; unregister_pane_callback needs the same token to remove it.
std::shared_ptr<const int> register_pane_callback(CallbackMap& map, size_t pane_index,
                                                  std::shared_ptr<animation::Scheduler> scheduler,
                                                  std::function<void()> work) {
  auto owner = std::make_shared<const int>(0);
  // The scheduled task holds the token weakly. Work still waiting when the last owner lets go
  // finds it expired and does not run, and a waiting task does not keep the owner alive.
  std::weak_ptr<const int> alive = owner;
  map[pane_index] = PaneCallback{owner, [scheduler, alive, work = std::move(work)] {
                                   if (!scheduler) return;
                                   // Work is put off to the scheduler rather than run inside the
                                   // caller, so it does not change signals in the middle of
                                   // whatever called it.
                                   scheduler->schedule_once(std::chrono::milliseconds(0), [alive, work] {
                                     if (alive.lock() && work) work();
                                   });
                                 }};
  return owner;
}

void unregister_pane_callback(CallbackMap& map, size_t pane_index, const std::shared_ptr<const int>& owner) {
  const auto it = map.find(pane_index);
  if (it == map.end()) return;
  const PaneCallback* entry = it->second.target<PaneCallback>();
  // A newer view may have registered under the same index before the older one is cleaned up.
  // Comparing tokens leaves the newer entry in place.
  if (entry && entry->owner == owner) map.erase(it);
}

// --- the drawing gesture ---------------------------------------------------------------

DrawingInteraction make_drawing_interaction() {
  using reactive::create_signal;
  // The values are matched to the struct's fields by position. Several neighbours share a type, so
  // swapping two of them would still compile; keep this order in step with the declaration.
  return {create_signal(std::optional<charts::Point>()),
          create_signal(std::optional<ChartAnchor>()),
          create_signal(std::vector<ChartAnchor>()),
          create_signal(std::optional<ChartAnchor>()),
          create_signal(std::optional<core::Drawing>()),
          create_signal(std::optional<core::DrawingId>()),
          create_signal(std::optional<size_t>()),
          create_signal(std::optional<charts::Point>()),
          create_signal(std::optional<double>()),
          create_signal(std::optional<charts::Point>()),
          create_signal(std::vector<core::Drawing>()),
          create_signal(std::optional<size_t>()),
          create_signal(std::optional<chart::TextEntry>()),
          create_signal(std::optional<std::string>()),
          create_signal(std::optional<size_t>())};
}

// Builds a text drawing at the place where typing began, turning its pixel position into a time
// and a value through the frame. Blank text, a missing frame, or a position that gives no finite
// time or no decimal price yields nothing.
std::optional<core::Drawing> text_drawing(std::string_view text, const chart::TextEntry& entry,
                                          const std::optional<charts::ChartScale>& frame,
                                          std::optional<std::string> security) {
  const std::string_view content = core::ascii::trim(text);
  if (content.empty() || !frame) return std::nullopt;
  const double t = charts::t_of(*frame, entry.x);
  const double v = value_at(*frame, entry.y);
  const auto price = core::Decimal::from_double_shortest(v);
  // This check has to come before std::llround below, whose result for a non-finite number is
  // unspecified.
  if (!std::isfinite(t) || !price) return std::nullopt;
  core::Drawing d;
  d.kind = core::Drawing::Kind::Text;
  d.id = core::DrawingId::mint();
  d.at = {security.value_or(""), core::Instant(std::chrono::seconds(static_cast<int64_t>(std::llround(t)))),
          *price};
  d.content = std::string(content);
  return d;
}

// Drops the gesture in progress and the selected drawing. The hovered drawing keeps its value
// here; clear_hover in make_pane_view drops that one.
void reset_drawing_interaction(const DrawingInteraction& d) {
  // Every one is set, so what reads them hears of it even when it was empty already.
  d.anchor_start.try_set(std::nullopt);
  d.anchors.try_set({});
  d.anchor_end.try_set(std::nullopt);
  d.preview.try_set(std::nullopt);
  d.text_entry.try_set(std::nullopt);
  d.grabbed_handle.try_set(std::nullopt);
  d.press_at.try_set(std::nullopt);
  d.channel_offset.try_set(std::nullopt);
  d.typed_text.try_set(std::nullopt);
  d.selected_drawing.try_set(std::nullopt);
}

// --- crosshair ---------------------------------------------------------------------------

void mirror_crosshair(const CrosshairMirror& m) {
  if (!m.page_span.is_alive()) return;
  const auto page = m.page_span.get();
  const bool selected =
      m.selection.with([&](const state::PaneSelection& s) { return s.selected.count(m.pane_index) > 0; });
  if (page && selected) {
    if (!m.shown.get_untracked()) m.shown.set(true);
    if (m.span.get_untracked() != page) m.span.set(page);
    if (!m.mirroring.get_untracked()) m.mirroring.set(true);
    return;
  }
  // The flag tells a crosshair put here by mirroring from none at all. Clearing is done once, when
  // the mirroring ends, and panes that were not mirroring are left alone.
  if (!m.mirroring.get_untracked()) return;
  if (m.span.get_untracked()) m.span.set(std::nullopt);
  if (m.shown.get_untracked()) m.shown.set(false);
  m.mirroring.set(false);
}

std::optional<PanePointer> pane_pointer(std::optional<double> hover_x, std::optional<double> hover_y,
                                        const std::optional<charts::ChartScale>& scale) {
  // All three parts are needed. A mirrored crosshair sets hover_x but leaves hover_y empty, so it
  // yields no pointer and is not published back to the page; that is what breaks the loop between
  // panes.
  if (!hover_x || !hover_y || !scale) return std::nullopt;
  return PanePointer{*hover_x, charts::t_of(*scale, *hover_x), value_at(*scale, *hover_y)};
}

void publish_pointer(const std::optional<PanePointer>& pointer, std::optional<PanePointer>& last,
                     size_t pane_index, const state::Signal<std::optional<chart::PointerMessage>>& channel,
                     const state::Signal<std::optional<std::pair<double, double>>>& page_span) {
  // A message starting with 1 reports a pointer, one starting with 0 its departure. The page's
  // span is a single instant stored as a pair with equal ends, written only when it moved.
  if (pointer) {
    channel.try_set(chart::PointerMessage{1, pointer->x, pointer->time, pointer->value, pane_index});
    const std::optional<std::pair<double, double>> span = std::pair{pointer->time, pointer->time};
    if (page_span.is_alive() && page_span.get_untracked() != span) page_span.set(span);
    last = pointer;
    return;
  }
  // Without an earlier pointer there is nothing to take back. This lets a pane the pointer never
  // entered stay quiet instead of clearing the span another pane has just published.
  if (!last) return;
  channel.try_set(chart::PointerMessage{0, last->x, last->time, last->value, pane_index});
  if (page_span.is_alive() && page_span.get_untracked()) page_span.set(std::nullopt);
  last.reset();
}

// For each series, the value of its last point at or before the span's end; the points must be
// sorted by x. With points at 10, 20 and 30, the instant 25 reads the value at 20, while the span
// 22 to 28 reads nothing, as 20 lies before it. Series without a value are left out of the map,
// and the ends may come in either order.
std::map<std::string, double> values_at_span(const charts::ChartSpec& spec, std::pair<double, double> span) {
  std::map<std::string, double> out;
  const double from = std::min(span.first, span.second);
  const double to = std::max(span.first, span.second);
  for (const charts::ChartSeries& s : spec.series) {
    if (!s.points || s.points->empty()) continue;
    const charts::PointList& pts = *s.points;
    auto it = std::upper_bound(pts.begin(), pts.end(), to,
                               [](double v, const charts::Point& p) { return v < p.x; });
    if (it == pts.begin()) continue;
    --it;
    // A crosshair at one time reads the value as of then; a span only inside it.
    if (from < to && it->x < from) continue;
    out[s.key] = it->y;
  }
  return out;
}

charts::Scene paint_crosshair_overlay(const OverlayInputs& in, const charts::ChartSpec* spec,
                                      const charts::ChartLook& look, const charts::MeasureText& measure) {
  charts::Scene scene;
  if (!in.hover_x || !in.frame || !spec) return scene;
  const bool suppress = in.selected_drawing.has_value() || in.hovered_drawing.has_value() || in.pin_hovered;
  // With a time but no pointer row, as in a mirrored pane, the middle of the plot stands in. The
  // separate hover_y flag passed below tells the painter whether the row is real.
  const double y = in.hover_y.value_or((in.frame->top + in.frame->bottom) / 2);
  charts::paint_hover_box(scene, *in.frame, charts::line_chart::hover_chart(*spec), in.hover_y.has_value(),
                          suppress, {*in.hover_x, y}, look, measure);
  return scene;
}

// --- range commit after a drag or a wheel ------------------------------------------------

void push_settle(const RangeSettle& s, std::pair<double, double> window) {
  if (!s.clock) return;
  const PaneInteraction& i = s.interaction;
  // Has to be read before the batch, which sets the deadline and would make it look as if a tick
  // were already waiting.
  const bool pending = i.commit_deadline.get_untracked().has_value();
  reactive::batch([&] {
    i.drag_window.try_set(window);
    i.drag_in_progress.try_set(true);
    i.commit_deadline.try_set(s.clock->now() + kSettleDelay);
  });
  if (!pending && s.scheduler) s.scheduler->schedule_once(kSettleDelay, [s] { settle_tick(s); });
}

void settle_tick(const RangeSettle& s) {
  const PaneInteraction& i = s.interaction;
  // The tick runs from the scheduler and may arrive after the pane's signals are gone.
  if (!i.commit_deadline.is_alive() || !s.clock) return;
  const auto deadline = i.commit_deadline.get_untracked();
  const auto now = s.clock->now();
  if (deadline && *deadline > now) {
    // Rounded up, so the next tick does not land just short of the deadline. Rounding down would
    // turn the last fraction of a millisecond into a wait of 0 and repeat the tick needlessly.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
    if (s.scheduler) s.scheduler->schedule_once(left, [s] { settle_tick(s); });
    return;
  }
  // Emptying the deadline lets the next push_settle see that no tick is waiting and start a new
  // chain.
  i.commit_deadline.set(std::nullopt);
  const auto window = i.drag_window.get_untracked();
  if (!window) return;
  // A window dragged backwards has its ends reversed. Each end becomes the UTC day it falls on, so
  // 90000 to 176400 gives 1970-01-02 to 1970-01-03. Floor rather than a bare cast matters before
  // 1970: -0.5 belongs to second -1, not 0.
  const double lo = std::min(window->first, window->second);
  const double hi = std::max(window->first, window->second);
  const core::TimeRange range{core::TimeRange::Kind::Custom,
                              charts::utc_date_of(static_cast<int64_t>(std::floor(lo))),
                              charts::utc_date_of(static_cast<int64_t>(std::floor(hi)))};
  // Batched so that effects see the range, the committed window and the end of the drag together.
  // The legend effect in make_pane_view waits for drag_in_progress to be false and then reads
  // committed_window.
  reactive::batch([&] {
    s.pane_range.try_set(range);
    if (s.on_range) s.on_range(static_cast<int64_t>(s.pane_index), range, false);
    i.committed_window.try_set(*window);
    i.drag_in_progress.try_set(false);
  });
}

// --- legend ------------------------------------------------------------------------------

bool legend_change_over_window(std::vector<LegendRow>& rows, const charts::ChartSpec& spec,
                               std::pair<double, double> window) {
  const double from = std::min(window.first, window.second);
  const double to = std::max(window.first, window.second);
  const bool percent = spec.value_kind == charts::ChartValueKind::signed_percent();
  bool changed = false;
  for (LegendRow& row : rows) {
    const charts::ChartSeries* series = nullptr;
    for (const charts::ChartSeries& s : spec.series)
      if (s.key == row.label) {
        series = &s;
        break;
      }
    if (!series) continue;
    charts::SharedPoints points = series->points;
    bool raw = false;
    if (spec.rebase_source) {
      // Prefers the raw values from before rebasing when they exist, because a change can be taken
      // from them directly without undoing the percentages.
      if (auto it = spec.rebase_source->find(row.label); it != spec.rebase_source->end() && it->second) {
        points = it->second;
        raw = true;
      }
    }
    if (!points) continue;
    const auto ends = ends_in(*points, from, to);
    if (!ends) continue;
    const auto [first, last] = *ends;
    double change = 0;
    if (percent && !raw) {
      // Percentages cannot be divided by one another, so the start is turned back into a growth
      // factor. From 10 % to 21 % the factor is 1.1 and the change (21 - 10) / 1.1 = 10 %. A start
      // at -100 % has a factor of 0 and is given a change of 0.
      const double base = first / 100 + 1;
      change = std::abs(base) < 1e-9 ? 0 : (last - first) / base;
    } else {
      if (std::abs(first) < 1e-9) continue;
      change = (last / first - 1) * 100;
    }
    // Rounded to hundredths before comparing, so differences too small to show do not count as a
    // change and cause no write.
    change = std::round(change * 100) / 100;
    if (!std::isfinite(change) || change == row.change_pct) continue;
    row.change_pct = change;
    changed = true;
  }
  return changed;
}

bool legend_overflow(double content_width, bool forced, double room) {
  return forced || content_width > room + 0.5;
}

// --- readout -------------------------------------------------------------------------------

std::string readout_value_text(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "\u2014";
  const double a = std::abs(*value);
  const int decimals = a >= 1000 ? 0 : (a >= 1 ? 2 : 4);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, *value);
  return buf;
}

std::string readout_text(const charts::ChartValueKind& kind, std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return readout_value_text(std::nullopt);
  switch (kind.type) {
    case charts::ChartValueKind::Type::Money: {
      // Masked as the axis and the crosshair's card mask it.
      std::string text = charts::format_value(kind, *value);
      // If the formatter returns nothing, the plain number takes its place, and it is masked too,
      // so an amount cannot show unmasked by that route.
      return visibility::mask_amount(text.empty() ? readout_value_text(value) : text);
    }
    case charts::ChartValueKind::Type::SignedPercent: return core::money_fmt::signed_percent(*value, 2).text;
    case charts::ChartValueKind::Type::Compact:
    case charts::ChartValueKind::Type::Plain: break;
  }
  return readout_value_text(value);
}

std::vector<std::string> sub_pane_label_texts(const std::vector<SubPaneLabel>& labels,
                                              const charts::ChartValueKind& kind) {
  using Type = charts::ChartValueKind::Type;
  // One precision and one unit are taken from the largest finite value and used for every label,
  // so the labels of a sub-pane can be compared at a glance. In compact form 2500000 and 30000
  // read "2.5M" and "0.0M"; as plain numbers 1500 and 3.2 read "1500" and "3".
  double largest = 0;
  for (const SubPaneLabel& l : labels)
    if (std::isfinite(l.last)) largest = std::max(largest, std::abs(l.last));
  const int places = largest >= 1000 ? 0 : largest >= 1 ? 2 : 4;
  double unit = 1;
  const char* suffix = "";
  if (kind.type == Type::Compact) {
    constexpr std::pair<double, const char*> kUnits[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    // The units run from large to small, so the first one that fits is the largest that does.
    // Below 1000 the unit stays 1, with no suffix and no decimals.
    for (const auto& [size, letter] : kUnits)
      if (largest >= size) {
        unit = size;
        suffix = letter;
        break;
      }
  }
  std::vector<std::string> out;
  out.reserve(labels.size());
  char buf[64];
  for (const SubPaneLabel& l : labels) {
    std::string value;
    if (!std::isfinite(l.last)) {
      value = readout_value_text(std::nullopt);
    } else if (kind.type == Type::SignedPercent) {
      value = core::money_fmt::signed_percent(l.last, 2).text;
    } else if (kind.type == Type::Compact) {
      std::snprintf(buf, sizeof buf, "%.*f", unit > 1 ? 1 : 0, l.last / unit);
      value = std::string(buf) + suffix;
    } else {
      std::snprintf(buf, sizeof buf, "%.*f", places, l.last);
      value = buf;
    }
    // A hair below zero is not written as a loss.
    if (value.find_first_of("123456789") == std::string::npos && !value.empty() && value[0] == '-')
      value.erase(0, 1);
    out.push_back(l.label + " " + value);
  }
  return out;
}

// --- one pane view's state ----------------------------------------------------------------

PaneViewState make_pane_view(const chart::ChartPageState& page, PaneBodyInputs body, size_t pane_index,
                             size_t pane_count, const PaneViewDeps& deps) {
  using reactive::create_effect;
  using reactive::create_signal;
  PaneViewState v;
  v.pane_index = pane_index;
  v.pane_count = pane_count;
  v.drawing = make_drawing_interaction();
  // The pane's own index, workspace and scheduler replace whatever the caller put in the body; its
  // clock is replaced only when the dependencies bring one.
  body.pane_index = pane_index;
  body.workspace = page.workspace;
  body.scheduler = deps.scheduler;
  if (deps.clock) body.clock = deps.clock;

  // First values read at once, so the first frame has them.
  const auto config = page.config.get_untracked();
  const auto workspace = page.workspace.get_untracked();
  body.settings.set(pane_settings(config));
  v.sub_pane_height = create_signal(sub_pane_height_setting(config));
  v.time_range = create_signal(effective_time_range(workspace, pane_index));
  v.normalize = create_signal(pane_normalize(workspace, pane_index));
  v.workspace_id = create_signal(workspace ? std::optional<std::string>(workspace->id.str()) : std::nullopt);
  v.pane_range = create_signal(v.time_range.get_untracked());
  v.pane_height = create_signal(0.0);
  // No height has been measured yet, so this starts at the 180 fallback. The width likewise starts
  // at an assumed 600, which makes the class medium until the first measurement.
  v.main_plot_height = create_signal(main_plot_height(0, 0, v.sub_pane_height.get_untracked()));
  v.pane_width = create_signal(600.0);
  v.width_class = create_signal(initial_width_class(600.0));
  v.header_width = create_signal(std::optional<double>());
  v.hover_x = create_signal(std::optional<double>());
  v.hover_y = create_signal(std::optional<double>());
  v.plot_frame = create_signal(std::optional<charts::ChartScale>());
  v.shared_spec = create_signal(std::shared_ptr<const charts::ChartSpec>());
  for (auto& sub : v.sub_specs) sub = create_signal(std::shared_ptr<const charts::ChartSpec>());
  v.crosshair_span = create_signal(std::optional<std::pair<double, double>>());
  v.crosshair_shown = create_signal(false);
  v.mirroring = create_signal(false);
  v.crosshair_active = create_signal(false);
  v.tick_running = create_signal(false);
  v.crosshair_tick = create_signal(uint32_t{0});
  v.crosshair_values = create_signal(std::map<std::string, double>());
  v.legend_content_width = create_signal(0.0);
  v.legend_height = create_signal(0.0);
  v.legend_width = create_signal(0.0);
  v.legend_overflow = create_signal(false);
  v.legend_room = create_signal(legend_room(std::nullopt, std::nullopt));
  v.overlay_hit_test = create_signal(page.active_tool.get_untracked() == 0);
  v.readout = create_signal(std::vector<ReadoutEntry>());
  v.legend_hovered = create_signal(false);
  v.pane_indicators = create_signal(pane_list_at(workspace, pane_index));
  v.wheel_used = create_signal(false);
  v.wheel_started_unzoomed = create_signal(false);
  v.overlay = drawing_overlay::make_overlay_signals();
  v.gesture = drawing_tools::make_gesture();
  v.body = std::move(body);
  // Falls back to the system clock because push_settle does nothing without one. It has to follow
  // the move into v.body, since it takes the interaction from there.
  v.settle =
      RangeSettle{v.body.interaction, v.pane_range,   pane_index,
                  deps.on_range,      deps.scheduler, deps.clock ? deps.clock : data::SystemClock::shared()};
  const PaneBodyInputs& b = v.body;

  // Settings and what the workspace says of this pane.
  create_effect([config = page.config, settings = b.settings, height = v.sub_pane_height] {
    const auto c = config.get();
    write_if_changed(settings, pane_settings(c));
    write_if_changed(height, sub_pane_height_setting(c));
  });
  // The effects capture v by value, so a field they use must be filled before they are created.
  create_effect([ws = page.workspace, v] {
    const auto w = ws.get();
    const core::TimeRange range = effective_time_range(w, v.pane_index);
    if (!same_range(v.time_range.get_untracked(), range)) v.time_range.set(range);
    write_if_changed(v.normalize, pane_normalize(w, v.pane_index));
    write_if_changed(v.workspace_id, w ? std::optional<std::string>(w->id.str()) : std::nullopt);
  });
  // Sizes.
  create_effect([v, count = b.sub_pane_count] {
    write_if_changed(v.main_plot_height,
                     main_plot_height(v.pane_height.get(), count.get(), v.sub_pane_height.get()));
  });
  create_effect([v, thinning = b.pane_width] {
    const double w = v.pane_width.get();
    // The previous class is needed for the differing limits in width_class. It is read untracked
    // because this effect writes it.
    write_if_changed(v.width_class, width_class(v.width_class.get_untracked(), w));
    write_if_changed(thinning, std::optional<double>(w));
  });

  // The body, and its specs as the chart views take them.
  install_pane_body(v.body);
  // The chart draws the stored drawings in their dragged form, the pane's selection and a
  // tool's preview over the body's spec; a drag rebuilds none of the body.
  create_effect([spec = b.spec, out = v.shared_spec, ov = v.overlay, g = v.gesture,
                 selected = page.selected_drawings, id = page.current_workspace_id, pane_index,
                 legend = v.legend_height, legend_width = v.legend_width] {
    // Works on a copy, so the body's spec stays as it was built while the legend's space, the
    // selection and the previews are laid over it.
    charts::ChartSpec s = spec.get();
    s.top_inset = legend.get();
    // The legend's box is handed over only once both its sides are measured; an empty rectangle
    // would describe no legend.
    if (legend_width.get() > 0 && s.top_inset > 0)
      s.top_box = charts::Rect{kLegendPlace.x, kLegendPlace.y, kLegendPlace.x + legend_width.get(),
                               kLegendPlace.y + s.top_inset};
    // The overlay's own selection counts only while no workspace is current. With one, the page's
    // selection for this workspace and pane replaces it, and a missing entry means nothing is
    // selected.
    std::set<core::DrawingId> ids = ov.selected.get();
    if (const auto ws = id.try_get().value_or(std::nullopt); ws && selected.is_alive())
      ids = selected.with([&](const state::DrawingSelection& map) {
        auto it = map.find({*ws, pane_index});
        return it == map.end() ? std::set<core::DrawingId>{} : it->second;
      });
    drawing_overlay::patch_spec(s, ov.drag_preview.get(), ids, g.preview.get());
    out.set(std::make_shared<const charts::ChartSpec>(std::move(s)));
  });
  for (size_t k = 0; k < kSubPaneSlots; ++k)
    create_effect([spec = b.sub_panes[k].spec, out = v.sub_specs[k]] {
      out.set(std::make_shared<const charts::ChartSpec>(spec.get()));
    });

  // New data, or a drawing tool taken up, drops the hover and the drawing selection.
  auto clear_hover = [v] {
    if (v.hover_x.get_untracked()) v.hover_x.set(std::nullopt);
    if (v.hover_y.get_untracked()) v.hover_y.set(std::nullopt);
    if (v.drawing.selected_drawing.get_untracked()) v.drawing.selected_drawing.set(std::nullopt);
    if (v.drawing.hovered_drawing.get_untracked()) v.drawing.hovered_drawing.set(std::nullopt);
  };
  create_effect([spec = b.spec, clear_hover, first = std::make_shared<bool>(true)] {
    spec.track();
    // The first run merely subscribes to the spec. Creating the view is not new data, so it must
    // not clear anything.
    if (std::exchange(*first, false)) return;
    reactive::untrack(clear_hover);
  });
  create_effect([tool = page.active_tool, clear_hover, hit = v.overlay_hit_test, g = v.gesture] {
    const uint8_t t = tool.get();
    write_if_changed(hit, t == 0);
    // Any change of tool drops the unfinished gesture, including going back to 0. The hover and
    // the drawing selection go only when a tool is taken up. Untracking keeps the clearing from
    // subscribing this effect to the signals it empties.
    reactive::untrack([&] { drawing_tools::clear_gesture(g); });
    if (t != 0) reactive::untrack(clear_hover);
  });

  // The page's crosshair: mirrored into selected panes, drawn where the pointer is not.
  const CrosshairMirror mirror{pane_index,       page.crosshair_span, page.selection,
                               v.crosshair_span, v.crosshair_shown,   v.mirroring};
  create_effect([mirror] { mirror_crosshair(mirror); });
  create_effect([v] {
    const auto span = v.crosshair_span.get();
    const auto frame = v.plot_frame.get();
    // A real pointer takes precedence over the mirrored position. Its row is read untracked, so
    // moving the pointer does not rerun this effect.
    if (v.hover_y.get_untracked()) return;  // the pointer is over this pane
    std::optional<double> x;
    if (span && frame) x = charts::x_of(*frame, span->second);
    write_if_changed(v.hover_x, x);
  });
  // Kept outside the signals so that it survives from run to run without setting anything off;
  // publish_pointer uses it to send one departure message per visit.
  auto last = std::make_shared<std::optional<PanePointer>>();
  create_effect([v, last, channel = page.crosshair_channel, page_span = page.crosshair_span] {
    const auto pointer = pane_pointer(v.hover_x.get(), v.hover_y.get(), v.plot_frame.get());
    reactive::untrack([&] { publish_pointer(pointer, *last, v.pane_index, channel, page_span); });
  });
  create_effect([v, page_active = page.crosshair_active] {
    write_if_changed(v.crosshair_active, page_active.get() || v.mirroring.get());
  });
  const CrosshairTicker ticker{deps.scheduler, v.crosshair_active, v.crosshair_tick, v.tick_running};
  create_effect([ticker] { start_ticker(ticker); });
  create_effect([v, spec = b.spec] {
    const auto span = v.crosshair_span.get();
    std::map<std::string, double> values;
    // While the crosshair is inactive the map is emptied, which sends the readout below back to
    // each series' latest value.
    if (v.crosshair_active.get() && span)
      values = spec.with([&](const charts::ChartSpec& s) { return values_at_span(s, *span); });
    write_if_changed(v.crosshair_values, std::move(values));
  });
  create_effect([v, spec = b.spec] {
    const auto values = v.crosshair_values.get();
    std::vector<ReadoutEntry> entries;
    spec.with([&](const charts::ChartSpec& s) {
      for (const charts::ChartSeries& series : s.series) {
        ReadoutEntry e;
        e.label = series.key;
        const core::theme::Color c = series.color;
        // Packed with red in the top byte and alpha in the lowest: 0x11, 0x22, 0x33 and 0xff give
        // 0x112233ff.
        e.color = uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a;
        // The crosshair's value comes first, then the last point of the series. A series with
        // neither keeps an empty value and reads as a dash.
        if (auto it = values.find(series.key); it != values.end())
          e.value = it->second;
        else if (series.points && !series.points->empty())
          e.value = series.points->back().y;
        e.text = readout_text(s.value_kind, e.value);
        entries.push_back(std::move(e));
      }
    });
    write_if_changed(v.readout, std::move(entries));
  });

  // The pane's copy of its range follows the workspace's; a later change reaches the page.
  create_effect([v] {
    const core::TimeRange range = v.time_range.get();
    if (!same_range(v.pane_range.get_untracked(), range)) v.pane_range.set(range);
  });
  create_effect([v, on_range = deps.on_range, seen = std::make_shared<std::optional<core::TimeRange>>()] {
    const core::TimeRange range = v.time_range.get();
    // The first run has nothing to compare with and only remembers the range, so opening a pane
    // reports no change to the page.
    const bool changed = *seen && !same_range(**seen, range);
    *seen = range;
    if (changed && on_range)
      reactive::untrack([&] { on_range(static_cast<int64_t>(v.pane_index), range, false); });
  });

  // A range other than the one a wheel or a drag committed drops their window.
  create_effect([v, i = b.interaction] {
    const core::TimeRange range = v.time_range.get();
    reactive::untrack([&] {
      const auto window = i.drag_window.get_untracked();
      // While a drag is still going, its window belongs to the pointer and a change of range does
      // not remove it.
      if (!window || i.drag_in_progress.get_untracked()) return;
      const auto committed = i.committed_window.get_untracked();
      // The days are worked out exactly as settle_tick does it, and the two have to stay alike:
      // otherwise a range coming back from a commit would look foreign, and the precise window
      // would be dropped in favour of whole days.
      const bool same =
          committed == window && range.kind == core::TimeRange::Kind::Custom &&
          range.from == charts::utc_date_of(
                            static_cast<int64_t>(std::floor(std::min(window->first, window->second)))) &&
          range.to ==
              charts::utc_date_of(static_cast<int64_t>(std::floor(std::max(window->first, window->second))));
      if (!same) i.drag_window.set(std::nullopt);
    });
  });
  // The legend's indicators follow the pane's only when they differ.
  create_effect([ws = page.workspace, out = v.pane_indicators, i = pane_index] {
    write_if_changed(out, pane_list_at(ws.get(), i));
  });

  // The legend's change over a committed window, and whether its entries overflow.
  create_effect([legend = b.legend, spec = b.spec, i = b.interaction] {
    // A tracked read, so the effect runs again when the drag ends. The rows are read untracked
    // further down because this effect writes them.
    if (i.drag_in_progress.get()) return;
    const auto window = i.committed_window.get();
    if (!window) return;
    std::vector<LegendRow> rows = legend.get_untracked();
    const bool changed =
        spec.with([&](const charts::ChartSpec& s) { return legend_change_over_window(rows, s, *window); });
    if (changed) legend.set(std::move(rows));
  });
  create_effect([v] {
    const std::optional<double> width = v.header_width.try_get().value_or(std::nullopt);
    const std::optional<charts::ChartScale> frame = v.plot_frame.get();
    write_if_changed(v.legend_room, legend_room(frame ? std::optional(frame->right) : std::nullopt, width));
  });
  create_effect([v, forced = page.legend_forced_compact] {
    write_if_changed(v.legend_overflow,
                     legend_overflow(v.legend_content_width.get(), forced.get(), v.legend_room.get()));
  });

  // The page reaches this pane's interaction through its entry; a newer view's stays.
  if (page.pane_callbacks) {
    // Held weakly, so a pane's cleanup does not keep the page's map alive and does nothing if the
    // map has already gone.
    std::weak_ptr<CallbackMap> map = page.pane_callbacks;
    v.callback_owner = register_pane_callback(*page.pane_callbacks, pane_index, deps.scheduler,
                                              [i = b.interaction] { reset_interaction(i); });
    reactive::on_cleanup([map, pane_index, owner = v.callback_owner] {
      if (auto m = map.lock()) unregister_pane_callback(*m, pane_index, owner);
    });
  }
  return v;
}

// --- the drawing overlay and the drawing tools over one pane ---------------------------------

std::vector<core::Instant> pane_bar_instants(const PaneViewState& v) {
  const PaneBodyInputs& b = v.body;
  if (!b.history.is_alive() || !b.securities.is_alive()) return {};
  const std::vector<BarTime> times = b.history.with_untracked([&](const state::SeriesCache& cache) {
    return b.securities.with_untracked([&](const std::vector<core::Security>& securities) {
      return pane_bar_times(b.workspace, v.pane_index, cache, securities);
    });
  });
  std::vector<core::Instant> out;
  out.reserve(times.size());
  for (const BarTime& t : times)
    out.push_back(core::Instant(std::chrono::sys_days(t.date)) + std::chrono::seconds(t.seconds_of_day));
  return out;
}

// Joins the pane's signals to the page's for the drawing overlay. The overlay shares these signals
// instead of holding values, and its bar times are worked out anew on each call.
drawing_overlay::Overlay pane_overlay(const PaneViewState& v, const workspace::Context& page,
                                      state::Signal<std::vector<state::ContextMenuItem>> menu_items,
                                      state::Signal<std::optional<state::WindowPoint>> menu_position,
                                      std::function<void(const std::string&)> open_note) {
  drawing_overlay::Overlay o;
  o.pane_index = v.pane_index;
  o.page = page;
  o.transform = v.plot_frame;
  o.hover_x = v.hover_x;
  o.hover_y = v.hover_y;
  o.spec = v.shared_spec;
  o.menu_items = menu_items;
  o.menu_position = menu_position;
  o.hovered_drawing = v.drawing.hovered_drawing;
  o.bar_times = [v] { return pane_bar_instants(v); };
  o.open_note = std::move(open_note);
  o.s = v.overlay;
  return o;
}

drawing_tools::CreationInputs pane_creation(const PaneViewState& v, const workspace::Context& page) {
  drawing_tools::CreationInputs in;
  in.pane_index = v.pane_index;
  in.tool = page.page.active_tool;
  in.selection = page.page.selection;
  in.transform = v.plot_frame;
  in.config = page.page.config;
  in.colour = page.page.drawing_color;
  in.text_entry = v.drawing.text_entry;
  // The text size is taken once, here, so a later change of the setting does not reach inputs
  // already made. The 12 matches the default of text_size_setting.
  in.text_size = v.body.settings.is_alive() ? v.body.settings.get_untracked().drawing_text_size : 12.0;
  in.bar_times = [v] { return pane_bar_instants(v); };
  in.symbol = [ws = page.page.workspace, i = v.pane_index] {
    return pane_ticker(ws, i).value_or(std::string());
  };
  in.append = [page, i = v.pane_index](const core::Drawing& d) {
    // The list is read when a drawing is finished, not when the inputs are made, so drawings added
    // since are kept. A workspace that is no longer open, or a pane index past its end, means
    // nothing is committed.
    auto list = page.page.open_workspaces.with_untracked([&](const workspace::WorkspaceMap& map) {
      const auto id = page.page.current_workspace_id.get_untracked();
      auto it = id ? map.find(*id) : map.end();
      if (it == map.end() || i >= it->second.panes.size()) return std::optional<std::vector<core::Drawing>>();
      return std::optional(it->second.panes[i].drawings);
    });
    if (!list) return;
    list->push_back(d);
    // Replaces the pane's whole list with the copy plus the new drawing, and runs after the
    // untracked read has ended.
    workspace::commit_pane_drawings(page, i, std::move(*list));
  };
  in.gesture = v.gesture;
  return in;
}

}  // namespace vek::app::chart_pane
