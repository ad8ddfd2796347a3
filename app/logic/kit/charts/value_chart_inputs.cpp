/*
 * Ties each chart input to its source function through one shared template.
 */
#include "app/logic/kit/charts/value_chart_inputs.h"

#include <utility>

namespace vek::app::charts {

namespace {
template <class T>
void follow(reactive::Signal<T> target, std::function<T()> source) {
  if (!source) return;
  reactive::create_effect([target, source = std::move(source)] {
    T next = source();
    // The source has already run, so the signals it read stay tracked; the untracked read keeps
    // the effect from depending on the signal it writes.
    if (!target.is_alive() || target.get_untracked() == next) return;
    target.set(std::move(next));
  });
}
}  // namespace

void watch_value_chart_inputs(const ValueChartInputs& chart, ValueChartSources sources) {
  follow(chart.segments, std::move(sources.segments));
  follow(chart.centre_value, std::move(sources.centre_value));
  follow(chart.centre_label, std::move(sources.centre_label));
}

}  // namespace vek::app::charts
