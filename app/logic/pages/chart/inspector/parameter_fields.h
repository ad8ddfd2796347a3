#pragma once
// An indicator's parameter fields without a display: what a typed value becomes (or why it
// is refused), committing it into the pane's list, and the fields' looks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "reactive/reactive.h"

namespace vek::app::inspector {

using Indicators = std::vector<core::IndicatorInstance>;

struct ParamError {
  std::string message;
  friend bool operator==(const ParamError&, const ParamError&) = default;
};
// The value text to store, or the message. Whole numbers are written back plainly ("+007"
// is "7"); decimals are kept as typed ("2.50").
using ParamCheck = std::variant<std::string, ParamError>;
// The text trimmed of white space and checked against the parameter's range.
ParamCheck check_parameter(const IndicatorParamSpec& spec, std::string_view text);

// The field's initial text: the stored value, else the parameter's default.
std::string initial_field_text(const IndicatorParamSpec& spec, const Params& params);

struct CommitContext {
  IndicatorParamSpec spec;
  reactive::Signal<std::string> text;
  reactive::Signal<Indicators> pane_indicators;
  size_t position = 0;
  reactive::Signal<std::optional<std::string>> error;
};
// Enter or leaving the field: a refused value (a bad text, an indicator gone from the list,
// one identical to another on the pane) shows its message and changes nothing; an accepted
// one clears the message, puts the written-back text in the field and stores it when it
// differs from the stored one.
void commit_parameter(const CommitContext& c);

// The field's 64 px label, its input, their row, the column of rows and the error line.
theme::StyleRecord field_label_style();
theme::StyleRecord field_input_style();
theme::StyleRecord field_row_style();
theme::StyleRecord field_rows_style();
theme::StyleRecord field_error_style(bool shown);
theme::StyleRecord fields_style();

}  // namespace vek::app::inspector
