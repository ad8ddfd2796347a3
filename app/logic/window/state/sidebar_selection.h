#pragma once
// The sidebar entry a click highlights until the page it asks for shows: a page, a
// security (its symbol upper-cased), a chart workspace (its id) or a pinned tag (its id).

#include <cstdint>
#include <string>

#include "app/logic/kit/state/view.h"

namespace vek::app::state {

struct SidebarSelection {
  enum class Kind : uint8_t { View, Security, Workspace, Tag };
  Kind kind = Kind::View;
  View view = View::Overview;  // a View selection's page
  std::string key;             // the symbol, the workspace or the tag id; empty for a page
  friend bool operator==(const SidebarSelection&, const SidebarSelection&) = default;
};

}  // namespace vek::app::state
