/*
 * Finds a security's holdings row by a linear scan and returns its label and detail as new
 * strings.
 */
#include "app/logic/pages/chart/resolver.h"

#include <algorithm>

namespace vek::app::resolver {

SecurityLabels security_labels(std::string_view security_id, const std::vector<state::HoldingRow>& rows) {
  auto it = std::find_if(rows.begin(), rows.end(),
                         [&](const state::HoldingRow& r) { return r.security_id == security_id; });
  const std::string id(security_id);
  if (it == rows.end()) return {id, id};
  if (it->name) return {it->ticker.empty() ? id : it->ticker, *it->name};
  // Without a name or a ticker the detail stays empty rather than repeating the id.
  if (it->ticker.empty()) return {id, ""};
  return {it->ticker, it->ticker};
}

}  // namespace vek::app::resolver
