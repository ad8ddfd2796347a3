#pragma once
// The log filter chosen by the environment: directives from VEK_LOG, colour unless NO_COLOR.

#include <string>

#include "log/filter.h"

namespace vek::app::logging {

// The variable holding the filter directives.
inline constexpr const char* kFilterVariable = "VEK_LOG";

// The filter for the variable's value (the default when unset). Directives that could not
// be read are reported on `complaints` (one line naming them), and the default stands in.
vek::log::Filter filter_from(const char* variable_value, std::string* complaints = nullptr);

// Colour unless NO_COLOR holds a non-empty value.
bool colour_wanted(const char* no_color_value);

}  // namespace vek::app::logging
