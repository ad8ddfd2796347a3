#pragma once
// The Performance page's metric items on real widgets: the strip's card (a title over the
// large value, dragged by the strip) and the minimised bar's compact item. A right press on
// either opens the metrics' customize menu for its metric.

#include <memory>

#include "app/logic/pages/performance/metrics_header.h"
#include "app/logic/window/performance/metric_cards.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::sortable {
struct SortableState;
}

namespace vek::app::ui::performance {

namespace logic = app::performance;

// The strip's drag state, known once the strip is built (after its first cards).
struct CardStripState {
  std::shared_ptr<std::shared_ptr<app::sortable::SortableState>> state =
      std::make_shared<std::shared_ptr<app::sortable::SortableState>>();
  reactive::Signal<bool> ready;
};

toolkit::View* metric_card(const logic::MetricsContext& ctx, const CardStripState& strip,
                           const logic::MetricEntry& entry);
toolkit::View* compact_metric_item(const logic::MetricsContext& ctx, const logic::MetricEntry& entry);

}  // namespace vek::app::ui::performance
