/*
 * Turns raw variable values, handed in by the caller, into logging choices; nothing here reads the
 * environment itself.
 */
#include "app/logic/support/logging.h"

namespace vek::app::logging {

vek::log::Filter filter_from(const char* value, std::string* complaints) {
  if (!value) return vek::log::default_filter();
  const auto parsed = vek::log::parse_filter(value);
  // complaints stays untouched when nothing was rejected, so pass an empty string to tell the
  // cases apart.
  if (!parsed.rejected.empty() && complaints) {
    std::string names;
    for (const auto& r : parsed.rejected) names += (names.empty() ? "\"" : ", \"") + r + "\"";
    *complaints = std::string(kFilterVariable) + ": could not read " + names +
                  "; using the default filter for them (levels: trace, debug, info, warn, error, off)";
  }
  return vek::log::filter_from(parsed);
}

bool colour_wanted(const char* no_color_value) { return !no_color_value || no_color_value[0] == '\0'; }

}  // namespace vek::app::logging
