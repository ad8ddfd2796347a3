#pragma once
// What the Overview's benchmarks share: the offscreen application with the default theme,
// the Overview page built over a fresh window state in a 1280 × 820 window and laid out
// once, a view timed from its build to its first laid-out frame, and the frames of a drag
// carried along a line.

#include <benchmark/benchmark.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/logic/kit/geometry.h"
#include "app/logic/kit/sortable/state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "reactive/reactive.h"

namespace vek::bench {

// The offscreen application (unless another benchmark of the process made it, under its
// own name) and the theme every run reads.
void ensure_overview_application(const char* name);

struct OverviewWindow {
  reactive::Scope scope;
  app::state::AppState state;
  QWidget window;
  app::ui::overview_grid::LayoutParts parts;
  ~OverviewWindow();
};

// `seed` fills the fresh state before the page is built.
std::unique_ptr<OverviewWindow> overview_window(const std::function<void(const app::state::AppState&)>& seed);

// Each run builds a view in the scope's child, in a fresh window of `width` × `height`,
// shows it laid out once and drops both untimed.
void time_fresh_window(benchmark::State& state, const reactive::Scope& parent, int width, int height,
                       const std::function<QWidget*()>& build);

// Lifts `id` at `from`, past the drag threshold at `lift`, then carries it one frame a step
// along the line to `to` in 40 steps, and again from `from`; the "dragging" counter tells
// that the drag held to the end.
void drag_frames(benchmark::State& state, app::sortable::SortableState& drag, const std::string& id,
                 app::Point from, app::Point lift, app::Point to);

}  // namespace vek::bench
