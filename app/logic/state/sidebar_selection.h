#pragma once
// The sidebar entry a click highlights until the page it asks for shows: a page, a
// security (its symbol upper-cased) or a chart workspace (its id).

#include <cstdint>
#include <string>

#include "app/logic/state/view.h"

namespace vek::app::state {

struct SidebarSelection {
  enum class Kind : uint8_t { View, Security, Workspace };
  Kind kind = Kind::View;
  View view = View::Overview;  // a View selection's page
  std::string key;             // the symbol or the workspace id; empty for a page
  friend bool operator==(const SidebarSelection&, const SidebarSelection&) = default;
};

}  // namespace vek::app::state
