#include "data/import/account_label.h"

namespace vek::data::import {

std::string account_label_or_id(const core::Account& account) {
  if (account.display_name) return *account.display_name;
  if (account.nickname) return *account.nickname;
  return account.id.str();
}

}  // namespace vek::data::import
