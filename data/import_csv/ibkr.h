#pragma once
// Interactive Brokers activity statements: every line names its section and row type
// ("Header", "Data", …) before the section's own columns. Trades become buys and sells,
// dividends, withholding tax, fees, interest and deposits cash rows, open positions
// holdings, dated at the close of the statement's period and priced at its close prices;
// the account information section names the account and base currency.

#include <string>
#include <string_view>

#include "core/currency.h"
#include "data/import_csv/reader.h"

namespace vek::data::import_csv {

void read_ibkr(std::string_view text, const std::string& default_account, core::Currency default_currency,
               StatementDraft& draft);

}  // namespace vek::data::import_csv
