#include "data/import/figures.h"

namespace vek::data::import {

std::string unreadable_cash_text(std::string_view as_written) {
  return "Cash balance unreadable: \"" + std::string(as_written) +
         "\" \u2014 the account's cash is not changed";
}

}  // namespace vek::data::import
