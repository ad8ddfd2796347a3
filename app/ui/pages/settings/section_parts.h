#pragma once
// The small pieces every settings section is built of: an action handle, a labelled
// button, a wrapping note, the full-width column and a row holding one control at its start.

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::settings {

components::Action action(std::function<void()> run);
// A medium button of the variant.
toolkit::View* labelled_button(std::string_view text, components::ButtonVariant variant,
                               components::Action run, components::DisabledTest disabled = false);
// The text in the style, wrapped, from the top left.
frame::WrappedLabel* wrapped(std::string_view text, std::function<app::theme::StyleRecord()> style);
// A select 240 px wide showing `shown` when given, else the label of the value's choice (the
// first choice's while the value is none of them); `on_change` hears each pick.
toolkit::View* choice_select(std::vector<app::components::SelectOption> options,
                             reactive::Signal<std::string> value,
                             std::function<void(const std::string&)> on_change = {},
                             std::function<std::string()> shown = {});
// Full width.
app::theme::StyleRecord section_column_style();
// The child at the start of its own row, as wide as it is.
toolkit::View* leading(QWidget* child);
// A group's heading in the primary text colour, in a column of its own.
toolkit::View* group_heading(std::string_view text);

}  // namespace vek::app::ui::settings
