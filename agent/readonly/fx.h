#pragma once
// The exchange-rate context of one agent request: the base currency the user set and the
// whole stored rate history, both read on every call so that a changed setting or newly
// fetched rates count from the next tool call on (the rates kept while nothing commits).

#include <filesystem>
#include <memory>

#include "agent/readonly/access.h"
#include "core/currency.h"
#include "core/fx_rates.h"

namespace vek::agent::readonly {

struct FxContext {
  vek::core::Currency base = vek::core::Currency::USD;
  vek::core::FxRates rates;  // per currency, ascending dates, one point per date
};

// The base currency from `general.base_currency` in the configuration layers of the
// folder (USD when the files cannot be read, the key is missing, not a string or not a
// known code), and every row of fx_rates. A later row of the same currency and date
// replaces the earlier rate. Fails only when the rate table cannot be read or a row does
// not decode.
ReadResult<FxContext> load_fx(const ReadOnlyPool& pool, const std::filesystem::path& config_folder);
// Every row of fx_rates as above, the rates themselves kept while nothing commits.
ReadResult<std::shared_ptr<const vek::core::FxRates>> load_fx_rates(const ReadOnlyPool& pool);
// The run's configuration folder.
ReadResult<FxContext> load_fx(const ReadOnlyPool& pool);
// The base currency alone, as load_fx reads it, with no rate read.
vek::core::Currency base_currency(const std::filesystem::path& config_folder);

}  // namespace vek::agent::readonly
