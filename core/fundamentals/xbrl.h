#pragma once
// SEC XBRL company facts turned into annual and quarterly fundamental periods: one value
// per metric and period out of competing concepts and restated facts, free cash flow and
// total debt derived, each company's fiscal calendar worked out from its own periods,
// year-to-date figures turned into discrete quarters, one accession number per period.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/fundamentals/period.h"

namespace vek::core {

// One fact of one concept, with the names of the SEC company-facts format.
struct XbrlFact {
  std::string accn;               // accession number of the reporting filing
  std::optional<std::string> fp;  // fiscal period code of the filing: "Q1", "FY", …
  std::optional<int32_t> fy;      // fiscal year of the filing
  Decimal val;
  std::optional<Date> start;  // absent for point-in-time facts
  Date end{};
  Date filed{};

  friend bool operator==(const XbrlFact&, const XbrlFact&) = default;
};

// Concept name to its facts, in the order the sync produced them.
using XbrlFactsMap = std::map<std::string, std::vector<XbrlFact>, std::less<>>;

namespace xbrl {

// (start, end) of a duration, (end, end) of a point in time.
using PeriodKey = std::pair<Date, Date>;

struct ChosenFact {
  std::string accn;
  std::optional<std::string> fp;
  std::optional<int32_t> fy;
  Decimal val;

  friend bool operator==(const ChosenFact&, const ChosenFact&) = default;
};

using MetricSeries = std::map<PeriodKey, ChosenFact>;

// Concepts in priority order: for every period the first concept that reports it wins.
// Within a period the first report is kept unless a later filing restated the value.
MetricSeries collect_concepts(const XbrlFactsMap& facts, std::span<const std::string_view> concepts);

// Annual rows first, then quarterly rows, each in period_end order; source edgar,
// ebitda always absent.
std::vector<FundamentalPeriod> fundamental_periods(std::string_view ticker, const XbrlFactsMap& facts);

}  // namespace xbrl
}  // namespace vek::core
