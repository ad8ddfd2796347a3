#pragma once
// Which records pass: a list of `level,target=level,...` directives. The directive with the
// longest target covering the record's target decides; without one the target-less
// directive; without that only errors pass.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.h"

namespace vek::log {

struct Directive {
  std::string target;  // empty: every target
  Level level = Level::Info;
  friend bool operator==(const Directive&, const Directive&) = default;
};

struct Filter {
  std::vector<Directive> directives;
  bool allows(Level level, std::string_view target) const;
  friend bool operator==(const Filter&, const Filter&) = default;
};

// True when a directive for `prefix` governs `target`: the target itself, one of its
// parents by "::" segments, or, for a library family such as "vek", every library of it
// ("vek_data::repo", "vek_agent::socket").
bool covers(std::string_view prefix, std::string_view target);

// Warnings and errors from everything, info and above from the program, errors only from
// the toolkit's text layout.
Filter default_filter();

struct ParsedFilter {
  Filter filter;
  // Directives that could not be read, as written.
  std::vector<std::string> rejected;
};

// Directives are `level`, `target` (every level of it) or `target=level`; targets belong to
// the program ("vek...") or the toolkit ("qt..."); levels are trace,
// debug, info, warn, error and off. Unreadable directives are set aside in `rejected`; the
// readable ones are kept in order.
ParsedFilter parse_filter(std::string_view text);

// The filter for a directive text: the default when there is none; when some directives
// could not be read, the readable ones layered over the default, so a typo never hides the
// program's warnings.
Filter filter_from(const ParsedFilter& parsed);

// Sends records through the filter to standard error, coloured when asked. Answers false
// when a sink was installed before in this process (nothing changes then).
bool install_stderr_sink(Filter filter, bool colour);

}  // namespace vek::log
