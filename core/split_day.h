#pragma once
// A quote's move over its day when the ledger records a split on that day. The previous
// close a source stores is often the one before the split, so the move would read as the
// split itself (a 2:1 split as −50 %); it is measured from that close divided by the ratio.

#include <map>
#include <span>

#include "core/records.h"

namespace vek::core::split_day {

// Each security's splits by the day they take effect, the ratios of one day multiplied; a
// split is recorded once per account holding the security, and a day counts once.
using SplitDays = std::map<SecurityId, std::map<Date, Decimal>>;
SplitDays split_days(std::span<const Transaction> transactions);

// The quote with its previous close and day change measured from the split-adjusted close,
// when splits of its security take effect after the last trading day before the quote's
// day and on or before it. A previous close the source already adjusted stays: the
// adjustment is made only when it brings the previous close nearer the last price.
Quote on_split_day(Quote quote, const SplitDays& splits);

}  // namespace vek::core::split_day
