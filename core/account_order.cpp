#include "core/account_order.h"

#include <string>
#include <tuple>

#include "core/account_labels.h"

namespace vek::core {

namespace {

int account_type_rank(const core::AccountType& type) { return static_cast<int>(type.kind); }

std::string account_sort_name(const core::Account& a) {
  return a.nickname ? *a.nickname : account_kind_label(a.account_type);
}

}  // namespace

bool account_order(const core::Account& a, const core::Account& b) {
  const int ra = account_type_rank(a.account_type), rb = account_type_rank(b.account_type);
  if (ra != rb) return ra < rb;
  const std::string na = account_sort_name(a), nb = account_sort_name(b);
  if (na != nb) return na < nb;
  return a.id.str() < b.id.str();
}

}  // namespace vek::core
