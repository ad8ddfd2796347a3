#pragma once
// How the chart page names a security: the label pane titles and the inspector's lists
// show, and the detail beside it, from the holdings rows.

#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/records.h"

namespace vek::app::resolver {

struct SecurityLabels {
  std::string label;
  std::string detail;
  friend bool operator==(const SecurityLabels&, const SecurityLabels&) = default;
};

// The first row of the security id (compared exactly): its ticker as the label and its
// name as the detail (the ticker again without a name); the id itself for both without a
// row, and for the label of a row without a ticker.
SecurityLabels security_labels(std::string_view security_id, const std::vector<state::HoldingRow>& rows);

}  // namespace vek::app::resolver
