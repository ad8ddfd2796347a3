/*
 * Turns pointer events on a chart pane into selections, drags, marquees, hovers and note ranges,
 * and builds the shapes and spec changes that show them. A press picks the gesture and records it
 * in the drag or note_range_start signal, move advances it, and release finishes and clears it.
 * Moved or reshaped drawings live only in drag_preview until release merges them into the pane's
 * list with one commit; patch_spec shows them meanwhile. The selection is kept per workspace and
 * pane in the page state, with a local copy in the overlay's own signals.
 */
#include "app/logic/pages/chart/drawing_overlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/pages/chart/drawing_menu.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/pane_model.h"
#include "core/chart/drawing_snap.h"
#include "data/clock.h"
#include "reactive/set_if_changed.h"

namespace vek::app::drawing_overlay {

namespace {
namespace dt = drawing_tools;

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The pane's first subject in the current workspace.
std::optional<core::PaneSubject> first_subject(const Overlay& o) {
  // Each missing link gives nullopt: no current workspace, a dead signal, an unknown id, a pane
  // index past the end, or a pane without symbols. The subject is returned by value, so nothing
  // refers into the map afterwards.
  const auto id = workspace_id(o);
  if (!id || !o.page.page.open_workspaces.is_alive()) return std::nullopt;
  return o.page.page.open_workspaces.with_untracked(
      [&](const workspace::WorkspaceMap& map) -> std::optional<core::PaneSubject> {
        auto it = map.find(*id);
        if (it == map.end() || o.pane_index >= it->second.panes.size()) return std::nullopt;
        const auto& symbols = it->second.panes[o.pane_index].symbols;
        if (symbols.empty()) return std::nullopt;
        return symbols.front();
      });
}

std::string pane_symbol(const Overlay& o) {
  // Only a ticker has a symbol; a pane on an account, tag or portfolio gives an empty string.
  const auto s = first_subject(o);
  return s && s->kind == core::PaneSubject::Kind::Ticker ? s->text : std::string();
}

std::vector<core::Instant> bars_of(const Overlay& o) {
  return o.bar_times ? o.bar_times() : std::vector<core::Instant>{};
}

// Flooring keeps times before 1970 on their own day: one hour before the epoch is 1969-12-31,
// where truncation would give 1970-01-01.
core::Date date_of(core::Instant t) { return core::Date{std::chrono::floor<std::chrono::days>(t)}; }

core::Date today(const Overlay& o) {
  const auto now = data::wall_of(o.page.clock);
  return core::Date{std::chrono::floor<std::chrono::days>(now)};
}

// The day under the pointer, the time snapped to a bar; today without one.
core::Date day_at(const Overlay& o, const charts::ChartScale& t, double x, double y) {
  // Bar snapping is used here whatever snap the user's drawing defaults name, because a note's day
  // should fall on a bar.
  const auto bars = bars_of(o);
  if (auto a = dt::anchor_at(charts::DrawingSnap::Bar, t, bars, pane_symbol(o), x, y))
    return date_of(a->anchor.ts);
  return today(o);
}

void select_pane(const Overlay& o, bool shift) {
  chart_pane::pane_click_select(o.page.page.selection, o.pane_index, shift);
}

charts::DrawingDefaults defaults_of(const Overlay& o) {
  const auto& config = o.page.page.config;
  return config.is_alive() ? charts::DrawingDefaults::from_config(config.get_untracked())
                           : charts::DrawingDefaults::from_config({});
}

// The note's pin target: its flag stands above and right of the pin point.
std::optional<charts::Point> pin_target(const charts::ChartScale& t, const charts::ChartSpec& spec,
                                        const charts::EventPin& pin) {
  auto p = charts::event_pins::pin_position(t, spec.series, pin);
  if (!p) return std::nullopt;
  if (pin.kind == charts::EventKind::Note) return charts::Point{p->x + 3.5, p->y - 12.5};
  return p;
}

// The nearest pin within 10 px of its target; `notes_only` for clicks.
std::optional<size_t> pin_near(const charts::ChartScale& t, const charts::ChartSpec& spec, double x, double y,
                               bool notes_only) {
  std::optional<size_t> best;
  // The search compares squared distances, which avoids a square root for each pin.
  double best_d2 = kPinRadius * kPinRadius;
  for (size_t i = 0; i < spec.pins.size(); ++i) {
    const charts::EventPin& pin = spec.pins[i];
    if (notes_only && pin.kind != charts::EventKind::Note) continue;
    const auto p = pin_target(t, spec, pin);
    if (!p) continue;
    const double d2 = (p->x - x) * (p->x - x) + (p->y - y) * (p->y - y);
    // A pin exactly on the radius still counts, since the first test is inclusive. Between equally
    // near pins the strict test keeps the earlier one.
    if (d2 <= best_d2 && (!best || d2 < best_d2)) {
      best = i;
      best_d2 = d2;
    }
  }
  return best;
}

// The note whose date span, clipped to its series' data, lies under x; the one whose middle
// is nearest.
std::optional<size_t> span_near(const charts::ChartScale& t, const charts::ChartSpec& spec, double x) {
  std::optional<size_t> best;
  double best_d = 0;
  for (size_t i = 0; i < spec.pins.size(); ++i) {
    const charts::EventPin& pin = spec.pins[i];
    if (pin.kind != charts::EventKind::Note || !pin.end_time) continue;
    const charts::ChartSeries* series = charts::event_pins::find_series(spec.series, pin);
    if (!series || !series->points || series->points->empty()) continue;
    // The two ends may come in either order, so min and max sort them before clipping. A note from
    // 50 to 200 on data from 100 to 180 is tested as 100 to 180.
    const double lo =
        std::max(static_cast<double>(std::min(pin.time, *pin.end_time)), series->points->front().x);
    const double hi =
        std::min(static_cast<double>(std::max(pin.time, *pin.end_time)), series->points->back().x);
    // After clipping, lo above hi means the note lies wholly outside the data and has nothing to
    // hit.
    if (lo > hi) continue;
    const double xa = dt::x_at(t, lo);
    const double xb = dt::x_at(t, hi);
    if (x < std::min(xa, xb) || x > std::max(xa, xb)) continue;
    // With overlapping spans the nearest middle wins: at x 90, a span of 0 to 200 is 10 away and
    // one of 80 to 120 is also 10 away, so the earlier pin is kept.
    const double d = std::abs((xa + xb) / 2 - x);
    if (!best || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

std::optional<size_t> lane_near(const charts::ChartScale& t, const charts::ChartSpec& spec, double x,
                                double y) {
  // Lane markers are hit by x alone, so y only has to be within the plot's height.
  if (y < t.top || y > t.bottom) return std::nullopt;
  std::optional<size_t> best;
  double best_d = kLaneRadius;
  // The axis limits are sorted first so that the range test also holds when x_min is the larger.
  const double lo = std::min(t.x_min, t.x_max);
  const double hi = std::max(t.x_min, t.x_max);
  for (size_t i = 0; i < spec.event_lines.size(); ++i) {
    const double time = static_cast<double>(spec.event_lines[i].time);
    if (time < lo || time > hi) continue;
    const double d = std::abs(dt::x_at(t, time) - x);
    if (d <= best_d && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

void hover_markers(const Overlay& o, const charts::ChartScale& t, double x, double y) {
  const auto spec = o.spec.is_alive() ? o.spec.get_untracked() : nullptr;
  std::optional<size_t> pin;
  std::optional<size_t> lane;
  if (spec) {
    // Pins win over note spans, and both win over lane markers, so at most one of the two hover
    // signals holds an index. Without a spec both are cleared.
    pin = pin_near(t, *spec, x, y, false);
    if (!pin) pin = span_near(t, *spec, x);
    if (!pin) lane = lane_near(t, *spec, x, y);
  }
  reactive::set_if_changed(o.s.hovered_pin, pin);
  reactive::set_if_changed(o.s.hovered_lane_marker, lane);
}

void readout(const Overlay& o, const charts::ChartScale& t, double x, double y) {
  const auto time = dt::instant_of(dt::time_at(t, x));
  const auto value = dt::decimal_of(dt::value_at(t, y));
  // Time and value are published together or not at all; if either cannot be converted, the last
  // readout stays.
  if (!time || !value) return;
  reactive::set_if_changed(o.s.cursor_readout, std::optional<Readout>(Readout{*time, *value}));
  const auto id = workspace_id(o);
  if (!id || !o.page.page.paste_points.is_alive()) return;
  const state::ChartPoint point{*time, *value};
  // The page-wide map is compared first and updated only on a real difference, so a pointer event
  // at the same point does not notify its readers.
  const bool same = o.page.page.paste_points.with_untracked([&](const auto& map) {
    auto it = map.find({*id, o.pane_index});
    return it != map.end() && it->second == point;
  });
  if (!same) o.page.page.paste_points.update([&](auto& map) { map[{*id, o.pane_index}] = point; });
}

int64_t clamped_seconds(double delta) {
  if (!std::isfinite(delta)) return 0;
  // Truncation goes towards zero, so -7.9 becomes -7. The clamp must come before the cast, because
  // converting a double outside the int64_t range is undefined behaviour.
  const double whole = std::trunc(delta);
  return static_cast<int64_t>(
      std::clamp(whole, -static_cast<double>(kMaxShiftSeconds), static_cast<double>(kMaxShiftSeconds)));
}

void drag_move(const Overlay& o, const charts::ChartScale& t, DragState d, double x, double y) {
  // Below the threshold the stored drag stays unmoved, so a slightly shaky click still ends in
  // release as a click and commits nothing. Once moved is set, coming back near the press point
  // does not undo it.
  if (!d.moved) {
    if (distance(x, y, d.press_x, d.press_y) < kDragStart) return;
    d.moved = true;
  }
  switch (d.mode) {
    case DragMode::Move: {
      // The offset is the time under the pointer minus the time under the press point, both by the
      // current scale.
      const int64_t seconds = clamped_seconds(dt::time_at(t, x) - dt::time_at(t, d.press_x));
      const core::Decimal dv =
          dt::decimal_of(dt::value_at(t, y) - dt::value_at(t, d.press_y)).value_or(core::Decimal());
      // Each step starts again from the drawings captured at the press, so offsets do not add up:
      // a pointer that goes 600 seconds right and then back to 300 leaves a shift of 300, not 900.
      std::vector<core::Drawing> moved = d.drawings;
      for (core::Drawing& dr : moved) (void)core::drawing::shift(dr, seconds, dv);
      o.s.drag_preview.set(std::move(moved));
      break;
    }
    case DragMode::Reshape: {
      if (d.drawings.empty()) break;
      const charts::DrawingDefaults defaults = defaults_of(o);
      auto ts = dt::instant_of(dt::time_at(t, x));
      double value = dt::value_at(t, y);
      if (!ts || !std::isfinite(value)) break;
      // Bar snapping changes only the time and price snapping only the value. With no nearest bar
      // the unsnapped time is kept.
      if (defaults.snap == charts::DrawingSnap::Bar) {
        const auto bars = bars_of(o);
        if (auto bar = core::drawing_snap::nearest_bar(bars, *ts)) ts = *bar;
      }
      auto price = dt::decimal_of(value);
      if (!price) break;
      // Price snapping rounds to two decimals, so 101.237 becomes 101.24.
      if (defaults.snap == charts::DrawingSnap::Price) price = price->round_dp(2);
      // A reshape works on one drawing; press starts this mode with exactly one in the list.
      std::vector<core::Drawing> shaped{d.drawings.front()};
      core::drawing::set_handle(shaped.front(), d.handle, *ts, *price);
      o.s.drag_preview.set(std::move(shaped));
      break;
    }
    case DragMode::Marquee: o.s.marquee.set(Marquee{d.press_x, d.press_y, x, y}); break;
  }
  // The state is stored even when a reshape step was skipped, so moved is not lost and the next
  // event carries on.
  o.s.drag.set(std::move(d));
}

void finish_marquee(const Overlay& o, const charts::ChartScale& t) {
  const auto rect = o.s.marquee.get_untracked();
  const auto m = dt::mapping_of(t);
  if (rect && m) {
    // The marquee is in pane coordinates while drawing bounds are relative to the plot, so the
    // plot's corner is subtracted. With left at 50, a marquee from 120 back to 60 becomes 10 to
    // 70.
    const double x0 = std::min(rect->x0, rect->x1) - t.left;
    const double x1 = std::max(rect->x0, rect->x1) - t.left;
    const double y0 = std::min(rect->y0, rect->y1) - t.top;
    const double y1 = std::max(rect->y0, rect->y1) - t.top;
    std::set<core::DrawingId> ids;
    for (const core::Drawing& dr : pane_drawings(o)) {
      if (dr.hidden) continue;
      // Overlap is enough to select, and touching edges count; a drawing need not lie inside the
      // rectangle. Locked drawings are included, hidden ones are not.
      const auto b = core::drawing_geometry::visible_bounds(dr, *m);
      if (b && b->max_x >= x0 && b->min_x <= x1 && b->max_y >= y0 && b->min_y <= y1) ids.insert(dr.id);
    }
    // The result replaces the previous selection, so a marquee that touches nothing leaves it
    // empty.
    commit_selection(o, std::move(ids));
  }
  reactive::set_if_changed(o.s.marquee, std::optional<Marquee>());
}

void finish_edit(const Overlay& o) {
  const auto preview = o.s.drag_preview.get_untracked();
  // A drag can be marked as moved without a preview, when no reshape step gave a usable time and
  // price; then there is nothing to commit.
  if (!preview) return;
  // The preview is merged by id into the list as it is now, so drawings outside the drag keep
  // their current state and order.
  std::vector<core::Drawing> list = pane_drawings(o);
  for (core::Drawing& dr : list)
    for (const core::Drawing& p : *preview)
      if (p.id == dr.id) dr = p;
  o.s.drag_preview.set(std::nullopt);
  workspace::commit_pane_drawings(o.page, o.pane_index, std::move(list));
}

EventFlow note_range_release(const Overlay& o, const PointerEvent& e, std::pair<double, double> start) {
  const auto t = o.transform.get_untracked();
  if (!t) {
    cancel_note_range(o);
    return EventFlow::Continue;
  }
  // The range is cleared before the form opens; start was passed by value, so it stays usable
  // after this.
  o.s.note_range_start.set(std::nullopt);
  reactive::set_if_changed(o.s.note_range_band, std::optional<std::pair<double, double>>());
  const auto [sx, st] = start;
  // Too short a drag counts as a click and opens a note for the single day under the press point.
  if (std::abs(e.x - sx) < kBandMin) {
    open_note_form(o, day_at(o, *t, sx, e.y), std::nullopt);
    return EventFlow::Continue;
  }
  // The start day comes from the time stored at the press, not from the old x, so a scale that
  // changed during the drag does not move it.
  const auto from = dt::instant_of(st);
  const core::Date a = from ? date_of(*from) : today(o);
  const core::Date b = day_at(o, *t, e.x, e.y);
  // Dragging leftwards is allowed: a press on 10 March and a release on 3 March gives 3 March to
  // 10 March.
  open_note_form(o, std::min(a, b), std::max(a, b));
  return EventFlow::Continue;
}

EventFlow secondary_press(const Overlay& o, const PointerEvent& e) {
  const auto t = o.transform.get_untracked();
  if (!t) return EventFlow::Continue;
  const std::vector<core::Drawing> drawings = pane_drawings(o);
  const auto hit = dt::hit_test(*t, drawings, e.x, e.y);
  if (!hit) return EventFlow::Continue;
  bool locked = false;
  for (const core::Drawing& dr : drawings)
    if (dr.id == *hit) locked = dr.locked;
  // Pressing a drawing that is already selected keeps the whole selection, so the menu acts on all
  // of it; any other drawing becomes the only one selected.
  if (!selection(o).contains(*hit)) commit_selection(o, dt::single_id_set(*hit));
  // The rail's colour and delete act on the primary pane: this one.
  if (o.page.page.selection.is_alive() && o.page.page.selection.get_untracked().primary != o.pane_index)
    select_pane(o, false);
  if (o.menu_items.is_alive()) o.menu_items.set(drawing_menu::entries(o, locked));
  // Event coordinates are relative to the pane, and adding its origin gives the window position
  // the menu needs.
  if (o.menu_position.is_alive()) o.menu_position.set(state::WindowPoint{e.origin.x + e.x, e.origin.y + e.y});
  return EventFlow::Stop;
}
}  // namespace

OverlaySignals make_overlay_signals() {
  using reactive::create_signal;
  // These values are matched to fields by position. Neighbouring signals of the same type, such as
  // the two pairs of doubles, would swap without a compile error if the order changed.
  return {create_signal(std::optional<DragState>()),
          create_signal(std::optional<std::vector<core::Drawing>>()),
          create_signal(std::optional<Marquee>()),
          create_signal(std::optional<Readout>()),
          create_signal(std::optional<std::pair<double, double>>()),
          create_signal(std::optional<std::pair<double, double>>()),
          create_signal(std::optional<size_t>()),
          create_signal(std::optional<size_t>()),
          create_signal(std::set<core::DrawingId>())};
}

std::optional<core::WorkspaceId> workspace_id(const Overlay& o) {
  const auto& id = o.page.page.current_workspace_id;
  return id.is_alive() ? id.get_untracked() : std::nullopt;
}

std::vector<core::Drawing> pane_drawings(const Overlay& o) {
  const auto id = workspace_id(o);
  if (!id || !o.page.page.open_workspaces.is_alive()) return {};
  return o.page.page.open_workspaces.with_untracked([&](const workspace::WorkspaceMap& map) {
    // An unknown workspace or a pane index past the end gives an empty list, the same answer as a
    // pane without drawings. Callers get a copy they can edit and commit.
    auto it = map.find(*id);
    if (it == map.end() || o.pane_index >= it->second.panes.size()) return std::vector<core::Drawing>{};
    return it->second.panes[o.pane_index].drawings;
  });
}

std::set<core::DrawingId> selection(const Overlay& o) {
  const auto id = workspace_id(o);
  // The local signal is the fallback when there is no current workspace or shared map; otherwise
  // the shared map decides, and a missing key means nothing is selected.
  if (!id || !o.page.page.selected_drawings.is_alive())
    return o.s.selected.is_alive() ? o.s.selected.get_untracked() : std::set<core::DrawingId>{};
  return o.page.page.selected_drawings.with_untracked([&](const state::DrawingSelection& map) {
    auto it = map.find({*id, o.pane_index});
    return it == map.end() ? std::set<core::DrawingId>{} : it->second;
  });
}

void commit_selection(const Overlay& o, std::set<core::DrawingId> ids) {
  reactive::set_if_changed(o.s.selected, ids);
  const auto id = workspace_id(o);
  if (!id || !o.page.page.selected_drawings.is_alive()) return;
  const state::PaneKey key{*id, o.pane_index};
  // An absent key equals an empty set here, so clearing a pane that has no entry does not notify
  // anyone.
  const bool same = o.page.page.selected_drawings.with_untracked([&](const state::DrawingSelection& map) {
    auto it = map.find(key);
    return it == map.end() ? ids.empty() : it->second == ids;
  });
  if (same) return;
  o.page.page.selected_drawings.update([&](state::DrawingSelection& map) {
    // Empty selections are erased rather than stored, so the map has entries only for panes with
    // something selected.
    if (ids.empty())
      map.erase(key);
    else
      map[key] = std::move(ids);
  });
}

void cancel_note_range(const Overlay& o) {
  // Calling this with no range in progress does nothing, so leave can call it every time.
  if (!o.s.note_range_start.is_alive() || !o.s.note_range_start.get_untracked()) return;
  reactive::batch([&] {
    o.s.note_range_start.set(std::nullopt);
    reactive::set_if_changed(o.s.note_range_band, std::optional<std::pair<double, double>>());
  });
}

core::NoteLinkTarget pane_link(const Overlay& o) {
  const auto first = first_subject(o);
  if (!first) return core::NoteLinkTarget::portfolio();
  const core::PaneSubject& s = *first;
  using K = core::PaneSubject::Kind;
  switch (s.kind) {
    case K::Ticker: return core::NoteLinkTarget::security(core::SecurityId(s.text));
    case K::Account: return core::NoteLinkTarget::account(core::AccountId(s.text));
    case K::Tag: return core::NoteLinkTarget::tag(core::TagId(s.text));
    case K::Portfolio: break;
  }
  return core::NoteLinkTarget::portfolio();
}

void open_note_form(const Overlay& o, core::Date date, std::optional<core::Date> end) {
  const chart::ChartPageState& p = o.page.page;
  reactive::batch([&] {
    // The tab is persisted only when this call opens the inspector; if it was already open, just
    // the visible tab changes. Batching lets observers see the panel, the tab and the draft change
    // together.
    if (p.inspector_open.is_alive() && !p.inspector_open.get_untracked()) {
      p.inspector_open.set(true);
      inspector::persist_last_tab(p.config, o.page.config_target, state::InspectorTab::Events);
    }
    if (p.inspector_tab.is_alive()) reactive::set_if_changed(p.inspector_tab, state::InspectorTab::Events);
    if (p.pending_note.is_alive())
      p.pending_note.set(state::ChartNoteDraft{pane_link(o), {}, date, false, end});
  });
}

EventFlow press(const Overlay& o, const PointerEvent& e) {
  if (e.button == 1) return secondary_press(o, e);
  if (e.button != 0) return EventFlow::Continue;
  const auto t = o.transform.get_untracked();
  // Without a scale no position can be mapped to time or value, so the press only selects the
  // pane.
  if (!t) {
    select_pane(o, e.shift);
    return EventFlow::Stop;
  }
  if (e.alt) {
    const auto bars = bars_of(o);
    const auto a = drawing_tools::anchor_at(charts::DrawingSnap::Bar, *t, bars, pane_symbol(o), e.x, e.y);
    const auto now = data::wall_of(o.page.clock);
    // The snapped bar's time is kept in whole seconds, with the current wall time as the fallback
    // when no anchor is found.
    const double seconds =
        a ? static_cast<double>(
                std::chrono::floor<std::chrono::seconds>(a->anchor.ts).time_since_epoch().count())
          : static_cast<double>(std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count());
    // The pair holds the pixel x for drawing the band and the time for working out the date at
    // release.
    o.s.note_range_start.set(std::pair(e.x, seconds));
    return EventFlow::Stop;
  }
  const std::vector<core::Drawing> drawings = pane_drawings(o);
  std::set<core::DrawingId> sel = selection(o);

  // A handle of the one selected drawing wins over whatever lies under it.
  if (sel.size() == 1) {
    for (const core::Drawing& dr : drawings) {
      // Locked and hidden drawings offer no handles, so a press there falls through to the
      // ordinary hit test.
      if (dr.id != *sel.begin() || dr.locked || dr.hidden) continue;
      const auto m = drawing_tools::mapping_of(*t);
      if (!m) break;
      for (const core::DrawingHandle& h : core::drawing_geometry::handles(dr, *m)) {
        // Handle positions are relative to the plot, so its corner is added before measuring
        // against the pointer.
        if (distance(t->left + h.x, t->top + h.y, e.x, e.y) > kHandleRadius) continue;
        select_pane(o, false);
        o.s.drag.set(DragState{{dr}, e.x, e.y, DragMode::Reshape, h.kind, false});
        return EventFlow::Stop;
      }
      break;
    }
  }

  if (const auto hit = drawing_tools::hit_test(*t, drawings, e.x, e.y)) {
    select_pane(o, false);
    if (e.shift) {
      // Shift toggles: erase returns 0 when the id was not selected, and only then is it inserted.
      // No drag starts from such a press.
      if (!sel.erase(*hit)) sel.insert(*hit);
      commit_selection(o, std::move(sel));
      o.s.drag.set(std::nullopt);
      return EventFlow::Stop;
    }
    // Pressing one drawing of a larger selection keeps the selection whole, so the group can be
    // dragged together.
    if (!sel.contains(*hit)) {
      sel = drawing_tools::single_id_set(*hit);
      commit_selection(o, sel);
    }
    DragState drag{{}, e.x, e.y, DragMode::Move, core::HandleKind::Body, false};
    // Locked drawings stay selected but are left out of the move. If every selected one is locked,
    // no drag starts, yet the press is still consumed and opens no marquee.
    for (const core::Drawing& dr : drawings)
      if (sel.contains(dr.id) && !dr.locked) drag.drawings.push_back(dr);
    if (drag.drawings.empty())
      o.s.drag.set(std::nullopt);
    else
      o.s.drag.set(std::move(drag));
    return EventFlow::Stop;
  }

  // A note's pin or span opens the note; other pins are not clickable.
  if (const auto spec = o.spec.is_alive() ? o.spec.get_untracked() : nullptr) {
    // Notes are tried only after the drawings, so a drawing lying over a pin takes the press.
    auto note = pin_near(*t, *spec, e.x, e.y, true);
    if (!note) note = span_near(*t, *spec, e.x);
    if (note) {
      if (o.open_note) o.open_note(spec->pins[*note].source_id);
      return EventFlow::Stop;
    }
  }
  if (e.shift) {
    select_pane(o, true);
    o.s.drag.set(std::nullopt);
    return EventFlow::Stop;
  }
  // A plain press on empty space clears the selection at once, even if no marquee is drawn
  // afterwards.
  select_pane(o, false);
  commit_selection(o, {});
  o.s.drag.set(DragState{{}, e.x, e.y, DragMode::Marquee, core::HandleKind::Body, false});
  return EventFlow::Stop;
}

EventFlow move(const Overlay& o, const PointerEvent& e) {
  const auto t = o.transform.get_untracked();
  if (t) {
    reactive::set_if_changed(o.hover_x, std::optional<double>(e.x));
    reactive::set_if_changed(o.hover_y, std::optional<double>(e.y));
    readout(o, *t, e.x, e.y);
  }
  if (const auto start = o.s.note_range_start.get_untracked()) {
    std::optional<std::pair<double, double>> band;
    // A band narrower than the minimum is reset to none, so dragging back to the start hides it
    // again.
    if (std::abs(e.x - start->first) >= kBandMin) band = std::pair(start->first, e.x);
    reactive::set_if_changed(o.s.note_range_band, band);
  }
  auto drag = o.s.drag.get_untracked();
  // Hover is worked out only while nothing is dragged, which keeps the markers from changing under
  // a moving drawing.
  if (t && !drag) {
    hover_markers(o, *t, e.x, e.y);
    if (o.hovered_drawing.is_alive()) {
      const std::vector<core::Drawing> drawings = pane_drawings(o);
      std::optional<size_t> index;
      // The hit test answers with an id, but the hover signal holds a position in the pane's list,
      // so the id is looked up.
      if (const auto hit = drawing_tools::hit_test(*t, drawings, e.x, e.y))
        for (size_t i = 0; i < drawings.size(); ++i)
          if (drawings[i].id == *hit) index = i;
      reactive::set_if_changed(o.hovered_drawing, index);
    }
  }
  if (t && drag) drag_move(o, *t, std::move(*drag), e.x, e.y);
  return EventFlow::Continue;
}

EventFlow release(const Overlay& o, const PointerEvent& e) {
  // A note range takes the release before any drag, since an alt press returns without starting or
  // clearing one.
  if (const auto start = o.s.note_range_start.get_untracked()) return note_range_release(o, e, *start);
  const auto drag = o.s.drag.get_untracked();
  const auto t = o.transform.get_untracked();
  reactive::batch([&] {
    // An unmoved drag was a click whose selection work was done in press, so only its state is
    // cleared below.
    if (drag && drag->moved) {
      if (drag->mode == DragMode::Marquee) {
        if (t) finish_marquee(o, *t);
      } else {
        finish_edit(o);
      }
    }
    // These resets also run when no finish step did, for example when the transform vanished
    // before a marquee ended.
    reactive::set_if_changed(o.s.marquee, std::optional<Marquee>());
    reactive::set_if_changed(o.s.drag_preview, std::optional<std::vector<core::Drawing>>());
    if (drag) o.s.drag.set(std::nullopt);
  });
  return EventFlow::Continue;
}

EventFlow leave(const Overlay& o) {
  reactive::set_if_changed(o.hover_x, std::optional<double>());
  reactive::set_if_changed(o.hover_y, std::optional<double>());
  reactive::set_if_changed(o.s.hovered_pin, std::nullopt);
  reactive::set_if_changed(o.s.hovered_lane_marker, std::nullopt);
  if (o.hovered_drawing.is_alive()) reactive::set_if_changed(o.hovered_drawing, std::nullopt);
  // A note range does not outlive the pointer leaving, but the drag signal is left alone, so a
  // drag can go on when the pointer returns.
  cancel_note_range(o);
  return EventFlow::Continue;
}

EventFlow escape(const Overlay& o) {
  // Stop is answered only when there was a range to cancel; otherwise the key is left for other
  // handlers.
  if (!o.s.note_range_start.get_untracked()) return EventFlow::Continue;
  cancel_note_range(o);
  return EventFlow::Stop;
}

core::theme::Color scaled_alpha(core::theme::Color c, double factor) {
  const double a = std::round(static_cast<double>(c.a) * factor);  // halves away from zero
  // The clamp keeps the cast within a byte. A full alpha of 255 at factor 0.06 gives 15.3, stored
  // as 15.
  c.a = static_cast<uint8_t>(std::clamp(a, 0.0, 255.0));
  return c;
}

charts::Scene paint(const std::optional<std::pair<double, double>>& band,
                    const std::optional<Marquee>& marquee, const std::optional<charts::ChartScale>& transform,
                    const charts::ChartLook& look) {
  charts::Scene scene;
  // The band stores only x positions, so it needs the transform for its top and bottom; the
  // marquee has all four edges and is drawn without one.
  if (band && transform) {
    const auto [a, b] = *band;
    const charts::Color fill = scaled_alpha(charts::token_color(look, charts::ThemeToken::EventNote), 0.06);
    scene.push_back(
        charts::FillRect{{std::min(a, b), transform->top, std::max(a, b), transform->bottom}, fill});
  }
  if (marquee) {
    const double x0 = std::min(marquee->x0, marquee->x1), x1 = std::max(marquee->x0, marquee->x1);
    const double y0 = std::min(marquee->y0, marquee->y1), y1 = std::max(marquee->y0, marquee->y1);
    const charts::Color focus = charts::token_color(look, charts::ThemeToken::BorderFocus);
    scene.push_back(charts::FillRect{{x0, y0, x1, y1}, scaled_alpha(focus, 0.12)});
    scene.push_back(
        charts::StrokePath{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, focus, 1.0, {4, 3}, true, true});
  }
  return scene;
}

void patch_spec(charts::ChartSpec& spec, const std::optional<std::vector<core::Drawing>>& preview,
                const std::set<core::DrawingId>& selected, const std::optional<core::Drawing>& pending) {
  // Previewed drawings replace those with the same id in place; a preview id that the spec lacks
  // is not added.
  if (preview)
    for (core::Drawing& dr : spec.drawings)
      for (const core::Drawing& p : *preview)
        if (p.id == dr.id) dr = p;
  spec.selected_drawings.clear();
  for (const core::DrawingId& id : selected) spec.selected_drawings.insert(id.str());
  // Without a pending drawing the spec keeps the one it already had, unlike the selected set,
  // which is rebuilt on each call.
  if (pending) spec.pending_drawing = pending;
}

}  // namespace vek::app::drawing_overlay
