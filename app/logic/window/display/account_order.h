#pragma once
// The one order every account filter lists its accounts in.

#include <vector>

#include "app/logic/kit/components/select.h"

namespace vek::app::accounts {

// By the name shown, case aside and numbers read as numbers ("Broker 2" before "Broker 10"),
// then by id; stable.
void sort_account_options(std::vector<components::SelectOption>& options);

}  // namespace vek::app::accounts
