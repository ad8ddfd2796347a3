#pragma once
// The settings rows: a label, its control, a flexible gap and the badge naming the file
// the value comes from (its tooltip the built-in default); the read-only information row;
// and the settings text field.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::settings {

using app::settings::RowWidth;
using app::settings::ValueSource;

// Default: an empty placeholder as wide as a badge. User and Local: "user.toml" or
// "local.toml" in the source's colour, restyled with the theme, whose tooltip "default: …"
// opens after the pointer rests on it for 600 ms.
toolkit::View* value_source_badge(std::string_view default_text, ValueSource source);

// Label (200 px), the control in its wrapper (fixed 240 px or filling), the gap, the badge.
toolkit::View* setting_row(std::string_view label, QWidget* control, std::string_view default_text,
                           ValueSource source, RowWidth width = RowWidth::Fixed);

// A label and a value text that nothing edits; a long value grows its column and wraps.
toolkit::View* info_row(std::string_view label, std::string_view value);
// The same with a value that follows `value` (read in the row's scope).
toolkit::View* info_row(std::string_view label, std::function<std::string()> value);

// A one-line input bound to the text, in the settings field look.
components::TextInput* text_field(reactive::Signal<std::string> text);

// A setting's input above the line that says why its text is not taken and what Save keeps
// instead, shown while `why` gives a reason; the line takes `name`.
toolkit::View* field_with_refusal(components::TextInput* input,
                                  std::function<std::optional<std::string>()> why, const QString& name);
// A setting's input above the line for a refusal set from outside (a check that answers
// late): an edit of the text clears it, and the line keeps its room, so the answer moves no
// row under the pointer.
toolkit::View* field_with_held_refusal(components::TextInput* input,
                                       reactive::Signal<std::optional<std::string>> refusal,
                                       reactive::Signal<std::string> text, const QString& name);
// A number setting's: its reason is app::settings::number_text_refusal's for the text.
toolkit::View* number_field_with_refusal(components::TextInput* input, reactive::Signal<std::string> text,
                                         const app::settings::SettingsDraft& draft, std::string key,
                                         app::settings::NumberText form, uint16_t decimals = 0);

}  // namespace vek::app::ui::settings
