#pragma once
// A Baseline pane's anchor rows without a display (a typed date or value, applied by Enter
// or "Apply" through `chart_inputs::commit_date` and `commit_value`), and a chart type
// chip's click: a plain type applies at once, Baseline first shows the anchor choices.

#include <functional>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/chart/chart_type.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

// Nothing while the chip row is disabled. Stops either way.
template <class Change>
components::EventFlow chart_type_chip_click(reactive::Signal<bool> disabled, const core::ChartType& type,
                                            const std::function<Change(const core::ChartType&)>& edit,
                                            const std::function<void(Change)>& apply,
                                            reactive::Signal<bool> anchor_options) {
  if (disabled.get_untracked()) return components::EventFlow::Stop;
  if (type.kind == core::ChartType::Kind::Baseline) {
    if (!anchor_options.get_untracked()) anchor_options.set(true);
  } else if (edit && apply) {
    apply(edit(type));
  }
  return components::EventFlow::Stop;
}

// The row (6 apart, centred, padded 10 at the sides and 4 below), its growing field and
// its "Apply" button.
theme::StyleRecord anchor_row_style();
theme::StyleRecord anchor_field_style();
theme::StyleRecord anchor_apply_style();

}  // namespace vek::app::chart_pane
