/*
 * Comparison functions for sorting lists in the window. Each returns true only when the first item
 * belongs strictly before the second, and compares the most important key first, going on to the
 * next only on a tie. Except in account_order, equal items can differ in content, so a stable sort
 * is needed to keep their input order.
 */
#include "app/logic/window/display/sort_orders.h"

#include <string>
#include <tuple>

#include "app/logic/window/display/account_labels.h"
#include "core/unicode.h"

namespace vek::app::main {

namespace sort_orders_detail {
namespace {

int asset_class_rank(std::string_view text) {
  if (text == "Cash") return 0;
  if (text == "Equity") return 1;
  if (text == "ETF") return 2;
  if (text == "Fixed Income") return 3;
  // Unknown classes share the last rank, so they tie with each other and follow the named ones.
  return 4;
}

bool folded_less(std::string_view a, std::string_view b) {
  return core::unicode::to_lower(a) < core::unicode::to_lower(b);
}

// The rank is the enumerator's numeric value, so reordering the kinds in the enum changes the
// order of the accounts.
int account_type_rank(const core::AccountType& type) { return static_cast<int>(type.kind); }

std::string account_sort_name(const core::Account& a) {
  // A nickname that is set but empty still counts, and sorts first within its type.
  return a.nickname ? *a.nickname : account_kind_label(a.account_type);
}

}  // namespace
}  // namespace sort_orders_detail

bool asset_class_order(std::string_view a, std::string_view b) {
  return sort_orders_detail::asset_class_rank(a) < sort_orders_detail::asset_class_rank(b);
}

bool flagged_then_name_order(bool a_flag, std::string_view a_name, bool b_flag, std::string_view b_name) {
  // When the flags differ, the flagged item comes first whatever the names.
  if (a_flag != b_flag) return a_flag;
  return sort_orders_detail::folded_less(a_name, b_name);
}

bool count_then_name_order(int64_t a_count, std::string_view a_name, int64_t b_count,
                           std::string_view b_name) {
  // The larger count comes first: 5 before 3.
  if (a_count != b_count) return a_count > b_count;
  return sort_orders_detail::folded_less(a_name, b_name);
}

bool account_order(const core::Account& a, const core::Account& b) {
  using namespace sort_orders_detail;
  const int ra = account_type_rank(a.account_type), rb = account_type_rank(b.account_type);
  if (ra != rb) return ra < rb;
  const std::string na = account_sort_name(a), nb = account_sort_name(b);
  if (na != nb) return na < nb;
  // Accounts of the same type and name are told apart by id, so their order does not depend on the
  // input.
  return a.id.str() < b.id.str();
}

}  // namespace vek::app::main
