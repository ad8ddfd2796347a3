#pragma once
// Dated exchange rates (fx_rates): US dollars per one unit of a currency, one row per
// currency and date. The rows read here build core::FxRates.

#include <optional>
#include <vector>

#include "core/fx_rates.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Every rate, or those dated on or after `since`, ordered by currency code, then date.
// A row that does not decode fails the whole load.
RepoResult<std::vector<core::FxRateRow>> load_fx_rates_since(const SqliteRepository& repo,
                                                             std::optional<core::Date> since);

}  // namespace vek::data::repo
