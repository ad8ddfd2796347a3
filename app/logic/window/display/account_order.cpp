/*
 * Sorts the options in place by lower-cased label in natural order, then by value. Each label is
 * folded once into a key paired with its option, and the options are moved out for the sort and
 * back afterwards.
 */
#include "app/logic/window/display/account_order.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/logic/window/display/tag_helpers.h"
#include "core/unicode.h"

namespace vek::app::accounts {

void sort_account_options(std::vector<components::SelectOption>& options) {
  std::vector<std::pair<std::string, components::SelectOption>> keyed;
  keyed.reserve(options.size());
  // The label is still intact when read: std::move is only a cast, and the option is moved when
  // the pair is built, after to_lower has returned.
  for (components::SelectOption& o : options)
    keyed.emplace_back(core::unicode::to_lower(o.label), std::move(o));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (window::natural_less(a.first, b.first)) return true;
    if (window::natural_less(b.first, a.first)) return false;
    return a.second.value < b.second.value;
  });
  options.clear();
  for (auto& [key, o] : keyed) options.push_back(std::move(o));
}

}  // namespace vek::app::accounts
