#pragma once
// The palette window's own state and the flow runtime over it: running a chosen entry,
// answering the open step of a flow, and going back one step. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/context.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/pages/palette/steps.h"

namespace vek::app::palette {

// The flow being answered and the label its first crumb shows.
struct ActiveFlow {
  FlowSpec flow;
  std::string label;
};

// Made once with the palette window, in its scope. The open flag, the query and the
// recents are the window state's.
struct PaletteSession {
  state::Signal<size_t> highlight;                   // among the selectable rows
  state::Signal<std::optional<std::string>> pinned;  // key of the row the user moved onto
  state::Signal<std::vector<PaletteStep>> steps;     // top last
  SavedHighlights saved;                             // one per step left forward
  state::Signal<std::optional<ActiveFlow>> active_flow;
  state::Signal<std::optional<std::string>> pending_entry;   // recorded when its flow ends in a command
  state::Signal<std::vector<std::string>> recents_snapshot;  // taken when the palette opens
  state::Signal<SharedResults> results;
  state::Signal<std::optional<size_t>> scroll_request;  // the ordinal to bring into view
  PaletteState palette;                                 // the captured context
  // Set by a hover until the deferred scroll sees it: the pointer's row is not scrolled to.
  std::shared_ptr<bool> hover_move = std::make_shared<bool>(false);
};
PaletteSession make_palette_session();

// What the entry points reach: the window state, the session and the dispatcher's extras.
struct PaletteRuntime {
  const state::AppState& app;
  const PaletteSession& session;
  std::shared_ptr<animation::Scheduler> scheduler;  // the next turn of the UI loop; none: never
  std::optional<std::filesystem::path> config_folder;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  platform::Clipboard* clipboard = nullptr;
};

// An entry without a flow is recorded as recent, dispatched, and the palette closes. A
// flow's steps are answered from the context where their prefills can; a complete flow
// runs at once, else the first open step is pushed.
void run_entry(const PaletteRuntime& rt, const PaletteEntry& entry);

// Answers the top step with the value; `query` is the field's text at that moment. The
// finished command is dispatched; a repeatable one keeps the palette on the same step,
// rebuilt from a fresh context, while that step still has something to list.
void answer_step(const PaletteRuntime& rt, const StepValue& value, std::string_view query);

// Leaves the top step: its saved query comes back at once, the saved highlight on the next
// turn (after the new rows exist); leaving the last one returns to the main list with a
// fresh context. False when no step was open.
bool go_back(const PaletteRuntime& rt);

// Closes the palette: the query is emptied and the flow left.
void close_palette(const PaletteRuntime& rt);

// What one step pops: the saved query and highlight it carried back.
struct PopResult {
  bool popped = false;
  std::optional<size_t> highlight;
  std::optional<std::string> query;
  bool empty = false;
};
PopResult pop_steps(const PaletteSession& session, size_t count);
void finish_pop(const PaletteRuntime& rt, const PopResult& pop);

// The step a flow step shows for the values so far, its Computed kind built.
StepKind concrete_kind(const StepKind& kind, std::span<const StepValue> values,
                       const PaletteContext& context);

}  // namespace vek::app::palette
