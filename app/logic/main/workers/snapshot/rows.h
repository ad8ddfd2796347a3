#pragma once
// The quote rows the snapshot carries, one per security. Pure; no failure.

#include <map>
#include <span>
#include <string>

#include "app/logic/main/workers/snapshot/valuation.h"
#include "app/logic/state/portfolio_snapshot.h"
#include "core/records.h"

namespace vek::app::main::snapshot {

// One row per security, quoted or not: the price in the quote's currency (else the
// security's), the day change and its percentage of the previous close.
std::map<std::string, state::QuoteRow> quote_rows(std::span<const core::Security> securities,
                                                  const QuotesById& quotes);

}  // namespace vek::app::main::snapshot
