#pragma once
// What the company and compare tool tests share: an overview as the row the application
// stores, and a record as the compact text the size limit measures.

#include <string>

#include "agent/tests/stored_rows.h"
#include "agent/tools/record.h"
#include "core/json.h"
#include "core/overview.h"

namespace vek::agent::testing {

// The security_overview row that holds `o`.
inline std::string overview_row(const core::CompanyOverview& o) {
  std::string payload;
  for (char c : core::overview::to_json(o)) payload += c == '\'' ? std::string("''") : std::string(1, c);
  return "INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES (" + q(o.symbol) + ", " +
         q(record::instant_text(o.fetched_at)) + ", '" + payload + "')";
}

// Compact, in declaration order, as the size limit measures it.
std::string compact(const auto& value) {
  core::json::Writer w;
  record::write_value(w, value);
  return w.take();
}

}  // namespace vek::agent::testing
