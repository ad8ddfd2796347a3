#pragma once
// The chart inspector's Indicators tab: the filter field, the multi-symbol notice, the
// pane's Active indicators (each hidden, shown, removed or opened for its parameters) and
// the grouped catalog to add from.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/indicator.h"
#include "reactive/reactive.h"

namespace vek::app::animation {
class Scheduler;
}

namespace vek::app::ui::inspector {

struct PickerArgs {
  reactive::Signal<bool> inspector_open;
  reactive::Signal<std::vector<core::IndicatorInstance>> pane_indicators;
  reactive::Signal<bool> multi_symbol_pane;
  reactive::Signal<uint8_t> documentation_kind;
  reactive::Signal<std::vector<std::string>> companion_labels;
  reactive::Signal<std::string> benchmark_symbol;
  // An indicator of the list whose settings to open; taken and cleared. None: no requests.
  std::optional<reactive::Signal<std::optional<size_t>>> edit_request;
  // The refused add's highlight timer; none: the window's.
  std::shared_ptr<app::animation::Scheduler> scheduler;
};

QWidget* indicator_picker(const PickerArgs& args);

}  // namespace vek::app::ui::inspector
