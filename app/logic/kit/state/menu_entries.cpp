#include "app/logic/kit/state/menu_entries.h"

#include <memory>
#include <utility>

namespace vek::app::state {

ContextMenuItem menu_entry(std::string label, std::function<void()> action, bool keep_open) {
  ContextMenuItem item;
  item.label = std::move(label);
  item.action = std::make_shared<const std::function<void()>>(std::move(action));
  item.keep_open = keep_open;
  return item;
}

ContextMenuItem menu_divider() {
  ContextMenuItem item;
  item.separator = true;
  // A divider is never chosen; the menu still expects every row to carry an action.
  item.action = std::make_shared<const std::function<void()>>([] {});
  return item;
}

}  // namespace vek::app::state
