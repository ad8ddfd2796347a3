/*
 * Builds the messages about figures that were not taken in; the cash text quotes its value through
 * name_rule::shown, while the amount goes in unquoted and unchanged.
 */
#include "data/import/figures.h"

#include "core/name_rule.h"

namespace vek::data::import {

std::string quoted_value(std::string_view as_written) {
  return "\"" + core::name_rule::shown(as_written) + "\"";
}

std::string unreadable_cash_text(std::string_view as_written) {
  return "Cash balance unreadable: " + quoted_value(as_written) + " \u2014 the account's cash is not changed";
}

std::string amount_not_imported_text(std::string_view as_written) {
  return "; its amount " + std::string(as_written) + " is not imported";
}

}  // namespace vek::data::import
