#pragma once
// The frame the two picker overlays share: a window layer at z 100 (built once, not
// displayed while its picker is closed) whose click closes the picker and whose height
// feeds the card's top margin, the 520 px card that keeps clicks, the search field that
// takes the focus on each opening, the scrolled list and the row of key hints.

#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::tags {

struct PickerFrame {
  ui::toolkit::View* backdrop = nullptr;
  ui::toolkit::View* card = nullptr;
};

// `shown` is read in the backdrop's style binding; `close` runs on a click beside the card.
PickerFrame picker_frame(QWidget* window, std::function<bool()> shown, reactive::Signal<double> height,
                         std::function<void()> close);

// The field bound to `query`; its key-downs reach `keys` first (true: handled). `opened`
// is read in an effect: each time it answers true the field takes the focus.
ui::components::TextInput* picker_field(reactive::Signal<std::string> query, const std::string& placeholder,
                                        std::function<bool(const keymap::KeyPress&)> keys,
                                        std::function<bool()> opened);

// The list area, full width and at most 420 high, holding what `build` builds (rebuilt
// whenever what it reads changes); the rows scroll past that.
QWidget* picker_list(std::function<QWidget*()> build);

// "↑↓ navigate"-style hints in the hint row.
QWidget* hint_row(const std::vector<std::pair<std::string, std::string>>& hints);

}  // namespace vek::app::ui::tags
