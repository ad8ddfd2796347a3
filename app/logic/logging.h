#pragma once
// Where log records go and which pass: a filter of `level,target=level,...` directives
// (longest matching target wins; `vek` covers `vek::background`), read from the filter
// variable, and coloured lines on standard error unless NO_COLOR is set.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/log.h"

namespace vek::app::logging {

// The variable holding the filter directives.
inline constexpr const char* kFilterVariable = "VEK_LOG";

struct Directive {
  std::string target;  // empty: every target
  vek::log::Level level = vek::log::Level::Info;
  friend bool operator==(const Directive&, const Directive&) = default;
};

struct Filter {
  std::vector<Directive> directives;
  // The directive with the longest target that is the record's target or a parent of it
  // (by "::" segments) decides; without one the target-less directive; without that only
  // errors pass.
  bool allows(vek::log::Level level, std::string_view target) const;
  friend bool operator==(const Filter&, const Filter&) = default;
};

// Warnings and errors from everything, info and above from the application, errors only
// from the toolkit's text layout.
Filter default_filter();

// None when any directive does not parse. Directives are `level`, `target` (every level of
// it) or `target=level`; levels are trace, debug, info, warn, error and off.
std::optional<Filter> parse_filter(std::string_view text);

// The filter for the variable's value: the default when unset or when it does not parse.
Filter filter_from(const char* variable_value);

// Colour unless NO_COLOR holds a non-empty value.
bool colour_wanted(const char* no_color_value);

// Sends records to standard error through the filter. Answers false when a subscriber was
// installed before in this process (nothing changes then).
bool install(Filter filter, bool colour);

}  // namespace vek::app::logging
