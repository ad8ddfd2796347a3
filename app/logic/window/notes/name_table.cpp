#include "app/logic/window/notes/name_table.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "app/logic/window/display/account_labels.h"

namespace vek::app::notes {

NameTable name_table(const reactive::Signal<std::vector<core::Account>>& accounts) {
  NameTable table;
  const auto list = accounts.try_get();
  if (!list) return table;
  std::vector<const core::Account*> firsts;
  for (const core::Account& a : *list) {
    const std::string& id = a.id.str();
    const bool seen =
        std::any_of(firsts.begin(), firsts.end(), [&](const core::Account* f) { return f->id.str() == id; });
    if (!seen) firsts.push_back(&a);
  }
  // Named as the pickers name them, so two alike accounts read apart in a note's links.
  const std::map<std::string, std::string> names = window::distinct_account_names(firsts);
  for (const core::Account* a : firsts) table.emplace_back(a->id.str(), names.at(a->id.str()));
  return table;
}

}  // namespace vek::app::notes
