#pragma once
// The single-choice select list: a trigger box showing the caller's text and a caret; a
// press opens the options below it in the window's overlay layer, with the row of the bound
// value highlighted. Choosing a row closes the list, writes the value and reports it.

#include <QPointer>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct SelectSpec {
  std::vector<app::components::SelectOption> options;
  reactive::Signal<std::string> value;
  // Read in an effect: follows the bound value.
  std::function<std::string()> trigger_text;
  // Called after the value is written, also when the current option is chosen again.
  std::function<void(const std::string&)> on_change;
  double min_width = 120;
  bool full_width = false;
};

toolkit::View* select(SelectSpec spec);

// Gives the row the keys walked to its own look over each row's style, apart from the row
// the pointer rests on; none walked clears it.
void show_walked_row(std::span<const QPointer<toolkit::TextLabel>> rows, std::optional<size_t> walked);

}  // namespace vek::app::ui::components
