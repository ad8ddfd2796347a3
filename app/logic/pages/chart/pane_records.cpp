/*
 * Empties the seven interaction signals inside one reactive batch, so that effects reading several
 * of them run once all are cleared, not on a half-reset mix.
 */
#include "app/logic/pages/chart/pane_records.h"

#include "reactive/reactive.h"

namespace vek::app::chart_pane {

void reset_interaction(const PaneInteraction& i) {
  reactive::batch([&] {
    i.drag_window.try_set(std::nullopt);
    i.committed_window.try_set(std::nullopt);
    i.hover_span.try_set(std::nullopt);
    i.selection_range.try_set(std::nullopt);
    i.commit_deadline.try_set(std::nullopt);
    i.selection_active.try_set(false);
    i.drag_in_progress.try_set(false);
  });
}

}  // namespace vek::app::chart_pane
