/*
 * Binds the workspace functions to one Context in two forms. page_callbacks returns plain
 * functions, many of which name a pane, while install_command_handlers fills the window's shared
 * slots with handlers that take no pane index. Each closure holds its own copy of the Context, so
 * it does not depend on the caller's reference. Install and clear must cover the same slots: one
 * missed in clear would keep calling into the workspace after the page has gone.
 */
#include "app/logic/pages/chart/chart_commands.h"

#include <memory>
#include <utility>

namespace vek::app::chart_commands {

namespace {
// F is the signature and is given by hand, while G is deduced from the lambda. The function is
// const behind a shared pointer, so a caller that has copied the slot can finish its call even if
// the slot is emptied meanwhile.
template <class F, class G>
state::PageSlot<F> slot(G&& g) {
  return std::make_shared<const std::function<F>>(std::forward<G>(g));
}

// For the workspace functions that take a flag; cycle_time_range takes the direction itself.
bool backward(core::keymap::CycleDirection d) { return d == core::keymap::CycleDirection::Backward; }
}  // namespace

PageCallbacks page_callbacks(const workspace::Context& c) {
  PageCallbacks p;
  // Looks at the configuration on each call, so a changed modifier setting counts at once without
  // building the callbacks again. The untracked read keeps the caller from following the
  // configuration.
  p.broadcast_held = [c](const state::HeldModifiers& held) {
    return c.page.config.with_untracked([&](const core::config::LayeredConfig& layers) {
      return workspace::broadcast_modifier_held(layers, held);
    });
  };
  p.set_chart_type = [c](size_t pane, const core::ChartType& t) { workspace::set_chart_type(c, pane, t); };
  p.set_normalize = [c](size_t pane, core::Normalize n) { workspace::set_pane_normalize(c, pane, n); };
  p.set_time_range = [c](int64_t pane, const core::TimeRange& r, bool all) {
    // The sign is tested before the cast, since -1 cast to size_t would become the largest index.
    // Any negative pane becomes ALL_SELECTED, and 2 stays pane 2.
    workspace::set_time_range(c, pane < 0 ? workspace::ALL_SELECTED : static_cast<size_t>(pane), r, all);
  };
  // The list comes by value and is moved on, so a caller that gives up its vector pays for no
  // copy.
  p.set_indicators = [c](size_t pane, std::vector<core::IndicatorInstance> list) {
    workspace::set_pane_indicators(c, pane, std::move(list));
  };
  p.set_drawings = [c](size_t pane, std::vector<core::Drawing> list) {
    workspace::set_pane_drawings(c, pane, std::move(list));
  };
  // Has the same signature as set_drawings, so the compiler cannot catch a mix-up; the difference
  // is whether the change can be undone.
  p.commit_drawings = [c](size_t pane, std::vector<core::Drawing> list) {
    workspace::commit_pane_drawings(c, pane, std::move(list));
  };
  p.set_layout = [c](core::LayoutPreset preset) { workspace::set_layout(c, preset); };
  p.set_splits = [c](const core::LayoutSplits& s) { workspace::set_splits(c, s); };
  p.close_pane = [c](size_t pane) { workspace::close_pane(c, pane); };
  p.set_events = [c](size_t pane, const core::EventVisibility& v) { workspace::set_pane_events(c, pane, v); };
  p.remove_subject = [c](size_t pane, const core::PaneSubject& s) {
    workspace::remove_pane_subject(c, pane, s);
  };
  p.export_workspace = [c] { workspace::export_to_default_folder(c); };
  p.select_workspace = [c](const std::string& id) { workspace::select_tab(c, id); };
  p.move_workspace = [c](size_t from, size_t to) { workspace::move_tab(c, from, to); };
  // Passes the result of rename_tab back, so the caller can tell whether the name was taken on.
  p.rename_workspace = [c](const std::string& id, const std::string& name) {
    return workspace::rename_tab(c, id, name);
  };
  p.delete_workspace = [c](const std::string& id) { workspace::close_tab(c, id); };
  p.new_workspace = [c] { workspace::new_workspace(c); };
  return p;
}

void install_command_handlers(const workspace::Context& c, state::PageSlots& slots) {
  using core::keymap::CycleDirection;
  // Calls the overload without a pane index, unlike the callback of the same name in
  // page_callbacks.
  slots.chart_set_type =
      slot<void(const core::ChartType&)>([c](const core::ChartType& t) { workspace::set_chart_type(c, t); });
  slots.chart_cycle_type =
      slot<void(CycleDirection)>([c](CycleDirection dir) { workspace::cycle_chart_type(c, backward(dir)); });
  slots.chart_cycle_range =
      slot<void(CycleDirection)>([c](CycleDirection dir) { workspace::cycle_time_range(c, dir); });
  slots.chart_cycle_normalize = slot<void()>([c] { workspace::cycle_normalize(c); });
  slots.chart_cycle_tab =
      slot<void(CycleDirection)>([c](CycleDirection dir) { workspace::cycle_tab(c, backward(dir)); });
  slots.chart_delete_selected_drawing = slot<void()>([c] { workspace::delete_selected_drawings(c); });
  slots.chart_copy_drawings = slot<void()>([c] { workspace::copy_selected_drawings(c); });
  slots.chart_paste_drawings = slot<void()>([c] { workspace::paste_drawings(c); });
  slots.chart_undo_drawing = slot<void()>([c] { workspace::undo_drawings(c); });
  slots.chart_redo_drawing = slot<void()>([c] { workspace::redo_drawings(c); });
  slots.chart_colour_selected_drawings = slot<void()>([c] { workspace::apply_drawing_color(c); });
  // The layer crosses as its bare number, so the values of ChartEventLayer are a contract with
  // toggle_event_layer; reordering them on one side would switch the wrong layer.
  slots.chart_toggle_event_layer = slot<void(state::ChartEventLayer)>(
      [c](state::ChartEventLayer layer) { workspace::toggle_event_layer(c, static_cast<uint8_t>(layer)); });
  slots.chart_pin_note_on_date = slot<void()>([c] { workspace::pin_note_on_date(c); });
  // The list is borrowed for the call only, and no pane is named: this slot and the next act on
  // the primary one.
  slots.chart_indicators = slot<void(const std::vector<core::IndicatorInstance>&)>(
      [c](const std::vector<core::IndicatorInstance>& list) { workspace::set_primary_indicators(c, list); });
  slots.chart_drawings = slot<void(const std::vector<core::Drawing>&)>(
      [c](const std::vector<core::Drawing>& list) { workspace::set_primary_drawings(c, list); });
}

// Setting a slot to null drops its share of the handler; the closure and its Context copy are
// destroyed once no caller holds the pointer. The slots are emptied whoever filled them, so a new
// page must install after the old one has cleared.
void clear_command_handlers(state::PageSlots& slots) {
  slots.chart_set_type = nullptr;
  slots.chart_cycle_type = nullptr;
  slots.chart_cycle_range = nullptr;
  slots.chart_cycle_normalize = nullptr;
  slots.chart_cycle_tab = nullptr;
  slots.chart_delete_selected_drawing = nullptr;
  slots.chart_copy_drawings = nullptr;
  slots.chart_paste_drawings = nullptr;
  slots.chart_undo_drawing = nullptr;
  slots.chart_redo_drawing = nullptr;
  slots.chart_colour_selected_drawings = nullptr;
  slots.chart_toggle_event_layer = nullptr;
  slots.chart_pin_note_on_date = nullptr;
  slots.chart_indicators = nullptr;
  slots.chart_drawings = nullptr;
}

}  // namespace vek::app::chart_commands
