#pragma once
// What the chart page root hands out: the callbacks its children change the workspace
// through, and the command handlers it stores in the window's chart slots for the keys,
// the palette and the rails (an empty slot sends the dispatcher to the Chart page).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/state/page_slots.h"

namespace vek::app::chart_commands {

struct PageCallbacks {
  std::function<bool(const state::HeldModifiers&)> broadcast_held;
  std::function<void(size_t, const core::ChartType&)> set_chart_type;
  std::function<void(size_t, core::Normalize)> set_normalize;
  // A pane index, or -1 for the selected panes; the flag reaches every pane.
  std::function<void(int64_t, const core::TimeRange&, bool)> set_time_range;
  std::function<void(size_t, std::vector<core::IndicatorInstance>)> set_indicators;
  std::function<void(size_t, std::vector<core::Drawing>)> set_drawings;     // audited, no history
  std::function<void(size_t, std::vector<core::Drawing>)> commit_drawings;  // undoable
  std::function<void(core::LayoutPreset)> set_layout;
  std::function<void(const core::LayoutSplits&)> set_splits;
  std::function<void(size_t)> close_pane;
  std::function<void(size_t, const core::EventVisibility&)> set_events;
  std::function<void(size_t, const core::PaneSubject&)> remove_subject;
  std::function<void()> export_workspace;
  std::function<void(const std::string&)> select_workspace;
  std::function<void(size_t, size_t)> move_workspace;
  std::function<bool(const std::string&, const std::string&)> rename_workspace;
  std::function<void(const std::string&)> delete_workspace;
  std::function<void()> new_workspace;
};

PageCallbacks page_callbacks(const workspace::Context& c);

// Fills the chart slots with the page's handlers, replacing what they held; `clear`
// empties them again when the page goes.
void install_command_handlers(const workspace::Context& c, state::PageSlots& slots);
void clear_command_handlers(state::PageSlots& slots);

}  // namespace vek::app::chart_commands
