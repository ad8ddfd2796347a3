#pragma once
// Rows of a parsed statement as one line each, so reader tests compare whole statements
// at a glance.

#include <string>
#include <vector>

#include "core/import.h"

namespace vek::data::testing {

// "reference kind symbol quantity amount account" of each row.
inline std::vector<std::string> row_lines(const core::ParsedStatement& s) {
  std::vector<std::string> out;
  for (const core::StatementRow& r : s.rows)
    out.push_back(r.reference + " " + std::string(core::signature_name(r.kind)) + " " + r.symbol + " " +
                  r.quantity.to_string() + " " + r.amount.to_string() + " " + r.account);
  return out;
}

}  // namespace vek::data::testing
