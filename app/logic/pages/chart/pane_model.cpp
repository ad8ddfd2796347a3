/*
 * Builds the reactive state of one chart pane and the effects that keep it current.
 * make_pane_model first creates the signals from untracked reads of the page, then installs the
 * effects, which capture copies of those signal handles, so the signals have to exist before them.
 * Page settings, the workspace and the body's spec flow into the pane's own signals, while pointer
 * positions and range changes flow back through the crosshair channel and on_range. Writes mostly
 * go through an equality check, so a recomputed but equal value wakes nothing. pane_overlay and
 * pane_creation later hand the same signals to the drawing overlay and the drawing tools, so they
 * share the hover, plot frame and gesture.
 */
#include "app/logic/pages/chart/pane_model.h"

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
#include "app/logic/pages/chart/pane_body.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/ascii.h"
#include "core/config/readers.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

namespace {
using T = core::theme::ThemeToken;

// Compares without tracking, so an effect that writes through this does not come to depend on its
// own output. An equal value causes no set and therefore no rerun downstream.
template <class V>
void write_if_changed(const state::Signal<V>& s, V value) {
  if (!s.with_untracked([&](const V& cur) { return cur == value; })) s.set(std::move(value));
}
}  // namespace

// --- selection and callbacks -------------------------------------------------------------

void pane_click_select(const state::Signal<state::PaneSelection>& selection, size_t pane_index, bool shift) {
  // The selection belongs to the page and may already be disposed when a late click arrives.
  if (!selection.is_alive()) return;
  if (!shift) {
    write_if_changed(selection, state::single_pane(pane_index));
    return;
  }
  // A shift click edits a copy and stores it in one write, so a toggle that leaves the selection
  // equal notifies nobody.
  state::PaneSelection next = selection.get_untracked();
  state::toggle_pane(next, pane_index);
  write_if_changed(selection, std::move(next));
}

// The press selects this pane alone, as a plain click would, whatever was selected before. The
// batch lets readers see the selection, the target and the menu position together, not a menu
// opened at the new point for the old target.
void pane_secondary_press(const state::Signal<state::PaneSelection>& selection,
                          const state::Signal<std::optional<chart::ContextTarget>>& target,
                          const state::Signal<std::optional<state::WindowPoint>>& position, size_t pane_index,
                          std::optional<double> time, state::WindowPoint at) {
  reactive::batch([&] {
    pane_click_select(selection, pane_index, false);
    target.try_set(chart::ContextTarget{pane_index, time});
    position.try_set(at);
  });
}

// Ignores changes of half a unit or less, so rounding in layout cannot feed a loop of measuring
// and resizing: with 300.0 stored, 300.4 is dropped and 300.6 is written. A disposed signal counts
// as 0, and a NaN measurement fails the comparison and is dropped.
void track_size(const state::Signal<double>& size, double measured) {
  const double current = size.is_alive() ? size.get_untracked() : 0.0;
  if (std::abs(current - measured) > 0.5) size.try_set(measured);
}

// Stores the pane's callback under its index, replacing an earlier one, and returns the token that
// proves who registered it. Calling the entry does not run `work` directly but schedules it with
// zero delay; without a scheduler the call does nothing.
std::shared_ptr<const int> register_pane_callback(CallbackMap& map, size_t pane_index,
                                                  std::shared_ptr<animation::Scheduler> scheduler,
                                                  std::function<void()> work) {
  // The token's value is never read; its address is the identity and its lifetime the switch. The
  // map entry and the caller hold it strongly, the scheduled lambda weakly, so work still queued
  // after both have let go finds `alive` expired and is skipped. A strong capture in the lambda
  // would keep the token alive for as long as the callback itself exists.
  auto owner = std::make_shared<const int>(0);
  std::weak_ptr<const int> alive = owner;
  map[pane_index] = PaneCallback{owner, [scheduler, alive, work = std::move(work)] {
                                   if (!scheduler) return;
                                   scheduler->schedule_once(std::chrono::milliseconds(0), [alive, work] {
                                     if (alive.lock() && work) work();
                                   });
                                 }};
  return owner;
}

// Erases the entry only if its token is the caller's own. When a new view registers at the same
// index before the old one is cleaned up, the old view's cleanup finds a different owner and
// leaves the new entry in place.
void unregister_pane_callback(CallbackMap& map, size_t pane_index, const std::shared_ptr<const int>& owner) {
  const auto it = map.find(pane_index);
  if (it == map.end()) return;
  // The map holds type-erased functions, so the owner is reached by asking for the concrete type;
  // an entry of another type yields null and stays.
  const PaneCallback* entry = it->second.target<PaneCallback>();
  if (entry && entry->owner == owner) map.erase(it);
}

// --- one pane view's state ----------------------------------------------------------------

namespace {
// The view's signals and the body's inputs, each with its first value.
PaneModel pane_signals(const chart::ChartPageState& page, PaneBodyInputs body, size_t pane_index,
                       size_t pane_count, const PaneModelDeps& deps) {
  using reactive::create_signal;
  PaneModel v;
  v.pane_index = pane_index;
  v.pane_count = pane_count;
  v.drawing = make_drawing_interaction();
  body.pane_index = pane_index;
  body.workspace = page.workspace;
  body.scheduler = deps.scheduler;
  // Without a clock in `deps`, the one already in `body` stays.
  if (deps.clock) body.clock = deps.clock;

  // First values read at once, so the first frame has them.
  const auto config = page.config.get_untracked();
  // Config and workspace are each read once, so the first values below agree with each other; a
  // missing workspace is passed on as an empty optional.
  const auto workspace = page.workspace.get_untracked();
  body.settings.set(pane_settings(config));
  v.sub_pane_height = create_signal(sub_pane_height_setting(config));
  v.time_range = create_signal(effective_time_range(workspace, pane_index));
  v.normalize = create_signal(pane_normalize(workspace, pane_index));
  v.workspace_id = create_signal(workspace ? std::optional<std::string>(workspace->id.str()) : std::nullopt);
  v.pane_range = create_signal(v.time_range.get_untracked());
  v.pane_height = create_signal(0.0);
  // No height is measured and no sub-pane counted yet, hence the zeros; the effect in
  // follow_settings_and_sizes recomputes this from the real values.
  v.main_plot_height = create_signal(main_plot_height(0, 0, v.sub_pane_height.get_untracked()));
  // A starting width; the width class below is derived from the same number, so the two agree from
  // the start.
  v.pane_width = create_signal(600.0);
  v.width_class = create_signal(initial_width_class(600.0));
  v.medium_footer_need = create_signal(0.0);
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
  v.sub_hover = create_signal(std::optional<double>());
  v.readout_span = create_signal(std::optional<std::pair<double, double>>());
  v.readout_bar = create_signal(std::optional<double>());
  v.legend_content_width = create_signal(0.0);
  v.legend_height = create_signal(0.0);
  v.legend_width = create_signal(0.0);
  v.legend_overflow = create_signal(false);
  v.legend_room = create_signal(legend_room(std::nullopt, std::nullopt));
  // Drawings under the pointer can be hit only while no tool is active, that is tool 0. The effect
  // in drop_hover_on_change maintains the same rule afterwards.
  v.overlay_hit_test = create_signal(page.active_tool.get_untracked() == 0);
  v.readout = create_signal(std::vector<ReadoutEntry>());
  v.legend_hovered = create_signal(false);
  v.pane_indicators = create_signal(pane_list_at(workspace, pane_index));
  v.wheel_used = create_signal(false);
  v.wheel_started_unzoomed = create_signal(false);
  v.overlay = drawing_overlay::make_overlay_signals();
  v.gesture = drawing_tools::make_gesture();
  // `body` is moved from here on, so later code must read v.body. `settle` comes after the move
  // because it takes its interaction signals from there.
  v.body = std::move(body);
  v.settle =
      RangeSettle{v.body.interaction, v.pane_range,   pane_index,
                  deps.on_range,      deps.scheduler, deps.clock ? deps.clock : data::SystemClock::shared()};
  return v;
}

// Each effect subscribes to the signals it reads with get() and reads its own outputs untracked. A
// tracked read of an output would make the effect rerun on its own write.
void follow_settings_and_sizes(const chart::ChartPageState& page, const PaneModel& v) {
  using reactive::create_effect;
  const PaneBodyInputs& b = v.body;
  // Settings and what the workspace says of this pane.
  create_effect([config = page.config, settings = b.settings, height = v.sub_pane_height] {
    const auto c = config.get();
    write_if_changed(settings, pane_settings(c));
    write_if_changed(height, sub_pane_height_setting(c));
  });
  create_effect([ws = page.workspace, v] {
    const auto w = ws.get();
    const core::TimeRange range = effective_time_range(w, v.pane_index);
    // Ranges are compared with same_range, the test follow_range also uses, so both agree on what
    // counts as a change.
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
    // The current class is an input to the next one, so the result can depend on which class the
    // pane is coming from. It is read untracked because this effect also writes it.
    write_if_changed(v.width_class,
                     width_class(v.width_class.get_untracked(), w, v.medium_footer_need.get()));
    write_if_changed(thinning, std::optional<double>(w));
  });
}

// Turns the body's specs into the immutable shared specs the views draw. The main spec gets the
// legend inset and the drawing state patched on top; the sub-pane specs are passed on unchanged.
void publish_specs(const chart::ChartPageState& page, const PaneModel& v) {
  const size_t pane_index = v.pane_index;
  using reactive::create_effect;
  const PaneBodyInputs& b = v.body;
  // The body, and its specs as the chart views take them.
  install_pane_body(v.body);
  // The chart draws the stored drawings in their dragged form, the pane's selection and a
  // tool's preview over the body's spec; a drag rebuilds none of the body.
  create_effect([spec = b.spec, out = v.shared_spec, ov = v.overlay, g = v.gesture,
                 selected = page.selected_drawings, id = page.current_workspace_id, pane_index,
                 legend = v.legend_height, legend_width = v.legend_width] {
    // Works on a copy, since the inset, selection and preview below must not leak back into the
    // body's spec.
    charts::ChartSpec s = spec.get();
    s.top_inset = legend.get();
    // The box is set only once the legend has both a width and a height. A legend 200 wide and 40
    // high then covers kLegendPlace.x to x + 200 and kLegendPlace.y to y + 40.
    if (legend_width.get() > 0 && s.top_inset > 0)
      s.top_box = charts::Rect{kLegendPlace.x, kLegendPlace.y, kLegendPlace.x + legend_width.get(),
                               kLegendPlace.y + s.top_inset};
    // The overlay's own selection is the fallback. With a current workspace and a live page
    // selection, the page's set for this workspace and pane replaces it, even when that set is
    // empty.
    std::set<core::DrawingId> ids = ov.selected.get();
    if (const auto ws = id.try_get().value_or(std::nullopt); ws && selected.is_alive())
      ids = selected.with([&](const state::DrawingSelection& map) {
        auto it = map.find({*ws, pane_index});
        return it == map.end() ? std::set<core::DrawingId>{} : it->second;
      });
    drawing_overlay::patch_spec(s, ov.drag_preview.get(), ids, g.preview.get());
    // A new object is published on each run, so a view still holding the previous pointer keeps a
    // spec that does not change under it.
    out.set(std::make_shared<const charts::ChartSpec>(std::move(s)));
  });
  // One effect per slot, so new data in one sub-pane republishes that slot alone.
  for (size_t k = 0; k < kSubPaneSlots; ++k)
    create_effect([spec = b.sub_panes[k].spec, out = v.sub_specs[k]] {
      out.set(std::make_shared<const charts::ChartSpec>(spec.get()));
    });
}

void drop_hover_on_change(const chart::ChartPageState& page, const PaneModel& v) {
  using reactive::create_effect;
  const PaneBodyInputs& b = v.body;
  // New data, or a drawing tool taken up, drops the hover and the drawing selection.
  auto clear_hover = [v] {
    // Each signal is written only when it holds something, so clearing an already empty hover
    // wakes no effects.
    if (v.hover_x.get_untracked()) v.hover_x.set(std::nullopt);
    if (v.hover_y.get_untracked()) v.hover_y.set(std::nullopt);
    if (v.drawing.selected_drawing.get_untracked()) v.drawing.selected_drawing.set(std::nullopt);
    if (v.drawing.hovered_drawing.get_untracked()) v.drawing.hovered_drawing.set(std::nullopt);
  };
  // The first run only subscribes to the spec: nothing has changed yet, so there is nothing to
  // drop. The flag sits behind a shared_ptr so that it persists from one run to the next and can
  // be changed from inside the lambda.
  create_effect([spec = b.spec, clear_hover, first = std::make_shared<bool>(true)] {
    spec.track();
    if (std::exchange(*first, false)) return;
    reactive::untrack(clear_hover);
  });
  create_effect([tool = page.active_tool, clear_hover, hit = v.overlay_hit_test, g = v.gesture] {
    const uint8_t t = tool.get();
    write_if_changed(hit, t == 0);
    // Any tool change abandons a half-made gesture, including a return to tool 0. The hover and
    // the selected drawing are dropped only when a tool is taken up, so putting one down keeps
    // them.
    reactive::untrack([&] { drawing_tools::clear_gesture(g); });
    if (t != 0) reactive::untrack(clear_hover);
  });
}

// Moves the crosshair both ways. The page's span is mirrored in and becomes hover_x where the
// pointer is elsewhere, and this pane's pointer is published out. The span then yields per-series
// values, and those yield the legend readout.
void follow_crosshair(const chart::ChartPageState& page, const PaneModel& v, const PaneModelDeps& deps) {
  const size_t pane_index = v.pane_index;
  using reactive::create_effect;
  const PaneBodyInputs& b = v.body;
  // The page's crosshair: mirrored into selected panes, drawn where the pointer is not.
  const CrosshairMirror mirror{pane_index,       page.crosshair_span, page.selection,
                               v.crosshair_span, v.crosshair_shown,   v.mirroring};
  create_effect([mirror] { mirror_crosshair(mirror); });
  create_effect([v] {
    const auto span = v.crosshair_span.get();
    const auto under = v.sub_hover.get();
    const auto frame = v.plot_frame.get();
    // A set hover_y marks a real pointer, whose x must not be overwritten by the mirrored one. The
    // effect below writes hover_x alone and never hover_y, so a mirrored crosshair is not mistaken
    // for a pointer here.
    if (v.hover_y.get_untracked()) return;  // the pointer is over this pane
    std::optional<double> x;
    // A sub-pane's pointer draws the price's crosshair at its time, as the page's does.
    if (under && frame)
      x = charts::x_of(*frame, *under);
    else if (span && frame)
      x = charts::x_of(*frame, span->second);
    // With no plot frame, or with neither source set, x is empty and this removes a crosshair left
    // from before.
    write_if_changed(v.hover_x, x);
  });
  // Holds the last pointer between runs for publish_pointer. The publishing is untracked, so what
  // it reads of the page's channel and span does not become a trigger of this effect.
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
    // A sub-pane's pointer wins over the page's span and gives a span of zero width. Only such a
    // span names a single bar: {120, 120} looks up the bar at 120, while {110, 120} yields values
    // over the range and leaves `bar` empty.
    std::optional<std::pair<double, double>> span;
    if (const auto under = v.sub_hover.get())
      span = std::pair{*under, *under};
    else if (v.crosshair_active.get())
      span = v.crosshair_span.get();
    std::map<std::string, double> values;
    std::optional<double> bar;
    if (span)
      spec.with([&](const charts::ChartSpec& s) {
        values = values_at_span(s, *span);
        if (span->first == span->second) bar = bar_at(s, span->second);
      });
    // The readout effect below reads both the values and the span. Written one by one, it could
    // run in between and pair new values with the old hover state.
    reactive::batch([&] {
      write_if_changed(v.crosshair_values, std::move(values));
      write_if_changed(v.readout_span, span);
      write_if_changed(v.readout_bar, bar);
    });
  });
  create_effect([v, spec = b.spec] {
    const auto values = v.crosshair_values.get();
    // Separates "nothing is hovered", where the last point's value is shown, from "hovered, but
    // this series has no value there", where the value stays empty.
    const bool following = v.readout_span.get().has_value();
    std::vector<ReadoutEntry> entries;
    spec.with([&](const charts::ChartSpec& s) {
      for (const charts::ChartSeries& series : s.series) {
        ReadoutEntry e;
        e.label = series.key;
        const core::theme::Color c = series.color;
        // Packs the colour as RGBA with red in the top byte: 0x11, 0x22, 0x33 and alpha 0xFF give
        // 0x112233FF. Widening before the shift keeps a red of 128 or more out of the sign bit of
        // an int.
        e.color = uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a;
        // Under the pointer, a series without that day's value has none: the last bar's
        // beside the hovered day's close named two days at once.
        if (auto it = values.find(series.key); it != values.end())
          e.value = it->second;
        else if (!following && series.points && !series.points->empty())
          e.value = series.points->back().y;
        e.text = readout_text(s.value_kind, e.value);
        entries.push_back(std::move(e));
      }
    });
    write_if_changed(v.readout, std::move(entries));
  });
}

// The pane's own range is kept apart from the workspace's, so it can differ for a while; the next
// workspace change overwrites it when the two are not the same.
void follow_range(const PaneModel& v, const PaneModelDeps& deps) {
  using reactive::create_effect;
  const PaneBodyInputs& b = v.body;
  // The pane's copy of its range follows the workspace's; a later change reaches the page.
  create_effect([v] {
    const core::TimeRange range = v.time_range.get();
    if (!same_range(v.pane_range.get_untracked(), range)) v.pane_range.set(range);
  });
  // The first run only records the range in `seen`, so building the pane does not report a change
  // to the page. Later runs report a range that differs from the recorded one, untracked, so
  // signals read inside on_range do not retrigger this.
  create_effect([v, on_range = deps.on_range, seen = std::make_shared<std::optional<core::TimeRange>>()] {
    const core::TimeRange range = v.time_range.get();
    const bool changed = *seen && !same_range(**seen, range);
    *seen = range;
    if (changed && on_range)
      reactive::untrack([&] { on_range(static_cast<int64_t>(v.pane_index), range, false); });
  });

  // A range other than the one a wheel or a drag committed drops their window.
  create_effect([v, i = b.interaction] {
    const core::TimeRange range = v.time_range.get();
    // Only a change of range should trigger this check. Tracking the window or the drag flag would
    // run it in the middle of a gesture, before the matching range has arrived.
    reactive::untrack([&] {
      const auto window = i.drag_window.get_untracked();
      if (!window || i.drag_in_progress.get_untracked()) return;
      const auto committed = i.committed_window.get_untracked();
      // The window is kept when it is the committed one and the custom range covers its days. Its
      // ends may come in either order and are floored first: {120.8, 110.3} is compared as
      // utc_date_of(110) to utc_date_of(120). Anything else, such as a preset range, clears the
      // window.
      const bool same =
          committed == window && range.kind == core::TimeRange::Kind::Custom &&
          range.from == charts::utc_date_of(
                            static_cast<int64_t>(std::floor(std::min(window->first, window->second)))) &&
          range.to ==
              charts::utc_date_of(static_cast<int64_t>(std::floor(std::max(window->first, window->second))));
      if (!same) i.drag_window.set(std::nullopt);
    });
  });
}

void follow_legend(const chart::ChartPageState& page, const PaneModel& v) {
  const size_t pane_index = v.pane_index;
  using reactive::create_effect;
  const PaneBodyInputs& b = v.body;
  // The legend's indicators follow the pane's only when they differ.
  create_effect([ws = page.workspace, out = v.pane_indicators, i = pane_index] {
    write_if_changed(out, pane_list_at(ws.get(), i));
  });

  // The legend's change over a committed window, and whether its entries overflow.
  create_effect([legend = b.legend, spec = b.spec, i = b.interaction] {
    // Nothing is computed during a drag; the end of the drag flips this tracked flag and runs the
    // effect again.
    if (i.drag_in_progress.get()) return;
    const auto window = i.committed_window.get();
    if (!window) return;
    // The rows are both input and output here, so they are read untracked and set only when
    // legend_change_over_window reports a change. Otherwise the effect would keep triggering
    // itself.
    std::vector<LegendRow> rows = legend.get_untracked();
    const bool changed =
        spec.with([&](const charts::ChartSpec& s) { return legend_change_over_window(rows, s, *window); });
    if (changed) legend.set(std::move(rows));
  });
  create_effect([v] {
    // try_get wraps the signal's own optional in another; value_or flattens them, so a disposed
    // signal and an unmeasured header both give no width.
    const std::optional<double> width = v.header_width.try_get().value_or(std::nullopt);
    const std::optional<charts::ChartScale> frame = v.plot_frame.get();
    write_if_changed(v.legend_room, legend_room(frame ? std::optional(frame->right) : std::nullopt, width));
  });
  create_effect([v, forced = page.legend_forced_compact] {
    write_if_changed(v.legend_overflow,
                     legend_overflow(v.legend_content_width.get(), forced.get(), v.legend_room.get()));
  });
}

// Runs last and sets callback_owner on the model that is returned. The effects copied the model
// earlier, so their copies hold no token and cannot prolong the callback's life.
void register_callbacks(const chart::ChartPageState& page, PaneModel& v, const PaneModelDeps& deps) {
  const size_t pane_index = v.pane_index;
  const PaneBodyInputs& b = v.body;
  // The page reaches this pane's interaction through its entry; a newer view's stays.
  if (page.pane_callbacks) {
    // Cleanup holds the map weakly: if the page's map is gone first, there is nothing to
    // unregister, and the pane does not keep it alive.
    std::weak_ptr<CallbackMap> map = page.pane_callbacks;
    v.callback_owner = register_pane_callback(*page.pane_callbacks, pane_index, deps.scheduler,
                                              [i = b.interaction] { reset_interaction(i); });
    reactive::on_cleanup([map, pane_index, owner = v.callback_owner] {
      if (auto m = map.lock()) unregister_pane_callback(*m, pane_index, owner);
    });
  }
}
}  // namespace

// The model must be complete before the first follow function, as each one copies handles out of
// it. Only register_callbacks changes the model after that.
PaneModel make_pane_model(const chart::ChartPageState& page, PaneBodyInputs body, size_t pane_index,
                          size_t pane_count, const PaneModelDeps& deps) {
  PaneModel v = pane_signals(page, std::move(body), pane_index, pane_count, deps);
  follow_settings_and_sizes(page, v);
  publish_specs(page, v);
  drop_hover_on_change(page, v);
  follow_crosshair(page, v, deps);
  follow_range(v, deps);
  follow_legend(page, v);
  register_callbacks(page, v, deps);
  return v;
}

// --- the drawing overlay and the drawing tools over one pane ---------------------------------

std::vector<core::Instant> pane_bar_instants(const PaneModel& v) {
  // Gives no bars once the history or the securities are disposed, which can happen because
  // callers keep this in a callback. The reads are untracked, so asking for bar times subscribes
  // nobody.
  const PaneBodyInputs& b = v.body;
  if (!b.history.is_alive() || !b.securities.is_alive()) return {};
  const std::vector<BarTime> times = b.history.with_untracked([&](const state::SeriesCache& cache) {
    return b.securities.with_untracked([&](const std::vector<core::Security>& securities) {
      return pane_bar_times(b.workspace, v.pane_index, cache, securities);
    });
  });
  std::vector<core::Instant> out;
  out.reserve(times.size());
  // Joins UTC midnight of the bar's date with its seconds: 34200 becomes 09:30 on that day, and 0
  // stays at midnight.
  for (const BarTime& t : times)
    out.push_back(core::Instant(std::chrono::sys_days(t.date)) + std::chrono::seconds(t.seconds_of_day));
  return out;
}

// The overlay gets the pane's own signal handles, not copies of their values, so a hover it writes
// reaches the crosshair effects. `spec` is the patched shared_spec, the one with dragged drawings
// and previews in it.
drawing_overlay::Overlay pane_overlay(const PaneModel& v, const workspace::Context& page,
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
  // Evaluated on each call, so bars loaded after the overlay was built are included.
  o.bar_times = [v] { return pane_bar_instants(v); };
  o.open_note = std::move(open_note);
  o.s = v.overlay;
  return o;
}

drawing_tools::CreationInputs pane_creation(const PaneModel& v, const workspace::Context& page) {
  drawing_tools::CreationInputs in;
  in.pane_index = v.pane_index;
  in.tool = page.page.active_tool;
  in.selection = page.page.selection;
  in.transform = v.plot_frame;
  in.config = page.page.config;
  in.colour = page.page.drawing_color;
  in.text_entry = v.drawing.text_entry;
  // Read once when the inputs are built, with 12 as the size if the settings are already gone.
  // Unlike this, the symbol and the bar times below are looked up when asked for.
  in.text_size = v.body.settings.is_alive() ? v.body.settings.get_untracked().drawing_text_size : 12.0;
  in.bar_times = [v] { return pane_bar_instants(v); };
  in.symbol = [ws = page.page.workspace, i = v.pane_index] {
    return pane_ticker(ws, i).value_or(std::string());
  };
  // Finds the workspace at the moment a drawing is finished, since the current one may have
  // changed since the tool was set up. With no current id, an id not in the map, or a pane index
  // past the end (index 2 with two panes), the drawing is dropped.
  in.append = [page, i = v.pane_index](const core::Drawing& d) {
    auto list = page.page.open_workspaces.with_untracked([&](const workspace::WorkspaceMap& map) {
      const auto id = page.page.current_workspace_id.get_untracked();
      auto it = id ? map.find(*id) : map.end();
      if (it == map.end() || i >= it->second.panes.size()) return std::optional<std::vector<core::Drawing>>();
      return std::optional(it->second.panes[i].drawings);
    });
    if (!list) return;
    // The list is a copy of the pane's drawings, so the stored workspace changes only through the
    // commit, which receives the whole new list.
    list->push_back(d);
    workspace::commit_pane_drawings(page, i, std::move(*list));
  };
  in.gesture = v.gesture;
  return in;
}

}  // namespace vek::app::chart_pane
