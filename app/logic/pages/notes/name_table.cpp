/*
 * Builds a list of account ids with their display names from the accounts signal; the first
 * account with an id wins, and a signal that yields no value gives an empty table.
 */
#include "app/logic/pages/notes/name_table.h"

#include <algorithm>
#include <optional>

#include "app/logic/window/display/account_labels.h"

namespace vek::app::notes {

NameTable name_table(const reactive::Signal<std::vector<core::Account>>& accounts) {
  NameTable table;
  const auto list = accounts.try_get();
  if (!list) return table;
  for (const core::Account& a : *list) {
    const std::string& id = a.id.str();
    const bool seen =
        std::any_of(table.begin(), table.end(), [&](const auto& pair) { return pair.first == id; });
    if (!seen) table.emplace_back(id, main::account_display_name(a));
  }
  return table;
}

}  // namespace vek::app::notes
